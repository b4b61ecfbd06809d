#pragma once
// The drop-down menu of the drawing screen's stylus button: the pressure stylus and palm rejection switches
// and the stylus status. Its content belongs to the accounts and settings subsystem, which installs it in the
// slot when it starts; until then the menu is an empty drop-down that lays nothing out.

#include <memory>

#include "framework/Classes/uikit/kpx_any_drop_down_dialog.h"

class IKPXStylusDropDownMenuContent {
public:
    virtual ~IKPXStylusDropDownMenuContent() = default;
    // The menu's content view, made once per menu.
    virtual ui::ViewPtr createContentView() = 0;
    // Lays the menu's content out again for the current interface orientation.
    virtual void updateStylusMenuOrientation(KPXAnyDropDownDialog& menu) = 0;
};

class KPXStylusDropDownMenu : public KPXAnyDropDownDialog {
public:
    static void setContentImplementation(std::shared_ptr<IKPXStylusDropDownMenuContent> content);
    // A new menu, built (`init`).
    static std::shared_ptr<KPXStylusDropDownMenu> make();

    ui::ViewPtr createContentView() override;
    void updateStylusMenuOrientation();
};
