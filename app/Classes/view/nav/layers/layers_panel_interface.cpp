// The layers panel's interface files: the panel with its header and table, and the two kinds of row cell,
// each in the pad's and the phone's layout.
#include <functional>

#include "app/Classes/view/nav/layers/draw_layer_view.h"
#include "app/Classes/view/nav/layers/layers_panel.h"
#include "app/Classes/view/nav/layers/layers_panel_table_header.h"
#include "app/Classes/view/nav/layers/layers_panel_table_view.h"
#include "app/Classes/view/nav/layers/photo_layer_view.h"
#include "app/Classes/view/nav/toolbar/toolbar_parts.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "platform/uikit/image.h"

namespace {

// The sizes, in points, from which the builders derive their frames. In both layouts expanded less
// unit is 60, and the 36-point button strip that starts 8 below unit has to fit in it.
struct Metrics {
    cg::Float width;         // the panel's
    cg::Float headerHeight;  // the table starts below it
    cg::Float unit;          // a collapsed row
    cg::Float expanded;      // the tallest row
    cg::Float fontSize;
};

Metrics metrics(bool pad) { return pad ? Metrics{300, 50, 45, 105, 15} : Metrics{250, 40, 37, 97, 13}; }

// The width of the header, the table and the rows: the panel less its 5-point edge.
cg::Float innerWidth(const Metrics& m) { return m.width - 5; }

template <class Target>
void wire(const ui::ControlPtr& control, const std::shared_ptr<Target>& target, void (Target::*action)(),
          unsigned events = ui::ControlEventTouchUpInside) {
    if (!control) return;
    std::weak_ptr<Target> weak = target;
    // The control holds this action and is itself held by the target through the view tree, so a
    // strong pointer here would close a cycle and neither would be freed.
    control->addAction(
        [weak, action](ui::Control&) {
            // The lock keeps the target alive for the whole call; once the target is gone the
            // event does nothing.
            if (auto t = weak.lock()) (t.get()->*action)();
        },
        events);
}

ui::ViewPtr clearView(const cg::Rect& frame) {
    auto view = ui::View::make(frame);
    view->setBackgroundColor(cg::Color::clear());
    return view;
}

std::shared_ptr<ui::Label> label(const cg::Rect& frame, const Metrics& m) {
    auto text = std::make_shared<ui::Label>(frame);
    text->setFont(cg::Font::systemFont(m.fontSize));
    text->setTextColor(cg::Color::gray(0.2));
    text->setBackgroundColor(cg::Color::clear());
    return text;
}

// A row button with a stretchable frame and a title (Cancel, Delete, Confirm).
ui::ButtonPtr textButton(const cg::Rect& frame, const char* background, const cg::Color& titleColor) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setBackgroundImage(ui::Image::imageNamed(background), ui::ControlStateNormal);
    button->setTitleColor(titleColor, ui::ControlStateNormal);
    button->setTitleColor(cg::Color::gray(0.6), ui::ControlStateDisabled);
    return button;
}

ui::ButtonPtr visibilityButton(const cg::Rect& frame) {
    auto button = toolbar_parts::makeButton(frame, "layers_visible_off.png", "", "");
    // A fresh button shows the off picture, so the cell has to set the selected state for a
    // visible layer.
    button->setImage(ui::Image::imageNamed("layers_visible_on.png"), ui::ControlStateSelected);
    return button;
}

// The groove behind an opacity slider, whose own tracks are empty.
ui::ViewPtr sliderGroove(const cg::Rect& sliderFrame) {
    // Set 4 points in from each end and centred on the slider's height: a 247 by 34 slider gets a
    // groove at x 4, y 16, 239 wide. Callers add it before the slider so that it lies behind.
    auto groove = ui::View::make({sliderFrame.minX() + 4, sliderFrame.midY() - 1, sliderFrame.size.width - 8, 2});
    groove->setBackgroundColor(cg::Color::gray(0.7));
    groove->setUserInteractionEnabled(false);
    return groove;
}

