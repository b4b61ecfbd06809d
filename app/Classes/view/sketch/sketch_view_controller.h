#pragma once
// The drawing screen: exists while one page is open. It owns the editing view, builds the header and the
// toolbar around it, shows what the application model holds through key-value observation and changes the
// page only through commands. It is the delegate of every piece of the screen: the editing view and its
// modes, the bars, the stylus manager, the photo import menu, the eyedropper loupe, the colour capture
// screen, the mail composer and the external monitor manager. Main thread only.

#include <memory>
#include <optional>
#include <vector>

#include "app/Classes/control/services/external_monitor_manager.h"
#include "app/Classes/view/nav/nav_bar_delegate.h"
#include "app/Classes/view/sketch/sketch_editing_view.h"
#include "app/Classes/view/sketch/sketch_editing_view_delegate.h"
#include "app/Classes/view/sketch/sketch_screen_parts.h"
#include "framework/Classes/uikit/kpx_autorotate_view_controller.h"
#include "framework/Classes/uikit/kpx_eyedropper_view.h"
#include "framework/Classes/view/colorCapture/kpx_color_capture_view.h"
#include "framework/Classes/view/kpx_file_import_seams.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/observer_token.h"
#include "platform/uikit/mail_compose_view_controller.h"
#include "platform/uikit/view_controller.h"
#include "shared/stylus/Classes/sty_stylus_brand_manager.h"

class SketchViewController : public ui::ViewController,
                             public SketchEditingViewDelegate,
                             public NavBarDelegate,
                             public STYStylusManagerDelegate,
                             public KPXAutorotateViewController,
                             public ui::MailComposeViewControllerDelegate,
                             public ExternalMonitorClient,
                             public KPXFileImportMenuDelegate,
                             public KPXEyedropperDelegate,
                             public KPXColorCaptureDelegate {
public:
    // Where the page goes while it is mailed.
    static constexpr const char* kMailTemporaryFileName = "tempDorvo.pdf";

    static std::shared_ptr<SketchViewController> createController();
    SketchViewController();
    ~SketchViewController() override;

    // View life.
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // The view of a hidden screen is let go after a memory warning; the next display builds it again.
    void viewDidUnload();

    // Observation of the application model.
    void addObservers();
    void removeObservers();
    bool observing() const { return observing_; }
    void updateUnfinishedTasks();
    void updatePageContentsArtwork();
    void updateViewTransform();
    void updateActiveLayer();
    void updateIsStroking();
    void toolSelectedChange();

    // Bars: arrangement 0 to 3, the loading flag (hides the toolbar) and whether the header animates.
    void showUIIsLoadingFlagAnimateHeaderBar(int arrangement, bool loading, bool animateHeader);
    void navNotification(const ns::Notification& notification);

    // NavBarDelegate.
    void composeEmail() override;
    void chooseImageFromFilePicker() override;
    void closeSketchView() override;
    void showFullScreen(bool fullScreen) override;
    void coverScreenWithButton(const std::shared_ptr<ui::Button>& button) override;
    void didTapColorCaptureButton() override;

    // SketchEditingViewDelegate.
    void sketchViewDidBeginEditOnHiddenLayer(SketchEditingView& view) override;
    void sketchViewWillBeginInteractiveTransform(SketchEditingView& view) override;
    void sketchViewDidFinishInteractiveTransform(SketchEditingView& view) override;
    void sketchViewWillBeginPanZoom(SketchEditingView& view) override;
    void sketchViewDidEndPanZoom(SketchEditingView& view) override;
    void beginMoveEyedropper(cg::Point point) override;
    void continueMoveEyedropper(cg::Point point) override;
    void endMoveEyedropper(cg::Point point) override;
    void cancelMoveEyedropper() override;
    // Pan and zoom of the drawing under the loupe or the capture screen.
    void finalizeEyedropperTransform();
    void finalizeColorCaptureTransform();
    void endPanZoomEyedropper();
    void startPanZoomColorCapture();
    void endPanZoomColorCapture();
    void enableBrushHUD(bool enable, const cg::Point* location) override;
    bool handleBrushHUDPanGesture(int state, cg::Point location) override;

    // STYStylusManagerDelegate.
    void stylusHardwareButtonClick(int button) override;
    void stylusHardwareButtonDoubleClick(int button) override {}
    void stylusHardwareButtonLongPress(int button) override {}

    // Rotation. On the pad every orientation; on the phone only portrait, the screen's view being turned by
    // its navigation controller.
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;
    unsigned supportedInterfaceOrientations() const override;
    bool viewSupportsInterfaceOrientation(int orientation) override;
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation o, double duration) override;
    void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) override;
    void didNotRotateFromInterfaceOrientation(int orientation) override;
    void updateUiInterface(int orientation);
    // A change of the window's size lays the screen out again for it, whatever the orientation.
    void viewWillLayoutSubviews() override;

    void initializePenTipMenu();

    // The eyedropper: a loupe over the drawing while the tool is on; its colours go to the painting tool.
    void enableEyedropper(bool enable);
    void eyedropperDidSampleColor(const KPXColorValuePtr& color) override;
    // Colour capture: the bars leave while the capture screen is open and come back when it closes.
    void didCancelColorCapture(KPXColorCaptureView& view) override;
    void didSaveColorCaptureInView(const std::vector<KPXColorValuePtr>& colors, KPXColorCaptureView& view) override;
    void dismissColorCaptureView();

    // Photo import: where the menu's popover points, in the root view, and its arrow (down); the first
    // picked item's picture covers the part of the drawing that was visible when the menu opened.
    std::optional<cg::Rect> fileImportMenuPopUpArrowAnchor() override { return photoImportAnchor(); }
    std::optional<unsigned> fileImportMenuPopUpArrowDirection() override { return 2u; }
    cg::Rect photoImportAnchor();
    void fileImportMenuDidSelectAssets(const std::vector<KPXFileImportMenuAsset>& assets) override;
    void fileImportMenuDidCancelFileImport() override;
    // In drawing coordinates, and the inverse of the view's world transform, as recorded at opening.
    const cg::Rect& imageTargetFrame() const { return imageTargetFrame_; }
    const cg::AffineTransform& imageTargetTransform() const { return imageTargetTransform_; }

    // Mail.
    void mailComposeControllerDidFinishWithResult(ui::MailComposeViewController& controller,
                                                  ui::MailComposeResult result, ns::ErrorPtr error) override;

    // External screen.
    ui::ViewPtr getViewForExternalMonitor() override;
    std::optional<cg::Color> getBackgroundColorForExternalMonitor() override { return externalMonitorBkgdColor(); }
    void releaseViewForExternalMonitor(const ui::ViewPtr& view) override;
    std::shared_ptr<IOSCompositedGraphicView> createDrawingViewExternal();
    void updateExternalView();
    void updateExternalScaleModifier();
    cg::Color externalMonitorBkgdColor() const { return cg::Color::gray(0.1, 1.0); }

    const std::shared_ptr<SketchEditingView>& drawingView() const { return drawingView_; }
    const std::shared_ptr<IOSCompositedGraphicView>& drawingViewExternal() const { return drawingViewExternal_; }
    const std::shared_ptr<INavMainView>& navMainView() const { return navMainView_; }
    const std::shared_ptr<INavSketchHeaderView>& navSketchHeaderView() const { return navSketchHeaderView_; }
    const std::shared_ptr<IPenTipMenu>& penTipMenu() const { return penTipMenu_; }
    std::shared_ptr<IBrushHUD> brushHUD() const { return brushHUD_.lock(); }
    std::shared_ptr<KPXEyedropperView> eyedropperView() const { return eyedropperView_.lock(); }
    const std::shared_ptr<KPXColorCaptureView>& colorCaptureView() const { return colorCaptureView_; }
    float externalViewScaleModifier() const { return externalViewScaleModifier_; }

    // The orientation the screen is laid out for: the status bar's.
    static int currentInterfaceOrientation();

