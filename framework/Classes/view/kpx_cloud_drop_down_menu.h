#pragma once
// The organizer's cloud drop-down. Its content belongs to the accounts subsystem, which installs it in the
// slot when it starts; until then the menu is an empty drop-down that lays nothing out.

#include <memory>

#include "framework/Classes/uikit/kpx_any_drop_down_dialog.h"

class IKPXCloudDropDownMenuContent {
public:
    virtual ~IKPXCloudDropDownMenuContent() = default;
    // The menu's content view, made once per menu.
    virtual ui::ViewPtr createContentView() = 0;
    // Lays the menu's content out again for the current orientation.
    virtual void updateCloudOrientation(KPXAnyDropDownDialog& menu) = 0;
};

class KPXCloudDropDownMenu : public KPXAnyDropDownDialog {
public:
    static void setContentImplementation(std::shared_ptr<IKPXCloudDropDownMenuContent> content);
    static std::shared_ptr<KPXCloudDropDownMenu> make();

    ui::ViewPtr createContentView() override;
    void updateCloudOrientation();
};
