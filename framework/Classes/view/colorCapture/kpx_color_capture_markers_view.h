#pragma once
// The five capture markers over the captured part of the drawing, each where its colour was found and
// filled with it. Dragging a marker samples the picture under it through an eyedropper loupe and
// recolours its swatch; tapping selects its swatch. Marker i stands for swatch i + 1. Touches between
// the markers pass through to the drawing. Main thread only.

#include <array>
#include <memory>
#include <vector>

#include "framework/Classes/uikit/kpx_eyedropper_view.h"
#include "framework/Classes/view/colorCapture/kpx_color_capture_single_marker_view.h"
#include "platform/uikit/gesture_recognizers.h"
#include "platform/uikit/image.h"
#include "platform/uikit/view.h"

class KPXColorCaptureMarkersView : public ui::View,
                                   public KPXEyedropperDelegate,
                                   public ui::GestureRecognizerDelegate {
public:
    static constexpr std::size_t kMarkerCount = 5;
    static constexpr float kArrangementRadius = 28;
    // The travel to a captured place, as the 32-bit duration it was written as.
    static constexpr double kMoveDuration = static_cast<double>(0.65f);

    // A view with its five markers arranged around its middle.
    static std::shared_ptr<KPXColorCaptureMarkersView> create(const cg::Rect& frame);
    explicit KPXColorCaptureMarkersView(const cg::Rect& frame);
    ~KPXColorCaptureMarkersView() override;

    // A new picture: the markers get a fresh loupe over it.
    void setSourceImage(ui::ImagePtr image);
    const ui::ImagePtr& sourceImage() const { return sourceImage_; }
    int orientation() const { return orientation_; }
    void setOrientation(int orientation) { orientation_ = orientation; }

    void updateMarkerColorsFromArray(const std::vector<KPXColorValuePtr>& colors);
    // Places as fractions of the view's size; each marker travels there.
    void updateMarkerPointsFromArray(const std::vector<cg::Point>& points);
    // Marks the marker of the capture state's selected swatch and brings it to the front.
    void updateSelectedMarker();

    ui::ViewPtr hitTest(cg::Point point, ui::Event* event) override;
    void eyedropperDidSampleColor(const KPXColorValuePtr& color) override;
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, ui::Touch& touch) override;

    const std::array<std::shared_ptr<KPXColorCaptureSingleMarkerView>, kMarkerCount>& markers() const { return markers_; }
    const std::shared_ptr<KPXEyedropperView>& eyedropperView() const { return eyedropperView_; }
    std::uint32_t movingMarker() const { return movingMarker_; }

private:
    void createMarkers();
    void arrangeMarkers();
    void moveMarkerToPosition(const std::shared_ptr<KPXColorCaptureSingleMarkerView>& marker, cg::Point position);
    bool isTouchInMarker(const KPXColorCaptureSingleMarkerView& marker) const;
    void handleMarkerMoved(ui::GestureRecognizer& recognizer, std::size_t index);
    void handleMarkerTapped(std::size_t index);

    std::array<std::shared_ptr<KPXColorCaptureSingleMarkerView>, kMarkerCount> markers_;
    ui::ImagePtr sourceImage_;
    int orientation_ = 1;
    std::shared_ptr<KPXEyedropperView> eyedropperView_;
    std::uint32_t movingMarker_ = 0;
    cg::Point gestureStartPoint_;
};
