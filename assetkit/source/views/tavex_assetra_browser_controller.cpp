/*
 * Assembles a browsing screen and keeps its parts in step. loadView picks an interface builder by
 * name, the builder fills the outlets, and viewDidLoad then makes this controller the delegate of
 * the content view, header and footer. Later calls read the grid's selection and push it into the
 * footer, or put the dimming view and the transfer panel over the screen. Outlets may be null,
 * since a registered interface need not fill them, so the methods that use them test first.
 */
#include "assetkit/source/views/tavex_assetra_browser_controller.h"

#include <cmath>

#include "assetkit/source/core/device_idiom.h"
#include "assetkit/source/core/session.h"
#include "platform/quartz/transition.h"

namespace {

std::map<std::string, TavexAssetraScreenInterface>& screenInterfaces() {
    // A function-local static is built on first use, so screens can register from static
    // initialisers in whatever order those run.
    static std::map<std::string, TavexAssetraScreenInterface> table;
    return table;
}

}  // namespace

void RegisterScreenInterface(const std::string& name, TavexAssetraScreenInterface build) {
    // Registering a name again replaces the earlier builder.
    screenInterfaces()[name] = std::move(build);
}

TavexAssetraBrowserController::TavexAssetraBrowserController(std::string padInterface, std::string phoneInterface)
    : padInterface_(std::move(padInterface)), phoneInterface_(std::move(phoneInterface)) {}

void TavexAssetraBrowserController::BuildStandardScreen(TavexAssetraBrowserController& owner, bool pad) {
    const double width = pad ? 768 : 320, height = pad ? 1004 : 460;
    const double headerHeight = pad ? 54 : 44, footerHeight = pad ? 60 : 50;
    auto root = std::make_shared<TavexAssetraContentView>(cg::Rect(0, 0, width, height));
    root->setBackgroundColor(cg::Color::gray(0.15));
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    auto header = TavexAssetraBrowserHeader::make({0, 0, width, headerHeight});
    header->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    // The grid takes what header and footer leave: 1004 - 54 - 60 = 890 high on the pad, 460 - 44
    // - 50 = 366 on the phone. Its flexible height absorbs later size changes while the two bars
    // keep theirs.
    auto grid = TavexAssetraAsyncGridView::make({0, headerHeight, width, height - headerHeight - footerHeight});
    grid->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    auto footer = TavexAssetraBrowserFooter::make({0, height - footerHeight, width, footerHeight});
    footer->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin);
    // The grid goes in first so that the header and footer lie above it.
    root->addSubview(grid);
    root->addSubview(header);
    root->addSubview(footer);
    owner.setView(root);
    owner.setGridView(grid);
    owner.setHeaderView(header);
    owner.setFooterView(footer);
}

void TavexAssetraBrowserController::loadView() {
    const bool pad = assetra::mui::IsPadIdiom();
    const auto& table = screenInterfaces();
    auto at = table.find(pad ? padInterface_ : phoneInterface_);
    // A name that nobody registered is not an error; the screen gets the standard layout.
    if (at != table.end())
        at->second(*this, pad);
    else
        BuildStandardScreen(*this, pad);
}

void TavexAssetraBrowserController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // shared_from_this needs the controller to be owned by a shared_ptr by now. The views get weak
    // pointers, so they do not keep their controller alive in a cycle.
    auto self = std::static_pointer_cast<TavexAssetraBrowserController>(shared_from_this());
    if (auto content = std::dynamic_pointer_cast<TavexAssetraContentView>(view()))
        content->setDelegate(std::weak_ptr<TavexAssetraContentViewDelegate>(self));
    if (headerView_) headerView_->setHeader_delegate(std::weak_ptr<TavexAssetraBrowserHeaderDelegate>(self));
    if (footerView_) footerView_->setDelegate(std::weak_ptr<TavexAssetraBrowserFooterDelegate>(self));
}

void TavexAssetraBrowserController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    refreshFooter();
}

void TavexAssetraBrowserController::refreshFooter() {
    if (!footerView_) return;
    // Without a grid the selection counts as empty, which disables Add and shows 0.
    const auto n = gridView_ ? static_cast<std::uint32_t>(gridView_->selectedTiles().size()) : 0u;
    footerView_->add_button_setEnabled(n > 0);
    footerView_->updateSelectionCount(n);
}

