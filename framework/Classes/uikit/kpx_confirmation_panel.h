#pragma once
// A small panel that slides into a parent view and asks to confirm or choose an action: a header, an info
// text, one or two buttons with optional count badges and an optional close button. The panels of a parent
// are its direct subviews of this class; they are found by the identity of their identifier string, so
// callers use one shared constant per panel name. The parts come from the interface file named after the
// class; hiding removes the panel, and callers create a new one next time.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/object.h"
#include "platform/uikit/button.h"
#include "platform/uikit/label.h"
#include "platform/uikit/view.h"

class KPXConfirmationPanel : public ui::View {
public:
    static constexpr const char* kInterfaceFile = "KPXConfirmationPanel";

    // A new panel from its interface file, not yet in any view; null when the file cannot be loaded.
    static std::shared_ptr<KPXConfirmationPanel> createConfirmationPanelWithId(const std::string& identifier);
    // The first direct subview that is a panel whose identifier is this very string object.
    static std::shared_ptr<KPXConfirmationPanel> panelInViewWithId(const ui::View& view, const std::string& identifier);
    static void hidePanelsForViewParentFrameAnimated(const ui::View& view, const cg::Rect& parentFrame, bool animated);
    static void reorientPanelsForViewParentFrameAlignRightAlignTo(const ui::View& view, const cg::Rect& parentFrame,
                                                                 bool alignRight, cg::Point alignTo);
    // Registers the builders of the panels' interface files (done on first creation).
    static void registerInterfaceFiles();

    explicit KPXConfirmationPanel(const cg::Rect& frame = {});

    const std::string& identifier() const { return identifier_; }
    // Remembers the string object itself: lookups compare its identity.
    void setIdentifier(const std::string& identifier);

    // The target is held until the panel goes away; it gets the selectors with the panel as argument.
    void setActionTargetWhenHidden(std::shared_ptr<ns::Object> target, const ns::Selector& hidePanelSelector);
    void setTargetPositionOffset(cg::Point offset);
    void setAnimatesFromTop(bool b) { animatesFromTop_ = b; }
    bool animatesFromTop() const { return animatesFromTop_; }
    void setHeader(const std::string& text);
    void setInfo(const std::string& text);
    // Index 1 is the first button; any other index the second.
    void setButtonLabelForButtonIndexWithSelectorShowConfirmationCount(const std::string& text, int index,
                                                                        const ns::Selector& selector, bool showCount);
    void showCloseButtonWithSelector(bool show, const ns::Selector& selector);
    void setConfirmationCountForButtonIndex(std::int32_t count, int index);
    // Takes effect at the next count.
    void setMinimumConfirmationCountForButtonIndex(std::int32_t minimum, int index);
    void enableButtonForButtonIndex(bool enable, int index);
    void showPanelWithParentFrameAnimated(bool show, const cg::Rect& parentFrame, bool animated);
    void showReOrientedPanel(const cg::Rect& parentFrame);
    void layoutButton(int index);

    void button1Click(const ns::Variant& sender);
    void button2Click(const ns::Variant& sender);
    void closeButtonClick(const ns::Variant& sender);

    bool shown() const { return shown_; }
    bool usePanelOffset() const { return usePanelOffset_; }
    cg::Point panelOffset() const { return panelOffset_; }
    const std::shared_ptr<ns::Object>& target() const { return target_; }

    // The parts, wired by the interface file.
    struct Badge {
        std::weak_ptr<ui::View> view;
        std::weak_ptr<ui::Label> label;
        std::weak_ptr<ui::View> background;
        std::weak_ptr<ui::View> corner;
    };
    std::weak_ptr<ui::View> buttonContainer, infoContainer, borderView;
    std::weak_ptr<ui::Label> headerLabel, infoLabel, button1Label, button2Label;
    std::weak_ptr<ui::Button> button1, button2, closeButton;
    Badge countView1, countView2;

    static constexpr double kShowDuration = 0.4;
    static constexpr double kHideDuration = 0.25;

protected:
    // Builds the parts of the plain panel inside `panel` (the interface file's work).
    static void buildParts(KPXConfirmationPanel& panel);
    void connectActions();

private:
    void hidePanelView();
    bool isFirst(int index) const { return index == 1; }
    std::shared_ptr<ui::Button> button(int index) const { return (isFirst(index) ? button1 : button2).lock(); }
    std::shared_ptr<ui::Label> buttonLabel(int index) const {
        return (isFirst(index) ? button1Label : button2Label).lock();
    }
    const Badge& badge(int index) const { return isFirst(index) ? countView1 : countView2; }
    void send(const ns::Selector& selector, const ns::Variant& sender);

    std::string identifier_;
    const std::string* identifierObject_ = nullptr;
    std::shared_ptr<ns::Object> target_;
    ns::Selector button1Selector_, button2Selector_, closeButtonSelector_, hidePanelSelector_;
    std::int32_t minConfirmationCount1_ = 1;
    std::int32_t minConfirmationCount2_ = 1;
    bool shown_ = false;
    cg::Point panelOffset_;
    bool usePanelOffset_ = false;
    bool animatesFromTop_ = false;
};
