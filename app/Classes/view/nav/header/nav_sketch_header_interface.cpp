// The header's interface files, built in code: the pad's and the phone's. The bar runs across the top with
// the back button at the left, the title in the middle and the share, full-screen and stylus buttons at
// the right; the full-screen strip lies over it; below it the header keeps room (passing touches through)
// for the panels that drop from the bar.

#include "app/Classes/view/nav/header/nav_sketch_header_view.h"
#include "app/Classes/view/nav/toolbar/toolbar_parts.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "platform/uikit/image.h"

namespace {

// Builds the header's view tree from a set of measurements, so the pad and the phone share one
// routine and differ just in the Layout they pass. registerInterfaceFiles gives the nib registry
// one builder per device, and a builder's call runs build, which makes a new header. Inside build
// the controls gather in an Outlets value, join their containers, are wired to the header's
// methods and then move into the view before awakeFromNib runs. Frames are worked out for the
// design width; the autoresizing masks adapt them when the header is resized.
struct Layout {
    cg::Size header;
    // Bar height. The buttons and the title fill it, so their frames start at y 0.
    double bar;
    double button;  // width of the bar's right-hand buttons and the back button
    double titleX, titleFont;
    double editWidth;
    bool editCentred;  // else the field starts where the title does
    double stripButton;
};

// A flexible left margin keeps a view at its distance from the right edge when the parent's width
// changes.
constexpr unsigned kLeft = ui::ViewAutoresizingFlexibleLeftMargin;
constexpr unsigned kWidth = ui::ViewAutoresizingFlexibleWidth;

const cg::Color kBarColor = cg::Color::rgb(0.16, 0.18, 0.20, 0.96);

std::shared_ptr<ui::Label> makeLabel(const cg::Rect& frame, const cg::Font& font, cg::TextAlignment alignment) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(font);
    label->setTextColor(cg::Color::gray(1));
    label->setTextAlignment(alignment);
    label->setBackgroundColor(cg::Color::clear());
    // Labels take no touches; taps on the title belong to editTitleButton, which has the same
    // frame.
    label->setUserInteractionEnabled(false);
    return label;
}

// Image names come from the stem: btn_header_back gives btn_header_back_normal.png and
// btn_header_back_highlighted.png. The disabled image is named only on request, as for undo and
// redo. A mask of 0 keeps the button's size and its place at the left.
ui::ButtonPtr makeHeaderButton(const cg::Rect& frame, const std::string& stem, bool disabledImage, unsigned mask) {
    auto button = toolbar_parts::makeButton(frame, stem + "_normal.png", stem + "_highlighted.png",
                                            disabledImage ? stem + "_disabled.png" : "");
    button->setAutoresizingMask(mask);
    return button;
}

