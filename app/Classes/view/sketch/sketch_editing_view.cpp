/*
 * Sets up the editing view and keeps its mode in step with the selected tool and the stylus.
 * initSketchEditingView builds the behaviours, modes and gestures and then observes the model and
 * the stylus manager; tool and stylus changes lead to updateCurrentMode, which hands one of the
 * prebuilt modes to the gestures object. A change of the copied artwork can start the white flash
 * instead. The last methods convert transforms between this view and world terms.
 */
#include "app/Classes/view/sketch/sketch_editing_view.h"

#include "app/Classes/model/model.h"
#include "app/Classes/view/sketch/modes/sketch_editing_move_mode.h"
#include "app/Classes/view/sketch/modes/sketch_editing_pan_mode.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/uikit/kpx_autorotate_navigation_controller.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/uikit/screen.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"

namespace {

// These strings serve both to register the observations and to tell them apart in
// observeValueForKeyPath.
const char* const kToolSelected = "instance.appData.toolSelected";
const char* const kCopiedArtwork = "instance.appData.clipboardData.copiedArtwork";
const char* const kPalmRejection = "instance.isPalmRejectionOn";
const char* const kActiveStylus = "instance.activeStylus";
const char* const kButton1 = "instance.activeStylus.isButton1Pressed";

// A slot's mode, or the base mode that ignores every gesture while the slot is empty.
template <class Maker, class... Args>
SketchEditingModePtr modeFrom(const Maker& maker, Args&&... args) {
    // The maker may also return null, which gets the base mode as well, so the view's mode
    // pointers are never null.
    SketchEditingModePtr mode = maker ? maker(std::forward<Args>(args)...) : nullptr;
    return mode ? mode : std::make_shared<SketchEditingMode>();
}

}  // namespace

// The setup calls shared_from_this, which needs a shared_ptr owner and so cannot run in the
// constructor.
std::shared_ptr<SketchEditingView> SketchEditingView::createSketchEditingView(const cg::Rect& frame) {
    auto view = std::make_shared<SketchEditingView>(frame);
    view->initSketchGraphicView();
    view->initSketchEditingView();
    return view;
}

SketchEditingView::~SketchEditingView() { observations_.clear(); }

void SketchEditingView::initSketchEditingView() {
    setMultipleTouchEnabled(true);
    if (SketchEditingParts::makeDrawBehavior) drawBehavior_ = SketchEditingParts::makeDrawBehavior(*this);
    if (SketchEditingParts::makeFillBehavior) fillBehavior_ = SketchEditingParts::makeFillBehavior(*this);
    moveMode_ = std::make_shared<SketchEditingMoveMode>();
    // The pan mode comes before the modes below because they receive it; the behaviours are made
    // earlier for the same reason and may be null.
    panMode_ = std::make_shared<SketchEditingPanMode>();
    drawMode_ = modeFrom(SketchEditingParts::makeDrawMode, drawBehavior_, fillBehavior_, panMode_);
    eraseMode_ = modeFrom(SketchEditingParts::makeEraseMode, drawBehavior_, fillBehavior_, panMode_);
    eyedropperMode_ = modeFrom(SketchEditingParts::makeEyedropperMode, panMode_);
    bucketMode_ = modeFrom(SketchEditingParts::makeBucketMode, fillBehavior_, panMode_);
    clipboardMode_ = modeFrom(SketchEditingParts::makeCopyPasteMode, panMode_);
    auto self = std::static_pointer_cast<SketchEditingView>(shared_from_this());
    gestures_ = SketchEditingGestures::initForView(self);

    std::weak_ptr<SketchEditingView> weak = self;
    auto observe = [&](const std::shared_ptr<ns::ClassObject>& root, const char* keyPath) {
        // The view keeps the tokens, so the callback holds it weakly. Options of 0 ask for no
        // initial callback, which is why the first mode is set by hand below.
        observations_.push_back(ns::observeKeyPath(root, keyPath, 0, [weak, keyPath](const ns::KeyValueChange&) {
            if (auto view = weak.lock()) view->observeValueForKeyPath(keyPath);
        }));
    };
    observe(Model::classObject(), kToolSelected);
    observe(Model::classObject(), kCopiedArtwork);
    observe(STYStylusManager::classObject(), kPalmRejection);
    observe(STYStylusManager::classObject(), kActiveStylus);
    observe(STYStylusManager::classObject(), kButton1);
    // Needs gestures_ and all the modes in place.
    updateCurrentMode();
}

void SketchEditingView::observeValueForKeyPath(const std::string& keyPath) {
    if (keyPath == kToolSelected || keyPath == kPalmRejection || keyPath == kActiveStylus) {
        updateCurrentMode();
    } else if (keyPath == kButton1) {
        updateStylusHardwareButton1Pressed();
    } else if (keyPath == kCopiedArtwork) {
        const ModelPtr model = Model::instance();
        const auto& clipboard = model && model->appData() ? model->appData()->clipboardData() : nullptr;
        // Artwork that reached the clipboard from another source causes no flash.
        if (clipboard && clipboard->copiedArtworkSource() == ClipboardData::kSourceCopied) playCopyAnimation();
    }
}