std::shared_ptr<KPXSlider> opacitySlider(const cg::Rect& frame) {
    auto slider = std::make_shared<KPXSlider>(frame);
    slider->setMinimumValue(0);
    slider->setMaximumValue(1);
    return slider;
}

// The checker board behind a thumbnail, so that transparent parts read as such.
ui::ViewPtr checkerView(const cg::Rect& frame) {
    auto view = std::make_shared<ui::ImageView>(frame);
    view->setImage(ui::Image::imageNamed("layers_checker.png"));
    return view;
}

// Both kinds of cell use this frame, so thumbnails line up down the table. The pad gives 58.5 by
// 37 at (40, 4), the phone 48.1 by 29; the 40 clears the 37-point visibility button on the left.
cg::Rect checkerFrame(const Metrics& m) { return {40, 4, m.unit * 1.3, m.unit - 8}; }

std::shared_ptr<LayersPanel> buildPanel(bool pad) {
    const Metrics m = metrics(pad);
    const cg::Float w = innerWidth(m);
    auto panel = std::make_shared<LayersPanel>(cg::Rect{0, 0, m.width, m.headerHeight});
    panel->setBackgroundColor(cg::Color::clear());
    panel->setClipsToBounds(true);
    // The container is 5 points wider than the header and the table, so its darker grey shows as
    // an edge down the right side, or down the left once setUIBorderLeft has moved the two.
    auto container = ui::View::make({0, 0, m.width, m.headerHeight});
    container->setBackgroundColor(cg::Color::gray(0.55));
    panel->addSubview(container);

    auto header = std::make_shared<LayersPanelTableHeader>(cg::Rect{0, 0, w, m.headerHeight});
    header->setBackgroundColor(cg::Color::gray(0.93));
    // A button's index ties together its name, its outlet and its action, so a change of order
    // here must be carried through the lines below.
    const char* names[] = {"add", "duplicate", "delete", "merge", "ops"};
    ui::ButtonPtr buttons[5];
    const cg::Float slot = w / 5;
    for (int b = 0; b < 5; ++b) {
        const std::string base = std::string("layers_header_") + names[b];
        buttons[b] = toolbar_parts::makeButton({slot * b, 0, slot, m.headerHeight}, base + ".png",
                                               base + "_highlighted.png", base + "_disabled.png");
        header->addSubview(buttons[b]);
    }
    header->setOutlets({panel, buttons[0], buttons[1], buttons[2], buttons[3], buttons[4]});
    wire(buttons[0], header, &LayersPanelTableHeader::touchUpInAddButton);
    wire(buttons[1], header, &LayersPanelTableHeader::touchUpInDuplicateButton);
    wire(buttons[2], header, &LayersPanelTableHeader::touchUpInDeleteButton);
    wire(buttons[3], header, &LayersPanelTableHeader::touchUpInMergeButton);
    wire(buttons[4], header, &LayersPanelTableHeader::touchUpInFlipButton);
    container->addSubview(header);

    auto table = std::make_shared<LayersPanelTableView>(cg::Rect{0, m.headerHeight, w, 0});
    table->setBackgroundColor(LayersPanel::inactiveLayerBackgroundColor());
    container->addSubview(table);

    // The panel keeps only weak pointers to these three; the view tree built above owns them, so
    // they must be subviews before this function returns. The outlets go in before anything wakes,
    // and the panel wakes last, when its header and table are ready.
    panel->setOutlets({header, table, container});
    table->awakeFromNib();
    header->awakeFromNib();
    panel->awakeFromNib();
    return panel;
}