private:
    std::shared_ptr<SketchViewController> selfPtr();
    std::string selectedTool() const;

    std::shared_ptr<SketchEditingView> drawingView_;
    std::shared_ptr<IOSCompositedGraphicView> drawingViewExternal_;
    std::shared_ptr<INavMainView> navMainView_;
    std::shared_ptr<INavSketchHeaderView> navSketchHeaderView_;
    std::shared_ptr<IPenTipMenu> penTipMenu_;
    std::weak_ptr<IBrushHUD> brushHUD_;
    // The root view holds the loupe.
    std::weak_ptr<KPXEyedropperView> eyedropperView_;
    std::shared_ptr<KPXColorCaptureView> colorCaptureView_;
    float externalViewScaleModifier_ = 1;
    // The quarter turn the drawing view has against the screen, and the one it had before a rotation
    // began: only a real turn of the screen turns the drawing, never a window that changed shape.
    float drawingTurn_ = 0;
    float drawingTurnBeforeRotation_ = 0;
    cg::Size laidOutSize_;
    cg::Rect imageTargetFrame_;
    cg::AffineTransform imageTargetTransform_ = cg::AffineTransform::identity();
    bool observing_ = false;
    ns::ObserverToken unfinishedTasksObservation_;
    std::vector<ns::ObserverToken> modelObservations_;
    ns::ObserverToken navNotificationObservation_;
    ns::ObserverToken memoryWarningObservation_;
};
