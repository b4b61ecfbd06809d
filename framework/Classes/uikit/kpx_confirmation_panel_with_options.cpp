/*
 * Builds and runs an option list that unfolds over a panel's drop-down button. Setting the options
 * only stores them and marks the rows stale; the next press of the button builds the rows, and
 * later presses put the same rows back. Row touches change the row's colour, and a tap moves the
 * check mark, titles the button and takes the list off the panel. Each row's tag is its index in
 * both the option strings and the row buttons, which ties these steps together.
 */
#include "framework/Classes/uikit/kpx_confirmation_panel_with_options.h"

#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/uikit/image.h"

namespace {

const cg::Color kRowTouched = cg::Color::gray(0.85);

}  // namespace

// The builder runs at each load and returns a fresh panel. Its selector closures hold a raw
// pointer, because a shared pointer stored inside the panel itself would keep the panel alive for
// ever.
void KPXConfirmationPanelWithOptions::registerInterfaceFiles() {
    kpx::UIViewRegisterNib(kInterfaceFile, [] {
        auto panel = std::make_shared<KPXConfirmationPanelWithOptions>(cg::Rect{0, 0, 400, 175});
        buildParts(*panel);
        // As wide as the list, so that the open list covers the button from edge to edge.
        auto dropDown = std::make_shared<ui::Button>(cg::Rect{20, 79, kListWidth, 36});
        dropDown->setBackgroundColor(cg::Color::gray(1));
        dropDown->setFont(KPXViewConstants::uiBoldFontWithSize(13));
        dropDown->setTitleColor(cg::Color::gray(0), ui::ControlStateNormal);
        panel->addSubview(dropDown);
        panel->optionsDropdownButton = dropDown;
        panel->connectActions();
        panel->registerSelector("dropDownButtonClick:", [raw = panel.get()](const ns::Variant& s) {
            raw->dropDownButtonClick(s);
        });
        panel->registerSelector("dropDownListTouchStarted:", [raw = panel.get()](const ns::Variant& s) {
            raw->dropDownListTouchStarted(s);
        });
        panel->registerSelector("dropDownListTouchDragOutside:", [raw = panel.get()](const ns::Variant& s) {
            raw->dropDownListTouchDragOutside(s);
        });
        panel->registerSelector("dropDownListTapped:", [raw = panel.get()](const ns::Variant& s) {
            raw->dropDownListTapped(s);
        });
        dropDown->addTarget(panel, "dropDownButtonClick:", ui::ControlEventTouchUpInside);
        return panel;
    });
}

// Hides the base class's function of the same name, so that this class's own interface file is
// loaded. Gives null when loading fails or yields a panel of another class.
std::shared_ptr<KPXConfirmationPanelWithOptions> KPXConfirmationPanelWithOptions::createConfirmationPanelWithId(
    const std::string& identifier) {
    if (!kpx::UIViewHasNib(kInterfaceFile)) registerInterfaceFiles();
    auto panel =
        std::dynamic_pointer_cast<KPXConfirmationPanelWithOptions>(kpx::UIViewLoadFromNibNamed(kInterfaceFile));
    if (panel) panel->setIdentifier(identifier);
    return panel;
}

// Leaves rows that are already built alone; the flag makes the next press rebuild them. An empty
// list gives the button an empty title.
void KPXConfirmationPanelWithOptions::setDropDownOptionsList(const std::vector<std::string>& options) {
    optionsChanged_ = true;
    optionsList_ = options;
    if (auto b = optionsDropdownButton.lock())
        b->setTitle(options.empty() ? std::string() : options.front(), ui::ControlStateNormal);
}