// A held stylus button overrides the selected tool with the clipboard mode, provided the stylus
// supports it and palm rejection is off. Otherwise the tool decides, and a missing model or an
// unknown tool name falls back to panning.
void SketchEditingView::updateCurrentMode() {
    const auto manager = STYStylusManager::instance();
    const STYStylusPtr stylus = manager->activeStylus();
    SketchEditingModePtr mode;
    if (stylus && stylus->isButton1Pressed() && stylus->supportsMagicMods() && !manager->isPalmRejectionOn()) {
        mode = clipboardMode_;
    } else {
        const ModelPtr model = Model::instance();
        const AppDataPtr appData = model ? model->appData() : nullptr;
        const std::string tool = appData ? appData->toolSelected() : std::string();
        // Brushes are recognised by the app data, so their names do not appear in this chain.
        if (appData && appData->isBrushToolSelected()) mode = drawMode_;
        else if (tool == "eraser") mode = eraseMode_;
        else if (tool == "pan") mode = panMode_;
        else if (tool == "move") mode = moveMode_;
        else if (tool == "eyedropper") mode = eyedropperMode_;
        else if (tool == "paintBucket") mode = bucketMode_;
        else if (tool == "copyPaste") mode = clipboardMode_;
        else mode = panMode_;
    }
    // Even when the mode is unchanged, this disables and reconfigures the recognisers, which
    // interrupts a gesture in progress.
    gestures_->setCurrentMode(mode);
}

void SketchEditingView::updateStylusHardwareButton1Pressed() {
    const STYStylusPtr stylus = STYStylusManager::instance()->activeStylus();
    // Runs on press and on release, so letting go restores the tool's mode. For other styluses the
    // button cannot affect the choice, and returning early spares a running gesture.
    if (stylus && stylus->supportsMagicMods()) updateCurrentMode();
}

void SketchEditingView::playCopyAnimation() {
    const ModelPtr model = Model::instance();
    const auto& clipboard = model && model->appData() ? model->appData()->clipboardData() : nullptr;
    // A second copy during a running flash is ignored, so flashes do not stack.
    if (!clipboard || !clipboard->copiedArtwork() || copyAnimationInProgress_) return;
    copyAnimationInProgress_ = true;
    if (const STYStylusPtr stylus = STYStylusManager::instance()->activeStylus()) stylus->playCopySequenceOnLED();
    auto flash = ui::View::make(ui::Screen::mainScreen()->applicationFrame());
    flash->setBackgroundColor(cg::Color::rgb(1, 1, 1, 1));
    addSubview(flash);
    flashView_ = flash;
    std::weak_ptr<SketchEditingView> weak = std::static_pointer_cast<SketchEditingView>(shared_from_this());
    // The animation lives on the flash's own layer: holding the flash from its blocks would keep both for
    // good when the animation never ends (the screen torn down mid-flash).
    const std::weak_ptr<ui::View> weakFlash = flash;
    // The fade starts after 0.1 s and lasts 0.5 s, so the flash is gone about 0.6 s after the
    // copy.
    ui::View::animateWithDuration(
        kCopyFlashDuration, kCopyFlashDelay, ui::ViewAnimationOptionCurveEaseOut,
        [weakFlash] {
            if (auto flash = weakFlash.lock()) flash->setAlpha(0);
        },
        [weak, weakFlash](bool) {
            auto flash = weakFlash.lock();
            if (flash) flash->removeFromSuperview();
            auto view = weak.lock();
            if (!view) return;
            view->copyAnimationInProgress_ = false;
            // Clears the pointer only if it still refers to this flash, or if this flash no longer
            // exists.
            if (!flash || view->flashView_ == flash) view->flashView_.reset();
        });
}

// On a pad the view's own transform is used. Elsewhere the view's angle in the world is undone: a
// view turned by 90 degrees gives a rotation of -90.
cg::AffineTransform SketchEditingView::worldToDrawingViewTransform() const {
    if (kpx::UIDeviceCurrentDeviceIsPad()) return transform();
    return cg::AffineTransform::makeRotation(-angleOfViewInWorld(this));
}

// Moves the transform to centred terms, then takes out the world-to-view part.
cg::AffineTransform SketchEditingView::worldFromViewTransform(const cg::AffineTransform& t) const {
    return cg::concat(centeredFromViewTransform(t), cg::invert(worldToDrawingViewTransform()));
}

// Reverses the steps of worldFromViewTransform: the world-to-view part goes back in first and
// cancels its inverse, and then the centring is undone. Change the two methods together, or a
// stored transform will not survive the round trip.
cg::AffineTransform SketchEditingView::viewFromWorldTransform(const cg::AffineTransform& t) const {
    return viewFromCenteredTransform(cg::concat(t, worldToDrawingViewTransform()));
}
