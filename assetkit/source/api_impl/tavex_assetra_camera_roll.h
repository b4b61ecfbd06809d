#pragma once
// The photo-library source as the host sees it: options, the screen's protocol and its factory. The screen
// lists the library's albums, opens one, and delivers the chosen photos as photo-library records.

#include <memory>

#include "assetkit/source/core/tavex_assetra_stored_options.h"
#include "platform/uikit/view_controller.h"

class TavexAssetraCameraRollOptions : public TavexAssetraStoredOptions {
public:
    bool allow_multi_selection = false;
    bool allow_photos = true;
    bool allow_videos = false;
};

using TavexAssetraCameraRollOptionsPtr = std::shared_ptr<TavexAssetraCameraRollOptions>;

class TavexAssetraCameraRoll {
public:
    virtual ~TavexAssetraCameraRoll() = default;
    virtual std::shared_ptr<TavexAssetraDataSourceControllerDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<TavexAssetraDataSourceControllerDelegate> delegate) = 0;
    virtual TavexAssetraCameraRollOptionsPtr options() const = 0;
    virtual void setOptions(TavexAssetraCameraRollOptionsPtr options) = 0;
    virtual ui::ViewControllerPtr view_controller() = 0;
};

using TavexAssetraCameraRollPtr = std::shared_ptr<TavexAssetraCameraRoll>;

// A new photo-library screen.
TavexAssetraCameraRollPtr TavexAssetraCameraRollCreate();
