#pragma once
// What the host hands a source: the blocks that hear how a pick or an upload ended. Every source's
// options adopt it.

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "assetkit/source/core/assetra_types.h"
#include "assetkit/source/core/tavex_assetra_asset.h"
#include "platform/uikit/view_controller.h"

// No array (a cancel) is told apart from an empty one (a success with nothing in it).
using TavexAssetraCompletionHandler =
    std::function<void(AssetraResult, const std::optional<TavexAssetraAssetArray>&)>;
using TavexAssetraUploadCompletionHandler = std::function<void(AssetraResult)>;

class TavexAssetraOptions {
public:
    virtual ~TavexAssetraOptions() = default;
    virtual TavexAssetraCompletionHandler completion_handler() const = 0;
    virtual void setCompletion_handler(TavexAssetraCompletionHandler handler) = 0;
    virtual TavexAssetraUploadCompletionHandler upload_completion_handler() const = 0;
    virtual void setUpload_completion_handler(TavexAssetraUploadCompletionHandler handler) = 0;
};

// The two blocks kept as given; a source's options add their own settings to it.
class TavexAssetraHandlerOptions : public TavexAssetraOptions {
public:
    TavexAssetraCompletionHandler completion_handler() const override { return completionHandler_; }
    void setCompletion_handler(TavexAssetraCompletionHandler handler) override { completionHandler_ = std::move(handler); }
    TavexAssetraUploadCompletionHandler upload_completion_handler() const override { return uploadCompletionHandler_; }
    void setUpload_completion_handler(TavexAssetraUploadCompletionHandler handler) override {
        uploadCompletionHandler_ = std::move(handler);
    }

private:
    TavexAssetraCompletionHandler completionHandler_;
    TavexAssetraUploadCompletionHandler uploadCompletionHandler_;
};

// Told by a source screen once it has called its completion handler; the presenter dismisses it.
class TavexAssetraDataSourceControllerDelegate {
public:
    virtual ~TavexAssetraDataSourceControllerDelegate() = default;
    virtual void DataSourceShouldBeDismissed(const ui::ViewControllerPtr& controller) = 0;
};
