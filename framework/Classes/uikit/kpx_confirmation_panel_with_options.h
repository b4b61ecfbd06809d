#pragma once
// A confirmation panel with a drop-down list of options above its buttons. The list is built once per
// options array and reused; the chosen row carries the check mark and titles the drop-down button.

#include <memory>
#include <string>
#include <vector>

#include "framework/Classes/uikit/kpx_confirmation_panel.h"

class KPXConfirmationPanelWithOptions : public KPXConfirmationPanel {
public:
    static constexpr const char* kInterfaceFile = "KPXConfirmationPanelWithOptions";

    static std::shared_ptr<KPXConfirmationPanelWithOptions> createConfirmationPanelWithId(const std::string& identifier);
    static void registerInterfaceFiles();

    using KPXConfirmationPanel::KPXConfirmationPanel;

    void setDropDownOptionsList(const std::vector<std::string>& options);
    std::int32_t getSelectedOption() const { return selectedRow_; }

    void dropDownButtonClick(const ns::Variant& sender);
    void dropDownListTouchStarted(const ns::Variant& sender);
    void dropDownListTouchDragOutside(const ns::Variant& sender);
    void dropDownListTapped(const ns::Variant& sender);

    std::weak_ptr<ui::Button> optionsDropdownButton;
    const std::vector<std::string>& optionsList() const { return optionsList_; }
    const std::vector<std::shared_ptr<ui::Button>>& optionsBtnId() const { return optionsBtnId_; }
    const ui::ViewPtr& dropDownView() const { return dropDownView_; }
    bool optionsChanged() const { return optionsChanged_; }

    static constexpr cg::Float kListWidth = 255;
    static constexpr cg::Float kRowPitch = 45;

private:
    std::vector<std::string> optionsList_;
    std::vector<std::shared_ptr<ui::Button>> optionsBtnId_;
    ui::ViewPtr dropDownView_;
    std::int32_t selectedRow_ = 0;
    bool optionsChanged_ = true;
};
