#pragma once
// The small standard controls: a switch, a segmented control, a progress bar and a spinning activity
// indicator.

#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/uikit/control.h"
#include "platform/uikit/image.h"

namespace ui {

// An on/off switch; a tap flips it and sends value-changed.
class Switch : public Control {
public:
    explicit Switch(const cg::Rect& frame = {});
    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    std::optional<cg::Color> onTintColor() const { return onTint_; }
    void setOnTintColor(std::optional<cg::Color> c) { onTint_ = c; setNeedsDisplay(); }
    void endTrackingWithTouch(Touch* touch, Event* event) override;
    cg::Size sizeThatFits(cg::Size) const override { return {79, 27}; }
    void drawRect(const cg::Rect& rect) override;

private:
    bool on_ = false;
    std::optional<cg::Color> onTint_;
};

// Segments side by side, one of them selected (or none: -1). Touching a segment selects it and sends
// value-changed when the selection changes; a momentary control selects only while touched.
class SegmentedControl : public Control {
public:
    static constexpr int kNoSegment = -1;
    explicit SegmentedControl(std::vector<std::string> titles = {});

    int numberOfSegments() const { return static_cast<int>(segments_.size()); }
    void insertSegmentWithTitle(const std::string& title, int index, bool animated = false);
    void removeSegmentAtIndex(int index, bool animated = false);
    void removeAllSegments();
    void setTitle(const std::string& title, int segment);
    std::string titleForSegmentAtIndex(int segment) const;
    void setEnabled(bool enabled, int segment);
    bool isEnabledForSegmentAtIndex(int segment) const;
    int selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(int index);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool b) { momentary_ = b; }
    // The segment under a point in the control's coordinates, or kNoSegment.
    int segmentAtPoint(cg::Point p) const;

    bool beginTrackingWithTouch(Touch& touch, Event* event) override;
    void endTrackingWithTouch(Touch* touch, Event* event) override;
    void drawRect(const cg::Rect& rect) override;

private:
    struct Segment { std::string title; bool enabled = true; };
    std::vector<Segment> segments_;
    int selected_ = kNoSegment;
    bool momentary_ = false;
};

enum class ProgressViewStyle { Default, Bar };

// A bar filled in proportion to the progress (0 to 1).
class ProgressView : public View {
public:
    explicit ProgressView(ProgressViewStyle style = ProgressViewStyle::Default);
    ProgressViewStyle progressViewStyle() const { return style_; }
    float progress() const { return progress_; }
    void setProgress(float progress, bool animated = false);
    void setProgressTintColor(std::optional<cg::Color> c) { progressTint_ = c; setNeedsDisplay(); }
    void setTrackTintColor(std::optional<cg::Color> c) { trackTint_ = c; setNeedsDisplay(); }
    void setProgressImage(ImagePtr image) { progressImage_ = std::move(image); setNeedsDisplay(); }
    void setTrackImage(ImagePtr image) { trackImage_ = std::move(image); setNeedsDisplay(); }
    // The filled part of the bounds.
    cg::Rect progressRect() const;
    void drawRect(const cg::Rect& rect) override;

private:
    ProgressViewStyle style_;
    float progress_ = 0;
    std::optional<cg::Color> progressTint_, trackTint_;
    ImagePtr progressImage_, trackImage_;
};

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

// A spinner: twelve spokes turning while animating; hidden when stopped unless told otherwise.
class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);
    ~ActivityIndicatorView() override;
    ActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
    void setColor(std::optional<cg::Color> c) { color_ = c; setNeedsDisplay(); }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_ != nullptr; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool b);
    // The spoke drawn brightest (advances twelve times a second).
    int phase() const { return phase_; }
    void drawRect(const cg::Rect& rect) override;

private:
    ActivityIndicatorViewStyle style_;
    std::optional<cg::Color> color_;
    std::shared_ptr<ns::Timer> timer_;
    bool hidesWhenStopped_ = true;
    int phase_ = 0;
};

}  // namespace ui
