#pragma once
// The eyedropper's loupe: a round magnifier above the finger. Its middle shows a square of the source around
// the touch point at twice its size; around it a ring whose upper half is the colour under the finger and
// whose lower half the colour before picking. It stays below the header, slides sideways near the top,
// and when the finger lifts it settles where the finger was 0.2 s earlier. Every sample goes to the
// delegate. Positions are given in the parent's coordinates. Main thread only.

#include <deque>
#include <memory>

#include "framework/Classes/iosplus/kpx_image_pixel_data.h"
#include "framework/Classes/uikit/kpx_eyedropper_view.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/small_controls.h"

// One entry of the recent-touch history: a place in the parent and when the finger was there.
struct KPXEydropperSample {
    KPXEydropperSample(float x, float y, double timestamp) : x(x), y(y), timestamp(timestamp) {}
    float x;
    float y;
    double timestamp;
};

class KPXEyedropperLoupeView : public KPXEyedropperView {
public:
    // How long the finger must have been at a place for the lift to settle there.
    static constexpr double kSettleAge = 0.2;
    static constexpr float kTouchDownOffset = 30;

    // A hidden loupe in the middle of the parent: 120 × 120 points with a sample radius of 50 on the pad
    // layout, 106 × 106 and 42 otherwise.
    static std::shared_ptr<KPXEyedropperLoupeView> createEyedropperView(const cg::Rect& parentBounds, float headerOffset);
    // Fills the loupe slot of KPXEyedropperView with this loupe.
    static void install();

    KPXEyedropperLoupeView(const cg::Rect& frame, const cg::Rect& parentBounds, float headerOffset);

    void appear() override;
    void dismiss() override;
    void prepareEyedropperWithOrientationSourceViewPreviousColor(int orientation, const ui::ViewPtr& source,
                                                                 const KPXColorValuePtr& previousColor) override;
    void prepareEyedropperWithOrientationSourceImagePreviousColor(int orientation, const ui::ImagePtr& source,
                                                                  const KPXColorValuePtr& previousColor) override;
    void setPreviousSampleColor(const KPXColorValuePtr& color) override;
    void beginMoveEyedropperToPosition(cg::Point point) override;
    void continueMoveEyedropperToPosition(cg::Point point) override;
    void endMoveEyedropperToPosition(cg::Point point) override;
    void cancelMoveEyedropper() override;
    void rotationDidFinishWithOrientationBounds(int orientation, const cg::Rect& parentBounds) override;
    void transformDidFinishWithOrientationBounds(int orientation, const cg::Rect& parentBounds) override;
    void endPanZoomEyedropper() override;

    // Touches pass through the loupe itself.
    ui::ViewPtr hitTest(cg::Point point, ui::Event* event) override;
    void drawRect(const cg::Rect& rect) override;

    // Fractions of the parent's bounds and back.
    cg::Point uvToXY(cg::Point uv) const;
    cg::Point xyToUV(cg::Point xy) const;
    // A touch point given as fractions for one interface orientation, for another: back to portrait, then
    // on to the new one.
    static cg::Point touchPointForOrientation(cg::Point uv, int from, int to);
    // The image's bitmap and scale tagged with the image orientation that stands for the interface
    // orientation (1 up, 2 down, 3 left, 4 right, anything else up).
    static ui::ImagePtr rotateImageOrientation(const ui::ImagePtr& image, int orientation);

    const std::shared_ptr<ui::View>& sourceView() const { return sourceView_; }
    const ui::ImagePtr& sourceImage() const { return sourceImage_; }
    const std::shared_ptr<KPXImagePixelData>& pixelData() const { return pixelData_; }
    const std::shared_ptr<ui::ImageView>& sampleImageView() const { return sampleImageView_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& indicatorView() const { return indicatorView_; }
    cg::Rect parentBounds() const { return parentBounds_; }
    float headerOffset() const { return headerOffset_; }
    float touchDownOffset() const { return touchDownOffset_; }
    float sampleImageRadius() const { return sampleImageRadius_; }
    int currentOrientation() const { return currentOrientation_; }
    cg::Point touchPoint() const { return touchPoint_; }
    const KPXColorValuePtr& sampleColor() const { return sampleColor_; }
    const KPXColorValuePtr& previousSampleColor() const { return previousSampleColor_; }
    bool isTracking() const { return tracking_; }
    const std::deque<KPXEydropperSample>& sampleQueue() const { return sampleQueue_; }

private:
    void buildParts();
    void prepare(int orientation, const KPXColorValuePtr& previousColor);
    void moveEyedropperToPosition(cg::Point point);
    void moveLoupe(cg::Point finger);
    void updateSampleColor();
    void updateLoupeSampleImage();
    void updateForOrientation(int orientation);
    void updateTouchPointForOrientation(int orientation);
    void createPixelData(const ui::ImagePtr& image);
    cg::ImagePtr sampleSquare() const;
    // The orientation a picture of the source view is turned by: on a screen that turns the interface
    // without turning the view (the desktop's), none.
    int sourceTurn(int orientation) const;

    std::shared_ptr<ui::View> sourceView_;
    ui::ImagePtr sourceImage_;
    std::shared_ptr<KPXImagePixelData> pixelData_;
    std::shared_ptr<ui::ImageView> sampleImageView_;
    std::shared_ptr<ui::ActivityIndicatorView> indicatorView_;
    cg::Rect parentBounds_;
    float headerOffset_ = 0;
    float touchDownOffset_ = kTouchDownOffset;
    float sampleImageRadius_ = 0;
    int currentOrientation_ = 1;
    cg::Point touchPoint_;
    KPXColorValuePtr sampleColor_;
    KPXColorValuePtr previousSampleColor_;
    bool tracking_ = false;
    std::deque<KPXEydropperSample> sampleQueue_;  // newest first
};