void KPXConfirmationPanelWithOptions::dropDownButtonClick(const ns::Variant&) {
    auto dropDown = optionsDropdownButton.lock();
    // With no options the row list stays empty, so each press comes through here again.
    if (optionsChanged_ || optionsBtnId_.empty()) {
        // The old list may still be on screen; once the pointer is replaced, nothing here could
        // remove it.
        if (dropDownView_) dropDownView_->removeFromSuperview();
        const cg::Point corner =
            dropDown ? dropDown->convertRectToView(dropDown->bounds(), this).origin : cg::Point{};
        const auto n = static_cast<cg::Float>(optionsList_.size());
        // Three options give 3 * 45 + 9 = 144: the last row starts at 5 + 90 = 95 and ends at 139,
        // which leaves the same 5 points below as above.
        dropDownView_ = ui::View::make({corner.x, corner.y, kListWidth, n * kRowPitch + 9});
        dropDownView_->setBackgroundColor(kpx::UIColorWithHex(0x000000, 0.1f));
        optionsBtnId_.clear();
        // The panel owns the rows, so they get a weak reference back to it rather than an owning
        // one.
        const auto self = weakSelf();
        for (std::size_t i = 0; i < optionsList_.size(); ++i) {
            auto row = std::make_shared<ui::Button>(cg::Rect{5, 5 + kRowPitch * i, 245, 44});
            row->setTitle(optionsList_[i], ui::ControlStateNormal);
            row->setFont(KPXViewConstants::uiBoldFontWithSize(13));
            row->setTitleColor(cg::Color::gray(0), ui::ControlStateNormal);
            row->setTitleEdgeInsets({0, -135, 0, 0});
            row->setImageEdgeInsets({0, -180, 0, 0});
            row->setBackgroundColor(cg::Color::gray(1));
            row->setImage(ui::Image::imageNamed("kpx_btn_checkbox_checked.png"), ui::ControlStateSelected);
            row->setImage(ui::Image::imageNamed("kpx_btn_checkbox_unchecked_disabled.png"), ui::ControlStateNormal);
            row->setTag(static_cast<int>(i));
            row->addTarget(self, "dropDownListTapped:", ui::ControlEventTouchUpInside);
            row->addTarget(self, "dropDownListTouchStarted:", ui::ControlEventTouchDown);
            row->addTarget(self, "dropDownListTouchDragOutside:", ui::ControlEventTouchDragOutside);
            row->setSelected(i == 0);
            dropDownView_->addSubview(row);
            optionsBtnId_.push_back(row);
        }
    }
    addSubview(dropDownView_);
    optionsChanged_ = false;
}

void KPXConfirmationPanelWithOptions::dropDownListTouchStarted(const ns::Variant& sender) {
    if (auto row = sender.objectAs<ui::Button>()) row->setBackgroundColor(kRowTouched);
}

void KPXConfirmationPanelWithOptions::dropDownListTouchDragOutside(const ns::Variant& sender) {
    if (auto row = sender.objectAs<ui::Button>()) row->setBackgroundColor(cg::Color::gray(1));
}

void KPXConfirmationPanelWithOptions::dropDownListTapped(const ns::Variant& sender) {
    auto row = sender.objectAs<ui::Button>();
    if (!row) return;
    // Tapping the chosen row again skips this step but still closes the list.
    if (row->tag() != selectedRow_) {
        const std::int32_t old = selectedRow_;
        selectedRow_ = row->tag();
        if (old >= 0 && static_cast<std::size_t>(old) < optionsBtnId_.size()) optionsBtnId_[old]->setSelected(false);
        row->setSelected(true);
    }
    // Rows of an earlier list can still be open after a shorter one is set: with two options left,
    // a tap on tag 3 keeps the title.
    if (auto b = optionsDropdownButton.lock(); b && static_cast<std::size_t>(selectedRow_) < optionsList_.size())
        b->setTitle(optionsList_[selectedRow_], ui::ControlStateNormal);
    row->setBackgroundColor(cg::Color::gray(1));
    // Only leaves the screen; the member keeps the list for the next press.
    if (dropDownView_) dropDownView_->removeFromSuperview();
}