std::shared_ptr<NavSketchHeaderView> build(const Layout& l) {
    const double w = l.header.width, b = l.button;
    auto view = std::make_shared<NavSketchHeaderView>(cg::Rect{0, 0, w, l.header.height});
    view->setBackgroundColor(cg::Color::clear());
    NavSketchHeaderView::Outlets o;

    o.headerToolbar = ui::View::make({0, 0, w, l.bar});
    o.headerToolbar->setBackgroundColor(kBarColor);
    o.headerToolbar->setAutoresizingMask(kWidth);

    o.backButton = makeHeaderButton({6, 0, b, l.bar}, "btn_header_back", false, 0);
    // The three buttons are measured from the right edge with 2-point gaps. At width 1024 and
    // button width 52 they start at 862, 916 and 970, and the last ends at 1022, so a change to
    // one offset has to be carried through the others.
    const cg::Rect share{w - 3 * b - 6, 0, b, l.bar};
    const cg::Rect fullScreen{w - 2 * b - 4, 0, b, l.bar};
    const cg::Rect stylus{w - b - 2, 0, b, l.bar};
    o.shareButton = makeHeaderButton(share, "btn_header_share", false, kLeft);
    o.shareButton->setImage(ui::Image::imageNamed("btn_header_share_selected.png"), ui::ControlStateSelected);
    o.fullScreenButton = makeHeaderButton(fullScreen, "btn_header_fullscreen", false, kLeft);

    // The title gets the room between titleX and the share button, less 10 points: 862 - 10 - 70 =
    // 782 on the pad, 182 - 10 - 61 = 111 on the phone.
    const cg::Rect title{l.titleX, 0, share.minX() - 10 - l.titleX, l.bar};
    o.sketchTitle = makeLabel(title, cg::Font::boldSystemFont(l.titleFont), cg::TextAlignment::Center);
    o.sketchTitle->setLineBreakMode(cg::LineBreakMode::TruncateTail);
    o.sketchTitle->setAutoresizingMask(kWidth);
    o.editTitleButton = std::make_shared<ui::Button>(title);
    o.editTitleButton->setAutoresizingMask(kWidth);
    // On the pad the field is centred on the title, at 70 + (782 - 420) / 2 = 251. On the phone
    // its 160 points are wider than the title's 111, and centring would start it at 36.5, over the
    // back button that ends at 50.
    o.sketchTitleEdit = std::make_shared<ui::TextField>(
        cg::Rect{l.editCentred ? l.titleX + (title.width() - l.editWidth) / 2 : l.titleX, (l.bar - 30) / 2, l.editWidth, 30});
    // Both margins flex and the width does not, so the field stays editWidth wide while the title
    // under it stretches.
    o.sketchTitleEdit->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin);
    o.sketchTitleEdit->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    o.sketchTitleEdit->setBackgroundColor(cg::Color::gray(1));
    o.sketchTitleEdit->setFont(cg::Font::systemFont(l.titleFont));
    o.sketchTitleEdit->setTextAlignment(cg::TextAlignment::Center);
    o.sketchTitleEdit->setHidden(true);

    o.stylusButton = std::make_shared<NavStylusButton>(stylus);
    o.stylusButton->setAdjustsImageWhenHighlighted(false);
    o.stylusButton->setAutoresizingMask(kLeft);
    o.connectedView = std::make_shared<ui::ImageView>(stylus);
    o.connectedView->setImage(ui::Image::imageNamed("ic_stylus_connecting.png"));
    // The indicator covers the stylus button exactly, so it has to let touches through for the
    // button to be tapped.
    o.connectedView->setUserInteractionEnabled(false);
    o.connectedView->setAutoresizingMask(kLeft);
    o.connectedView->setHidden(true);

    // The full-screen strip: undo and redo at the left, restore at the right, nothing in between.
    o.fullScreenButtonContainer = ui::View::make({0, 0, w, l.bar});
    o.fullScreenButtonContainer->setAutoresizingMask(kWidth);
    o.fullScreenButtonContainer->setBackgroundColor(cg::Color::clear());
    // The strip is added last and spans the whole bar, so it starts hidden to leave the bar in
    // view.
    o.fullScreenButtonContainer->setHidden(true);
    const double sb = l.stripButton;
    o.fullScreenUndoButton = makeHeaderButton({2, 0, sb, l.bar}, "btn_fullscreen_undo", true, 0);
    o.fullScreenRedoButton = makeHeaderButton({sb + 4, 0, sb, l.bar}, "btn_fullscreen_redo", true, 0);
    o.restoreButton = makeHeaderButton({w - sb - 2, 0, sb, l.bar}, "btn_fullscreen_restore", false, kLeft);
    for (const ui::ViewPtr& part : {ui::ViewPtr(o.fullScreenUndoButton), ui::ViewPtr(o.fullScreenRedoButton),
                                    ui::ViewPtr(o.restoreButton)})
        o.fullScreenButtonContainer->addSubview(part);

    // The diagnostic pressure readouts under the bar's right end.
    o.pressureIndicatorsView = ui::View::make({w - 310, l.bar + 4, 300, 92});
    // Starting 310 points from the right edge and 300 wide, the panel keeps a 10-point margin
    // there; on the phone's 320 points it also starts at x 10.
    o.pressureIndicatorsView->setAutoresizingMask(kLeft);
    o.pressureIndicatorsView->setBackgroundColor(kBarColor);
    o.pressureIndicatorsView->setHidden(true);
    o.currentPressureIndicator = std::make_shared<ui::ProgressView>(ui::ProgressViewStyle::Bar);
    o.currentPressureIndicator->setFrame({10, 8, 280, 9});
    o.currentPressureLabel = makeLabel({10, 20, 280, 18}, cg::Font::systemFont(13), cg::TextAlignment::Left);
    // Two columns of 135 with a 10-point gap end at 290, level with the 280-point pressure bar
    // above, which starts at 10.
    o.idlePressureSlider = std::make_shared<ui::Slider>(cg::Rect{10, 42, 135, 23});
    o.maxPressureSlider = std::make_shared<ui::Slider>(cg::Rect{155, 42, 135, 23});
    o.idlePressureLabel = makeLabel({10, 68, 135, 18}, cg::Font::systemFont(13), cg::TextAlignment::Left);
    o.maxPressureLabel = makeLabel({155, 68, 135, 18}, cg::Font::systemFont(13), cg::TextAlignment::Left);
    for (const ui::ViewPtr& part :
         {ui::ViewPtr(o.currentPressureIndicator), ui::ViewPtr(o.currentPressureLabel), ui::ViewPtr(o.idlePressureSlider),
          ui::ViewPtr(o.maxPressureSlider), ui::ViewPtr(o.idlePressureLabel), ui::ViewPtr(o.maxPressureLabel)})
        o.pressureIndicatorsView->addSubview(part);

    // Later subviews lie on top: the edit button over the title, the text field over both, and the
    // connecting indicator over the stylus button.
    for (const ui::ViewPtr& part : {ui::ViewPtr(o.backButton), ui::ViewPtr(o.sketchTitle), ui::ViewPtr(o.editTitleButton),
                                    ui::ViewPtr(o.sketchTitleEdit), ui::ViewPtr(o.shareButton),
                                    ui::ViewPtr(o.fullScreenButton), ui::ViewPtr(o.stylusButton),
                                    ui::ViewPtr(o.connectedView)})
        o.headerToolbar->addSubview(part);
    view->addSubview(o.pressureIndicatorsView);
    view->addSubview(o.headerToolbar);
    view->addSubview(o.fullScreenButtonContainer);

    // The wiring the file would make.
    std::weak_ptr<NavSketchHeaderView> weak = view;
    // The header owns these controls and the controls own their actions, so an action holds the
    // header weakly; a strong pointer would make a cycle and keep the header alive for good.
    auto wire = [weak](const std::shared_ptr<ui::Control>& control, void (NavSketchHeaderView::*action)(),
                       unsigned events = ui::ControlEventTouchUpInside) {
        control->addAction(
            [weak, action](ui::Control&) {
                if (auto header = weak.lock()) (header.get()->*action)();
            },
            events);
    };
    wire(o.backButton, &NavSketchHeaderView::didTapBackButton);
    wire(o.editTitleButton, &NavSketchHeaderView::didTapEditSketchTitle);
    wire(o.fullScreenButton, &NavSketchHeaderView::didTapFullScreenButton);
    wire(o.restoreButton, &NavSketchHeaderView::didTapRestoreButton);
    wire(o.fullScreenUndoButton, &NavSketchHeaderView::didTapFullScreenUndoButton);
    wire(o.fullScreenRedoButton, &NavSketchHeaderView::didTapFullScreenRedoButton);
    wire(o.shareButton, &NavSketchHeaderView::didTapShareButton);
    wire(o.stylusButton, &NavSketchHeaderView::didTapStylusButton);
    wire(o.idlePressureSlider, &NavSketchHeaderView::didChangeIdleSliderValue, ui::ControlEventValueChanged);
    wire(o.maxPressureSlider, &NavSketchHeaderView::didChangeMaxSliderValue, ui::ControlEventValueChanged);

    // The outlets are moved out of o here, so wiring and adding subviews must be finished before
    // this line. awakeFromNib comes last, when the tree is complete.
    view->setOutlets(std::move(o));
    view->awakeFromNib();
    return view;
}

}  // namespace

// The two names differ in their device suffix. The sizes given are starting sizes; 400 and 300 are
// far taller than the 44-point bar to leave room for the panels below it.
void NavSketchHeaderView::registerInterfaceFiles() {
    kpx::UIViewRegisterNib(std::string(kInterfaceFile) + "~ipad",
                           [] { return build({{1024, 400}, 44, 52, 70, 18, 420, true, 60}); });
    kpx::UIViewRegisterNib(std::string(kInterfaceFile) + "~iphone",
                           [] { return build({{320, 300}, 44, 44, 61, 16, 160, false, 54}); });
}
