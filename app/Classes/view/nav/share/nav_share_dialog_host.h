#pragma once
// What the share dialog asks of the header it drops from.

#include <memory>

#include "app/Classes/view/nav/nav_bar_delegate.h"
#include "app/Classes/view/social/share_sheet_host.h"
#include "platform/uikit/button.h"

class NavShareDialogHost : public ShareSheetHost {
public:
    // The header's share button; selected while the dialog or the e-mail settings panel is up.
    virtual std::shared_ptr<ui::Button> shareButton() = 0;
    // The bar of the header: the dialog hangs under it, the e-mail settings panel just below it.
    virtual ui::ViewPtr headerBar() = 0;
    virtual bool isFullScreenAnimationInProgress() = 0;
    virtual bool isNavHeaderVisible() = 0;
    // Commits an open title edit; false when the name was refused and editing goes on.
    virtual bool commitOpenTitleEdit() = 0;
    virtual std::shared_ptr<NavBarDelegate> shareNavBarDelegate() = 0;
};
