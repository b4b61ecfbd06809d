#pragma once
// Content for the stylus drop-down menu in tests: installed for the life of the holder, it hands out a
// plain view of a fixed size and counts the orientation updates it is asked for.

#include <memory>

#include "framework/Classes/uikit/stylus/kpx_stylus_drop_down_menu.h"

class RecordingStylusMenuContent : public IKPXStylusDropDownMenuContent {
public:
    struct Installed {
        Installed() : content(std::make_shared<RecordingStylusMenuContent>()) {
            KPXStylusDropDownMenu::setContentImplementation(content);
        }
        ~Installed() { KPXStylusDropDownMenu::setContentImplementation(nullptr); }
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;
        RecordingStylusMenuContent* operator->() const { return content.get(); }
        std::shared_ptr<RecordingStylusMenuContent> content;
    };

    ui::ViewPtr createContentView() override {
        ++made;
        return ui::View::make({0, 0, 280, 150});
    }
    void updateStylusMenuOrientation(KPXAnyDropDownDialog&) override { ++orientationUpdates; }

    int made = 0;
    int orientationUpdates = 0;
};
