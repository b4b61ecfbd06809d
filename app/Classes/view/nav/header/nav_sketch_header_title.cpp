// The header's title: edited in place, renamed through the rename command, and the back button, which waits
// for a pending rename before it leaves the page.

#include "app/Classes/control/commands/rename_sketch_command.h"
#include "app/Classes/view/nav/header/nav_sketch_header_view.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "platform/foundation/strings.h"

namespace {

std::string trimSpacesAndTabs(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

bool NavSketchHeaderView::isEditingTitle() const { return !outlets_.sketchTitleEdit->isHidden(); }

void NavSketchHeaderView::didTapEditSketchTitle() {
    // The broadcast goes out while the field is still hidden, so the header's own handler commits nothing.
    NavMainView::hideAllPanelsExcept(nullptr);
    if (auto delegate = navBarDelegate()) delegate->coverScreenWithButton(coverButton_);
    const auto& field = outlets_.sketchTitleEdit;
    field->setHidden(false);
    if (!field->isFirstResponder()) field->becomeFirstResponder();
}

void NavSketchHeaderView::didTapCoverButton() {
    if (isEditingTitle()) outlets_.sketchTitleEdit->resignFirstResponder();
}

void NavSketchHeaderView::didTapBackButton() {
    wantToGoBack_ = true;
    if (!isEditingTitle()) {
        if (auto delegate = navBarDelegate()) delegate->closeSketchView();
        return;
    }
    const auto& field = outlets_.sketchTitleEdit;
    if (field->isFirstResponder()) {
        textFieldShouldReturn(*field);
        return;
    }
    // The field shows without the keys (something else took them): the edit ends here all the same.
    const bool committed = commitSketchEditTitleRenameWithNewName(field->text());
    const bool close = committed && wantToGoBack_;
    wantToGoBack_ = false;
    if (close)
        if (auto delegate = navBarDelegate()) delegate->closeSketchView();
}

bool NavSketchHeaderView::textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                                 const std::string& replacement) {
    const std::size_t length = ns::utf16Length(field.text()) + ns::utf16Length(replacement) - range.length;
    return length <= kMaxTitleLength;
}

bool NavSketchHeaderView::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}

bool NavSketchHeaderView::textFieldShouldEndEditing(ui::TextField& field) {
    // Once the edit has finished (the field is hidden again), the field leaves without another rename.
    if (!isEditingTitle()) return true;
    answeringShouldEnd_ = true;
    const bool ends = commitSketchEditTitleRenameWithNewName(field.text());
    answeringShouldEnd_ = false;
    if (!ends) wantToGoBack_ = false;
    return ends;
}

void NavSketchHeaderView::textFieldDidEndEditing(ui::TextField&) {
    if (wantToGoBack_)
        if (auto delegate = navBarDelegate()) delegate->closeSketchView();
    wantToGoBack_ = false;
}

bool NavSketchHeaderView::commitSketchEditTitleRenameWithNewName(const std::string& text) {
    const std::string name = trimSpacesAndTabs(text);
    if (name.empty()) {
        finishCommitSketchEditTitleRename();
        return true;
    }
    bool duplicate = false;
    // The command shows its own failures; only a duplicate keeps the edit open.
    RenameSketchCommand::performWithNameIsDuplicate(name, &duplicate);
    if (duplicate) {
        outlets_.sketchTitle->setText(name);
        outlets_.sketchTitleEdit->setText(name);
        return false;
    }
    finishCommitSketchEditTitleRename();
    return true;
}

void NavSketchHeaderView::finishCommitSketchEditTitleRename() {
    refreshSketchTitle();
    const auto& field = outlets_.sketchTitleEdit;
    field->setHidden(true);
    coverButton_->removeFromSuperview();
    // While the field is asking whether it may end, it resigns by itself once answered.
    if (!answeringShouldEnd_) field->resignFirstResponder();
}
