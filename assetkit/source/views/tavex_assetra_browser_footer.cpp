/*
 * Builds the bottom bar and lays out its two buttons and the optional counter. Setters store a
 * title or a count and ask for layout where the geometry may change; layoutSubviews then sets the
 * titles, measures them and places everything. The counter exists only while multiple selection is
 * on and is a subview of the Add button, so its position is in that button's coordinates. Taps
 * travel from the buttons through registered selectors to the click methods, which forward them to
 * the weakly held delegate.
 */
#include "assetkit/source/views/tavex_assetra_browser_footer.h"

#include <cmath>

#include "assetkit/source/core/device_idiom.h"
#include "assetkit/source/core/session.h"
#include "platform/foundation/format.h"
#include "platform/graphics/text.h"
#include "platform/uikit/control.h"

namespace {

// The footer's interface: a dark bar with Cancel and Add.
ui::ViewPtr buildBrowserFooterInterface(bool pad, ui::ButtonPtr& add, ui::ButtonPtr& cancel) {
    // A nominal size; awakeFromInterface stretches the container to the footer's real bounds.
    const double width = pad ? 768 : 320, height = pad ? 60 : 50;
    auto container = ui::View::make({0, 0, width, height});
    container->setBackgroundColor(cg::Color::gray(0.18));
    container->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    // Both buttons start at the origin and without a title. layoutSubviews gives them their places
    // and their text.
    cancel = TavexAssetraBrowserFooter::makeFooterButton(pad);
    add = TavexAssetraBrowserFooter::makeFooterButton(pad);
    container->addSubview(cancel);
    container->addSubview(add);
    return container;
}

}  // namespace

ui::ButtonPtr TavexAssetraBrowserFooter::makeFooterButton(bool pad) {
    const double width = pad ? 140 : 120, height = pad ? 40 : 34;
    auto button = std::make_shared<ui::Button>(cg::Rect(0, 0, width, height));
    button->setFont({"HelveticaNeue-Bold", pad ? 17.0 : 15.0});
    button->setTitleColor(cg::Color::gray(1), ui::ControlStateNormal);
    button->setTitleColor(cg::Color::gray(1, 0.4), ui::ControlStateDisabled);
    button->setBackgroundColor(cg::Color::gray(0.3));
    button->layer()->setCornerRadius(5);
    return button;
}

std::shared_ptr<TavexAssetraBrowserFooter> TavexAssetraBrowserFooter::make(const cg::Rect& frame) {
    auto footer = std::make_shared<TavexAssetraBrowserFooter>(frame);
    // This step cannot move into the constructor: it uses weakSelf, which needs the shared_ptr to
    // exist already.
    footer->awakeFromInterface();
    return footer;
}

void TavexAssetraBrowserFooter::awakeFromInterface() {
    auto container = buildBrowserFooterInterface(assetra::mui::IsPadIdiom(), addButton_, cancelButton_);
    container->setFrame(bounds());
    addSubview(container);
    // The selectors must match the names given to addTarget below, letter for letter. The lambdas
    // can hold a bare this because they are registered on the footer itself.
    registerSelector("add_button_clicked:", [this](const ns::Variant& s) { add_button_clicked(s.object()); });
    registerSelector("cancel_button_clicked:", [this](const ns::Variant& s) { cancel_button_clicked(s.object()); });
    addButton_->addTarget(weakSelf(), "add_button_clicked:", ui::ControlEventTouchUpInside);
    cancelButton_->addTarget(weakSelf(), "cancel_button_clicked:", ui::ControlEventTouchUpInside);
    multiselect_ = false;
    selectionCount_ = 0;
    recalcSelectionCounter_ = false;
    const auto& localization = assetra::mui::Session::Acquire().GetLocalization();
    addButtonLabel_ = localization.TranslateZString("$$$/AssetraMui/Button/Title/Add=Add");
    cancelButtonLabel_ = localization.TranslateZString("$$$/AssetraMui/Button/Title/Cancel=Cancel");
}

void TavexAssetraBrowserFooter::setMultiselect(bool multiselect) {
    multiselect_ = multiselect;
    if (multiselect) {
        if (!selectionCounter_) {
            ui::ImagePtr background = ui::Image::imageNamed("selection_count_background_fp");
            if (background) {
                // The cap leaves a single column in the middle to stretch, so the rounded ends
                // keep their shape: a 21 wide image gets a cap of 20 / 2 = 10, leaving 10 on
                // either side of that column.
                const int capWidth = static_cast<int>(std::lround(background->size().width - 1)) / 2;
                background = background->stretchableImage(capWidth, 0);
            }
            selectionCounter_ = std::make_shared<ui::ImageView>(background);
            addButton_->addSubview(selectionCounter_);
            counterLabel_ = std::make_shared<ui::Label>(selectionCounter_->bounds());
            counterLabel_->setTextColor(cg::Color::rgb(27 / 255.0, 134 / 255.0, 202 / 255.0, 1));
            counterLabel_->setBackgroundColor(cg::Color::clear());
            counterLabel_->setFont({"HelveticaNeue-Bold", 15});
            counterLabel_->setTextAlignment(cg::TextAlignment::Center);
            selectionCounter_->addSubview(counterLabel_);
            // Fills the new label from the stored count, so a selection made before the counter
            // existed shows at once.
            updateCounterLabel();
        }
    } else if (selectionCounter_) {
        counterLabel_->removeFromSuperview();
        selectionCounter_->removeFromSuperview();
        counterLabel_.reset();
        selectionCounter_.reset();
        // Back to 0 so that the next counter, which starts at the image's width, sees a changed
        // length and is measured again.
        counterLabelLength_ = 0;
    }
    setNeedsLayout();
}

