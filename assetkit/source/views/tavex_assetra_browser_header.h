#pragma once
// The title bar of a browsing screen: a back button that shows below the root, a title that also acts as
// back below the root, and an activity indicator.

#include <memory>
#include <string>

#include "platform/uikit/button.h"
#include "platform/uikit/small_controls.h"

class TavexAssetraBrowserHeaderDelegate {
public:
    virtual ~TavexAssetraBrowserHeaderDelegate() = default;
    // A delegate that leaves this alone is not told.
    virtual void header_back_button_clicked(const ns::ObjectPtr& sender) {}
};

class TavexAssetraBrowserHeader : public ui::View {
public:
    // Loads the header's interface (pad or phone by the idiom) into a header of `frame`.
    static std::shared_ptr<TavexAssetraBrowserHeader> make(const cg::Rect& frame);
    explicit TavexAssetraBrowserHeader(const cg::Rect& frame) : ui::View(frame) {}

    void setHeader_delegate(std::weak_ptr<TavexAssetraBrowserHeaderDelegate> d) { delegate_ = std::move(d); }

    void UpdateWithTitleIs_root(const std::string& title, bool isRoot);
    void AdjustViews(bool isRoot);
    void animate_activity_indicator(bool animate);
    void header_back_button_clicked(const ns::ObjectPtr& sender);
    void header_title_button_clicked(const ns::ObjectPtr& sender);

    const ui::ButtonPtr& header_back_button() const { return backButton_; }
    const ui::ButtonPtr& header_title_button() const { return titleButton_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activity_indicator() const { return activityIndicator_; }
    bool was_root_level() const { return wasRootLevel_; }

private:
    void awakeFromInterface();

    cg::Rect originalTitleFrame_;
    cg::Rect originalBackButtonFrame_;
    bool wasRootLevel_ = true;
    ui::ButtonPtr backButton_;
    ui::ButtonPtr titleButton_;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
    std::weak_ptr<TavexAssetraBrowserHeaderDelegate> delegate_;
};
