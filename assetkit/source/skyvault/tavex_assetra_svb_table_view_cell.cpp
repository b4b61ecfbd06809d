/*
 * Builds a list row from four labels that are also its columns, styles those labels together and
 * draws the line at the row's foot. Rows come from the factory, which fills the label fields that
 * the styling setters then rely on.
 */
#include "assetkit/source/skyvault/tavex_assetra_svb_table_view_cell.h"

#include "platform/graphics/context.h"

// The constructor alone leaves the labels null, and the setters below dereference them, so a cell
// has to be made here.
std::shared_ptr<TavexAssetraSVBTableViewCell> TavexAssetraSVBTableViewCell::initWithSortableListViewReuseIdentifier(
    const std::shared_ptr<TavexAssetraMuiSortableListView>& list, const std::string& reuseIdentifier) {
    auto cell = std::make_shared<TavexAssetraSVBTableViewCell>(list, reuseIdentifier);
    cell->construct();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Pointers to the members let the loop fill the cell's own fields; their order is the order in
    // which the columns are added.
    for (ui::LabelPtr* label : {&cell->name_, &cell->type_, &cell->size_, &cell->creationDateTime_}) {
        *label = std::make_shared<ui::Label>();
        cell->addColumnView(*label);
    }
    return cell;
}

TavexAssetraSVBTableViewCell::TavexAssetraSVBTableViewCell(std::weak_ptr<TavexAssetraMuiSortableListView> list,
                                                           const std::string& reuseIdentifier)
    : TavexAssetraSortableListCell(std::move(list), reuseIdentifier) {}

void TavexAssetraSVBTableViewCell::setCommonBackgroundColor(const cg::Color& color) {
    for (const auto& label : {name_, type_, size_, creationDateTime_}) label->setBackgroundColor(color);
}

void TavexAssetraSVBTableViewCell::setCommonTextColor(const cg::Color& color) {
    for (const auto& label : {name_, type_, size_, creationDateTime_}) label->setTextColor(color);
}

void TavexAssetraSVBTableViewCell::setCommonFont(const cg::Font& font) {
    for (const auto& label : {name_, type_, size_, creationDateTime_}) label->setFont(font);
}

void TavexAssetraSVBTableViewCell::drawRect(const cg::Rect& rect) {
    // The base class draws first, so the separator ends up on top.
    TavexAssetraSortableListCell::drawRect(rect);
    cg::Context* context = currentContext();
    if (!context) return;
    // A stroke of width 1 is centred on its path: with a height of 44 it runs at 43 and covers
    // 42.5 to 43.5.
    const double y = rect.size.height - 1;
    context->setStrokeColor(cg::Color::rgb(0.5, 0.5, 0.5, 1));
    context->setLineWidth(1);
    context->beginPath();
    context->moveToPoint(25, y);
    context->addLineToPoint(rect.size.width - 25, y);
    context->strokePath();
}