std::shared_ptr<DrawLayerView> buildDrawLayerCell(bool pad) {
    const Metrics m = metrics(pad);
    const cg::Float w = innerWidth(m);
    auto cell = std::make_shared<DrawLayerView>(cg::Rect{0, 0, w, m.expanded});
    // The table shows the grip only while the row may move.
    cell->setShowsReorderControl(true);
    const cg::Rect checker = checkerFrame(m);
    const cg::Float textX = checker.maxX() + 8;
    const cg::Float optionsWidth = w - 40 - ui::TableViewCellReorderControl::kWidth;

    // Wider than the row by the 37 points of the visibility button, so that it still spans the row
    // when moved left by that much. Its contents are placed against w, not against this width.
    auto main = clearView({0, 0, w + 37, m.expanded});
    auto visible = visibilityButton({0, 0, 37, m.unit});
    auto checkerBoard = checkerView(checker);
    auto title = label({textX, 0, w - textX - ui::TableViewCellReorderControl::kWidth, 20}, m);
    auto options = clearView({40, m.unit + 4, optionsWidth, m.expanded - m.unit - 8});
    auto slider = opacitySlider({0, 0, optionsWidth, pad ? 34.0 : 26.0});
    options->addSubview(sliderGroove(slider->frame()));
    options->addSubview(slider);
    const cg::Float rowButtonsWidth = w - 40 - 8;
    // The delete and the merge buttons share this frame, which also lies over options: on the pad
    // y 53 to 89 against 49 to 101. Nothing is hidden here, so the cell has to show at most one of
    // the three groups at a time.
    const cg::Rect buttonsFrame{40, m.unit + 8, rowButtonsWidth, 36};
    const cg::Float half = (rowButtonsWidth - 8) / 2;
    auto deleteItems = clearView(buttonsFrame);
    auto cancel = textButton({0, 0, half, 34}, "layers_row_button.png", cg::Color::gray(0.2));
    auto remove = textButton({half + 8, 0, half, 34}, "layers_row_button_delete.png", cg::Color::gray(1));
    deleteItems->addSubview(cancel);
    deleteItems->addSubview(remove);
    auto mergeItems = clearView(buttonsFrame);
    auto cancelMerge = textButton({0, 0, half, 34}, "layers_row_button.png", cg::Color::gray(0.2));
    auto confirm = textButton({half + 8, 0, half, 34}, "layers_row_button_confirm.png", cg::Color::gray(1));
    mergeItems->addSubview(cancelMerge);
    mergeItems->addSubview(confirm);
    // Later parts lie on top of earlier ones. The casts are needed because a braced list in a
    // range-for takes one element type, and the buttons and labels have their own pointer types.
    for (const ui::ViewPtr& part : {ui::ViewPtr(visible), checkerBoard, ui::ViewPtr(title), options, deleteItems, mergeItems})
        main->addSubview(part);
    cell->contentView()->addSubview(main);

    // Matched by position, and several neighbours have the same type: swapping cancel and remove
    // would still compile and would only show when the row is used.
    cell->setOutlets({main, visible, checkerBoard, title, options, slider, deleteItems, cancel, remove, mergeItems,
                      cancelMerge, confirm});
    wire(visible, cell, &DrawLayerView::touchUpInHideShowButton);
    wire(slider, cell, &DrawLayerView::valueChangedInOpacitySlider, ui::ControlEventValueChanged);
    wire(cancel, cell, &DrawLayerView::buttonCancelClick);
    wire(remove, cell, &DrawLayerView::buttonDeleteClick);
    wire(cancelMerge, cell, &DrawLayerView::buttonCancelMergeClick);
    wire(confirm, cell, &DrawLayerView::buttonMergeClick);
    cell->awakeFromNib();
    return cell;
}

