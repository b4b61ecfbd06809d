#pragma once
// The colour capture screen laid over the drawing: a band of five swatches (along the top in portrait, down
// the left in landscape), five markers over the part of the drawing between the band and the footer, and a
// footer with Cancel and Save. Whenever the drawing under it changes it pictures the part under the markers
// and captures its theme; it follows the capture state to place the markers and colour the swatches, and
// Save hands the five colours to its delegate. Transparent where it shows nothing: the drawing below still
// takes touches there. Main thread only.

#include <memory>
#include <vector>

#include "framework/Classes/uikit/kpx_button.h"
#include "framework/Classes/view/colorCapture/kpx_color_capture_markers_view.h"
#include "framework/Classes/view/colorCapture/kpx_color_capture_swatches_view.h"
#include "framework/Classes/view/colorCapture/kpx_color_capture_view.h"
#include "platform/foundation/observer_token.h"
#include "platform/uikit/small_controls.h"

class KPXColorCaptureScreenView : public KPXColorCaptureView {
public:
    static constexpr float kFooterHeight = 70;
    static constexpr float kLandscapeBandWidth = 187;
    static constexpr double kFooterDuration = 0.25;
    static constexpr double kBandDuration = 0.1;

    static std::shared_ptr<KPXColorCaptureScreenView> create(const cg::Rect& frame, int orientation);
    // Fills the capture screen slot of KPXColorCaptureView with this screen.
    static void install();

    KPXColorCaptureScreenView(const cg::Rect& frame, int orientation);
    ~KPXColorCaptureScreenView() override;

    // Layout, in points, for a screen of `size`.
    static float bandDepth(bool pad);
    static cg::Rect markersAreaFrame(cg::Size size, int orientation, bool pad);
    static cg::Rect swatchBandFrame(cg::Size size, int orientation, bool pad, bool shown);
    static cg::Rect footerFrame(cg::Size size, bool shown);
    // The markers area in the coordinates of a source view that is turned by `turn` against the screen
    // (1 none, 2 half a turn, 3 and 4 a quarter either way); empty for any other turn.
    static cg::Rect sourceImageCropFrame(int turn, const cg::Rect& markersArea, cg::Size screenSize);

    void setSourceView(const ui::ViewPtr& source) override;
    void showUI() override;
    void hideUI();
    void setOrientation(int orientation) override;
    void startPanZoom() override;
    void endPanZoom() override;
    ui::ViewPtr hitTest(cg::Point point, ui::Event* event) override;
    void cancelAction();
    void saveAction();

    const ui::ViewPtr& sourceView() const { return sourceView_; }
    int orientation() const { return orientation_; }
    bool isPortrait() const { return isPortrait_; }
    bool isPad() const { return isPad_; }
    bool isShowing() const { return isShowing_; }
    bool isFooterShowing() const { return isFooterShowing_; }
    bool isLoadingSwatches() const { return isLoadingSwatches_; }
    bool isPanZoomMode() const { return isPanZoomMode_; }
    const ui::ImagePtr& sourceImage() const { return sourceImage_; }
    const std::shared_ptr<KPXColorCaptureMarkersView>& markersView() const { return markersView_; }
    const std::shared_ptr<KPXColorCaptureSwatchesView>& swatchesView() const { return swatchesView_; }
    const ui::ViewPtr& footerView() const { return footerView_; }
    const std::shared_ptr<KPXButton>& saveButton() const { return saveButton_; }
    const std::shared_ptr<KPXButton>& cancelButton() const { return cancelButton_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& indicatorView() const { return indicatorView_; }
    const ui::ViewPtr& indicatorBackgroundView() const { return indicatorBackgroundView_; }

private:
    void buildParts();
    std::shared_ptr<KPXColorCaptureScreenView> selfScreen();
    void observeState();
    void colorsChanged();
    void pointsChanged();
    void selectedSwatchChanged();
    void updateColorCaptureState();
    void createSourceImageWithView(const ui::ViewPtr& view);
    void captureColors();
    void scheduleShowIndicator();
    void showIndicator();
    void hideIndicator();
    void showUISwatches();
    void layoutSwatchesView();
    void setSaveEnabled(bool enabled);

    ui::ViewPtr sourceView_;
    int orientation_ = 1;
    bool isPortrait_ = true;
    bool isPad_ = false;
    bool isShowing_ = false;
    bool isFooterShowing_ = false;
    bool isLoadingSwatches_ = true;
    bool isPanZoomMode_ = false;
    bool isObserving_ = false;
    ui::ImagePtr sourceImage_;
    std::shared_ptr<KPXColorCaptureMarkersView> markersView_;
    std::shared_ptr<KPXColorCaptureSwatchesView> swatchesView_;
    ui::ViewPtr footerView_;
    std::shared_ptr<KPXButton> saveButton_;
    std::shared_ptr<KPXButton> cancelButton_;
    std::shared_ptr<ui::ActivityIndicatorView> indicatorView_;
    ui::ViewPtr indicatorBackgroundView_;
    std::vector<ns::ObserverToken> observations_;
};