void TavexAssetraBrowserController::selectionClearedAction() {
    if (!footerView_) return;
    // Add goes off without a look at the selection; the counter still takes its number from the
    // grid.
    footerView_->add_button_setEnabled(false);
    footerView_->updateSelectionCount(gridView_ ? static_cast<std::uint32_t>(gridView_->selectedTiles().size()) : 0u);
}

void TavexAssetraBrowserController::setMultiselect(bool multiselect) {
    multiselect_ = multiselect;
    // Only outlets that are already filled get the setting; the outlet setters do not pass it on
    // to views that arrive later.
    if (gridView_) gridView_->setMultiSelect(multiselect);
    if (footerView_) footerView_->setMultiselect(multiselect);
}

unsigned TavexAssetraBrowserController::supportedInterfaceOrientations() const {
    return assetra::mui::Session::Acquire().SupportedInterfaceOrientations();
}

bool TavexAssetraBrowserController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
    return assetra::mui::Session::Acquire().ShouldAutorotateToInterfaceOrientation(static_cast<int>(o));
}

void TavexAssetraBrowserController::showModalBackground() {
    // The dimming view is made once and reused until hideModalBackground drops it, so repeated
    // calls do not stack several layers of grey.
    if (!modalView_) {
        modalView_ = ui::View::make(view()->bounds());
        modalView_->setBackgroundColor(cg::Color::gray(0.5, 0.5));
        modalView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleWidth |
                                        ui::ViewAutoresizingFlexibleHeight);
    }
    view()->addSubview(modalView_);
}

void TavexAssetraBrowserController::showProgressView(bool uploadMode) {
    // The dimming view has to be added before the panel, or it would cover it.
    showModalBackground();
    // uploadMode counts only when the panel is created. While one is showing, another call keeps
    // its mode and just places it again.
    if (!progressView_) {
        auto self = std::static_pointer_cast<TavexAssetraBrowserController>(shared_from_this());
        progressView_ = TavexAssetraProgressViewOwner::createWithOwnerMode(
            std::weak_ptr<TavexAssetraProgressViewDelegate>(self), uploadMode);
    }
    const auto& panel = progressView_->contentView();
    const cg::Size size = panel->frame().size;
    const cg::Size screen = view()->bounds().size;
    const double footer = footerView_ ? footerView_->frame().size.height : 0;
    // The panel sits directly on top of the footer, with 20 points of air on the pad. A 100 high
    // panel on a 460 high phone screen with a 50 high footer gets y 310; on a 1004 high pad screen
    // with a 60 high footer it gets 824.
    double y = screen.height - size.height - footer;
    if (assetra::mui::IsPadIdiom()) y -= 20;
    panel->setFrame({(screen.width - size.width) * 0.5, y, size.width, size.height});
    view()->addSubview(panel);
}

void TavexAssetraBrowserController::updateProgressInProgressView(float progress) {
    if (progressView_) progressView_->updateProgress(progress);
}

void TavexAssetraBrowserController::hideModalBackground() {
    if (modalView_) modalView_->removeFromSuperview();
    modalView_.reset();
}

void TavexAssetraBrowserController::hideProgressView() {
    hideModalBackground();
    if (progressView_) progressView_->contentView()->removeFromSuperview();
    // Letting the owner go makes the next showProgressView build a new one, with the mode it is
    // given then.
    progressView_.reset();
}

void TavexAssetraBrowserController::transionWithSlidingAnimation(bool fromLeft) {
    if (!gridView_) return;
    auto transition = ca::Transition::make();
    transition->type = ca::kTransitionReveal;
    transition->timingFunction = ca::MediaTimingFunction::easeIn();
    transition->subtype = fromLeft ? ca::kTransitionFromLeft : ca::kTransitionFromRight;
    // The animation is put on the grid's own layer, so the header and footer do not move with it.
    gridView_->layer()->addAnimation(transition, ca::kTransitionReveal);
}

// Gives up the controller's references without taking the views out of their superview. Afterwards
// refreshFooter finds no grid and counts 0; the footer itself stays held.
void TavexAssetraBrowserController::TavexAssetraBrowserControllerRelease() {
    uiCollectionLabel_.reset();
    headerView_.reset();
    gridView_.reset();
}
