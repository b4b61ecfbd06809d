#pragma once
// The bottom bar of a browsing screen: Cancel and Add centred as a pair, and in multiple selection a
// counter of the selected tiles on the Add button that widens for two digits and never shrinks back.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/uikit/button.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"

class TavexAssetraBrowserFooterDelegate {
public:
    virtual ~TavexAssetraBrowserFooterDelegate() = default;
    // A delegate that leaves these alone is not told.
    virtual void footer_add_button_clicked(const ns::ObjectPtr& sender) {}
    virtual void footer_cancel_button_clicked(const ns::ObjectPtr& sender) {}
};

class TavexAssetraBrowserFooter : public ui::View {
public:
    static std::shared_ptr<TavexAssetraBrowserFooter> make(const cg::Rect& frame);
    explicit TavexAssetraBrowserFooter(const cg::Rect& frame) : ui::View(frame) {}

    void setDelegate(std::weak_ptr<TavexAssetraBrowserFooterDelegate> d) { delegate_ = std::move(d); }

    void setMultiselect(bool multiselect);
    bool multiselect() const { return multiselect_; }
    void add_button_setEnabled(bool enabled) { addButton_->setEnabled(enabled); }
    void cancel_button_setEnabled(bool enabled) { cancelButton_->setEnabled(enabled); }
    void updateSelectionCount(std::uint32_t count);
    // The Add button's title from now on (a screen that copies instead of adding names it so).
    void setAdd_button_label(const std::string& label) {
        addButtonLabel_ = label;
        setNeedsLayout();
    }
    const std::string& add_button_label() const { return addButtonLabel_; }
    void updateCounterLabel();
    static cg::Size getButtonLabelSize(const ui::Button& button);
    // A bottom-bar button of the kit's look (Cancel, Add), pad or phone sized.
    static ui::ButtonPtr makeFooterButton(bool pad);
    void add_button_clicked(const ns::ObjectPtr& sender);
    void cancel_button_clicked(const ns::ObjectPtr& sender);

    void layoutSubviews() override;

    const ui::ButtonPtr& add_button() const { return addButton_; }
    const ui::ButtonPtr& cancel_button() const { return cancelButton_; }
    const ui::ImageViewPtr& selectionCounter() const { return selectionCounter_; }
    const ui::LabelPtr& counterLabel() const { return counterLabel_; }
    std::uint32_t selectionCount() const { return selectionCount_; }

private:
    void awakeFromInterface();

    std::uint32_t selectionCount_ = 0;
    ui::ImageViewPtr selectionCounter_;
    ui::LabelPtr counterLabel_;
    std::size_t counterLabelLength_ = 0;
    bool recalcSelectionCounter_ = false;
    bool multiselect_ = false;
    std::weak_ptr<TavexAssetraBrowserFooterDelegate> delegate_;
    ui::ButtonPtr addButton_;
    ui::ButtonPtr cancelButton_;
    std::string addButtonLabel_;
    std::string cancelButtonLabel_;
};