void TavexAssetraBrowserFooter::updateSelectionCount(std::uint32_t count) {
    selectionCount_ = count;
    updateCounterLabel();
}

void TavexAssetraBrowserFooter::updateCounterLabel() {
    if (!counterLabel_) return;
    const std::string text = ns::format("%d", static_cast<int>(selectionCount_));
    counterLabel_->setText(text);
    counterLabel_->setEnabled(selectionCount_ != 0);
    // Width is reconsidered only when the number of digits changes: 9 to 10 asks for a new layout,
    // 10 to 11 does not.
    if (text.size() != counterLabelLength_) {
        counterLabelLength_ = text.size();
        recalcSelectionCounter_ = true;
        setNeedsLayout();
    }
}

cg::Size TavexAssetraBrowserFooter::getButtonLabelSize(const ui::Button& button) {
    const std::string title = button.currentTitle();
    // A button without a title takes no width in the layout sums.
    if (title.empty()) return {};
    return cg::measureText(title, button.titleLabel()->font());
}

void TavexAssetraBrowserFooter::layoutSubviews() {
    ui::View::layoutSubviews();
    // The titles have to be set before the measuring below, because getButtonLabelSize reads the
    // button's current title.
    addButton_->setTitle(addButtonLabel_, ui::ControlStateNormal);
    cancelButton_->setTitle(cancelButtonLabel_, ui::ControlStateNormal);
    if (multiselect_) {
        // A single digit never resizes the counter: it fits the image's own width, and going from
        // 10 back to 9 keeps the wider frame. The flag then stays set until there are two digits
        // or more to measure.
        if (selectionCounter_ && counterLabelLength_ >= 2 && recalcSelectionCounter_) {
            recalcSelectionCounter_ = false;
            const double w = cg::measureText(counterLabel_->text(), counterLabel_->font()).width + 7;
            cg::Rect frame = selectionCounter_->frame();
            if (w != frame.size.width) {
                frame.size.width = w;
                selectionCounter_->setFrame(frame);
            }
        }
        // Title, a gap of 2 and counter are centred in the Add button as one group. With a 120
        // wide button, a 30 wide title and a 20 wide counter, the group is 52 wide and its margin
        // is 34.
        const double counterWidth = selectionCounter_ ? selectionCounter_->frame().size.width : 0;
        const double T = getButtonLabelSize(*addButton_).width;
        const double G = T + 2 + counterWidth;
        const cg::Size add = addButton_->bounds().size;
        const double L = std::floor((add.width - G) * 0.5 + 0.5);
        if (selectionCounter_) {
            cg::Rect frame = selectionCounter_->frame();
            // The counter ends at the right margin: 120 - 34 - 20 gives x 66 in the example.
            // Rounding keeps the origin on whole points.
            frame.origin = {add.width - L - frame.size.width, std::floor((add.height - frame.size.height) * 0.5 + 0.5)};
            selectionCounter_->setFrame(frame);
            counterLabel_->setFrame(selectionCounter_->bounds());
        }
        // The negative left inset moves the centred title left by half its amount. In the example
        // an inset of -22 shifts the title from 45 to 34, so it ends at 64, 2 short of the
        // counter.
        addButton_->setTitleEdgeInsets({0, -(counterWidth + 2), 0, 0});
    } else {
        addButton_->setTitleEdgeInsets({});
    }
    // The pair stands 5 to either side of the middle. On a 320 by 50 phone bar with 120 by 34
    // buttons, Cancel gets x 35, Add gets x 165, and both get y 8, which is worked out from
    // Cancel's height.
    const double mx = bounds().size.width / 2, my = bounds().size.height / 2;
    const cg::Size cancel = cancelButton_->frame().size;
    const double y = my - cancel.height / 2;
    cancelButton_->setFrame({mx - 5 - cancel.width, y, cancel.width, cancel.height});
    const cg::Size add = addButton_->frame().size;
    addButton_->setFrame({mx + 5, y, add.width, add.height});
}

void TavexAssetraBrowserFooter::add_button_clicked(const ns::ObjectPtr& sender) {
    // If the delegate is already gone, the tap is dropped.
    if (auto d = delegate_.lock()) d->footer_add_button_clicked(sender);
}

void TavexAssetraBrowserFooter::cancel_button_clicked(const ns::ObjectPtr& sender) {
    if (auto d = delegate_.lock()) d->footer_cancel_button_clicked(sender);
}