std::shared_ptr<PhotoLayerView> buildPhotoLayerCell(bool pad) {
    const Metrics m = metrics(pad);
    const cg::Float w = innerWidth(m);
    const cg::Float margin = pad ? 20 : 15;
    auto cell = std::make_shared<PhotoLayerView>(cg::Rect{0, 0, w, m.expanded});
    const cg::Rect checker = checkerFrame(m);
    const cg::Float textX = checker.maxX() + 8;

    // Without a picture: an invitation to choose one.
    auto empty = clearView({0, 0, w + 37, m.unit});
    auto visibleEmpty = toolbar_parts::makeButton({margin, (m.unit - 30) / 2, 30, 30}, "layers_photo.png", "", "");
    // With interaction off the button is only a picture, and a touch on it falls through to the
    // row.
    visibleEmpty->setUserInteractionEnabled(false);
    auto select = label({margin + 38, 0, w - margin - 38, m.unit}, m);
    empty->addSubview(visibleEmpty);
    empty->addSubview(select);

    // With one: thumbnail, visibility, opacity and the camera to choose another.
    auto set = clearView({0, 0, w, m.expanded});
    auto visibleSet = visibilityButton({0, 0, 37, m.unit});
    auto checkerBoard = checkerView(checker);
    auto photoLabel = label({textX, pad ? 10.0 : 6.0, w - textX - 50, 20}, m);
    // Keeps 8 points free at the right and no room for a grip, unlike a drawing layer's row: this
    // builder does not turn on the reorder control.
    const cg::Float optionsWidth = w - 40 - 8;
    auto options = clearView({40, m.unit + 4, optionsWidth, m.expanded - m.unit - 8});
    auto slider = opacitySlider({0, 0, optionsWidth, pad ? 34.0 : 26.0});
    options->addSubview(sliderGroove(slider->frame()));
    options->addSubview(slider);
    auto camera = toolbar_parts::makeButton({w - 46, (m.unit - 34) / 2, 40, 34}, "layers_camera.png", "", "");
    camera->setBackgroundImage(ui::Image::imageNamed("layers_row_button.png"), ui::ControlStateNormal);
    for (const ui::ViewPtr& part : {ui::ViewPtr(visibleSet), checkerBoard, ui::ViewPtr(photoLabel), options, ui::ViewPtr(camera)})
        set->addSubview(part);

    const cg::Float rowButtonsWidth = w - 40 - 8;
    const cg::Float half = (rowButtonsWidth - 8) / 2;
    auto deleteItems = clearView({40, m.unit + 8, rowButtonsWidth, 36});
    auto cancel = textButton({0, 0, half, 34}, "layers_row_button.png", cg::Color::gray(0.2));
    auto remove = textButton({half + 8, 0, half, 34}, "layers_row_button_delete.png", cg::Color::gray(1));
    deleteItems->addSubview(cancel);
    deleteItems->addSubview(remove);

    // The views with and without a picture start from the same corner, so the cell has to choose
    // between them. The delete buttons lie over the options of set but are its sibling, so hiding
    // set does not hide them.
    for (const ui::ViewPtr& part : {empty, set, deleteItems}) cell->contentView()->addSubview(part);
    // Matched by position again, but here remove comes before cancel, the reverse of the drawing
    // layer's outlets.
    cell->setOutlets({empty, visibleEmpty, set, visibleSet, checkerBoard, options, slider, deleteItems, camera, remove,
                      cancel, select, photoLabel});
    wire(visibleSet, cell, &PhotoLayerView::buttonVisibleClick);
    wire(slider, cell, &PhotoLayerView::valueChangedInOpacitySlider, ui::ControlEventValueChanged);
    wire(camera, cell, &PhotoLayerView::buttonCameraClick);
    wire(remove, cell, &PhotoLayerView::buttonDeleteClick);
    wire(cancel, cell, &PhotoLayerView::buttonCancelClick);
    cell->awakeFromNib();
    return cell;
}

// The pad's layout takes the plain name and the phone's the same name with a suffix, as in
// LayersPanel and LayersPanel~iphone. Each stored function holds its own copy of build, so it
// outlives this call.
void registerBoth(const std::string& name, std::function<ui::ViewPtr(bool pad)> build) {
    kpx::UIViewRegisterNib(name, [build] { return build(true); });
    kpx::UIViewRegisterNib(name + "~iphone", [build] { return build(false); });
}

}  // namespace

// Has to run before a panel or a row cell is loaded by name. Each call of a registered function
// builds a new view with its own controls.
void LayersPanel::registerInterfaceFiles() {
    registerBoth(kInterfaceFile, [](bool pad) { return std::static_pointer_cast<ui::View>(buildPanel(pad)); });
    registerBoth(DrawLayerView::kInterfaceFile,
                 [](bool pad) { return std::static_pointer_cast<ui::View>(buildDrawLayerCell(pad)); });
    registerBoth(PhotoLayerView::kInterfaceFile,
                 [](bool pad) { return std::static_pointer_cast<ui::View>(buildPhotoLayerCell(pad)); });
}
