/*
 * Builds and runs a panel that settles a clash between an upload's name and names already in use.
 * Creation builds the controls first, then stores the inputs, fills in the texts, lays out the
 * parts from the measured description and works out the opening button state. From then on each
 * edit is filtered by character and rechecked against the folder's members and the save's taken
 * names, which sets replace_, asset_ and the button's label and enabled state. The confirm button
 * writes the name into the specification and uses replace_ to choose the delegate call; cancelling
 * leaves the specification alone.
 */
#include "assetkit/source/skyvault/tavex_assetra_resolve_upload_view_owner.h"

#include <algorithm>

#include "assetkit/source/core/device_idiom.h"
#include "assetkit/source/core/localize.h"
#include "assetkit/source/core/session.h"
#include "platform/foundation/strings.h"

namespace {

// A translation has to keep the "%@", because that is the spot where WithNameInPlace puts the
// name.
constexpr const char* kDescription =
    "$$$/AssetraMui/DuplicateError/String=The name %@ is already taken.  Please choose a different name in order "
    "to copy.";
constexpr const char* kTitle = "$$$/AssetraMui/DuplicateError/Title/DuplicateFilename=Duplicate File Name";
constexpr const char* kCancel = "$$$/AssetraMui/Button/Title/Cancel=Cancel";
constexpr const char* kReplace = "$$$/AssetraMui/Button/Title/Replace=Replace";
constexpr const char* kRename = "$$$/AssetraMui/Button/Title/Rename=Rename";

// Characters a cloud asset's name may not hold.
bool RefusedInName(char32_t c) {
    // Control characters are refused along with the punctuation below, so a pasted tab (9) or line
    // break (10) is turned away too.
    if (c < 32 || c == 127) return true;
    switch (c) {
        case U'"': case U'*': case U'/': case U':': case U'<': case U'>': case U'?': case U'\\': return true;
        default: return false;
    }
}

// The name goes in as text, never as a format: a "%" in it stays a "%".
std::string WithNameInPlace(std::string text, const std::string& name) {
    // Only the first marker is replaced and the inserted name is not scanned again, so a name such
    // as "50%@.png" comes out intact. A text without a marker is returned unchanged.
    const auto at = text.find("%@");
    if (at != std::string::npos) text.replace(at, 2, name);
    return text;
}

// False for an empty text as well as for one of spaces and line breaks only. The test runs on
// whole code points, so a multi-byte character is never judged by its separate bytes.
bool HoldsVisibleCharacter(const std::string& text) {
    const std::u32string characters = ns::toUtf32(text);
    return std::any_of(characters.begin(), characters.end(), [](char32_t c) { return !ns::isWhitespaceOrNewline(c); });
}

ui::ButtonPtr MakePanelButton(const cg::Rect& frame, const cg::Color& fill) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setTitleColor(cg::Color::gray(1), ui::ControlStateNormal);
    // The same white at 35 percent opacity makes the title look dimmed while the button is
    // disabled.
    button->setTitleColor(cg::Color::gray(1, 0.35), ui::ControlStateDisabled);
    button->setBackgroundColor(fill);
    button->layer()->setCornerRadius(5);
    return button;
}

}  // namespace

std::shared_ptr<TavexAssetraResolveUploadViewOwner> TavexAssetraResolveUploadViewOwner::createWithOwnerSpecificationList(
    std::weak_ptr<TavexAssetraResolveUploadViewDelegate> delegate, TavexAssetraUploadAssetSpecificationPtr spec,
    std::vector<TavexAssetraSVBItemIdentifierPtr> collection_items, std::vector<std::string> taken_names) {
    auto owner = std::make_shared<TavexAssetraResolveUploadViewOwner>();
    // Must come first: the steps below write into the labels, the field and the buttons that this
    // creates.
    owner->loadInterface();
    owner->delegate_ = std::move(delegate);
    owner->spec_ = std::move(spec);
    owner->collection_items_ = std::move(collection_items);
    owner->taken_names_ = std::move(taken_names);
    // Needs spec_ to be set already, since the description quotes its name, and must precede the
    // layout, which starts from the description's measured height.
    owner->prepareStrings();
    owner->layoutBelowDescription();
    owner->filename_text_view_->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(owner));
    const std::string name = owner->spec_ ? owner->spec_->getName() : std::string();
    owner->filename_text_view_->setText(name);
    // Works out the opening state the way an edit would, so the button is right before the user
    // types. The label call has to follow, because it reads replace_.
    owner->replace_ = owner->isNameConflict(name);
    owner->rename_button_->setEnabled(!owner->isTakenBySave(name));
    owner->setRenameButtonLabel();
    return owner;
}

// The panel's interface: a dark sheet with the title, the description, the name field, and Cancel beside
// Rename (or Replace).
void TavexAssetraResolveUploadViewOwner::loadInterface() {
    const bool pad = assetra::mui::IsPadIdiom();
    const double width = pad ? 440 : 300, margin = pad ? 16 : 12;
    contentView_ = ui::View::make({0, 0, width, 200});
    contentView_->setBackgroundColor(cg::Color::gray(0.12, 0.96));
    contentView_->layer()->setCornerRadius(8);
    // Flexible left, right and top margins leave the size and the bottom margin fixed, so the
    // panel keeps its distance from the bottom edge when its parent is resized.
    contentView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                                      ui::ViewAutoresizingFlexibleTopMargin);

    title_label_ = std::make_shared<ui::Label>(cg::Rect(margin, 12, width - 2 * margin, 24));
    title_label_->setFont(cg::Font::boldSystemFont(pad ? 17 : 15));
    title_label_->setTextColor(cg::Color::gray(1));
    title_label_->setBackgroundColor(cg::Color::clear());
    title_label_->setTextAlignment(cg::TextAlignment::Center);
    contentView_->addSubview(title_label_);

    description_label_ = std::make_shared<ui::Label>(cg::Rect(margin, 44, width - 2 * margin, 20));
    description_label_->setFont(cg::Font::systemFont(pad ? 14 : 13));
    description_label_->setTextColor(cg::Color::gray(0.85));
    description_label_->setBackgroundColor(cg::Color::clear());
    description_label_->setTextAlignment(cg::TextAlignment::Center);
    // Zero lifts the line limit, so a long name wraps onto further lines and is not cut off;
    // prepareStrings then measures the height this takes.
    description_label_->setNumberOfLines(0);
    description_label_->setLineBreakMode(cg::LineBreakMode::WordWrap);
    contentView_->addSubview(description_label_);

    filename_text_view_ = std::make_shared<ui::TextField>(cg::Rect(margin, 80, width - 2 * margin, 32));
    filename_text_view_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    filename_text_view_->setBackgroundColor(cg::Color::gray(1));
    filename_text_view_->setTextColor(cg::Color::gray(0));
    filename_text_view_->setFont(cg::Font::systemFont(pad ? 16 : 15));
    contentView_->addSubview(filename_text_view_);

    // Three margins frame two equal buttons. On a pad (440 - 48) / 2 gives 196, so the second
    // button starts at 32 + 196 = 228 and ends at 424, one margin short of the edge.
    const double buttonWidth = (width - 3 * margin) / 2;
    cancel_button_ = MakePanelButton({margin, 128, buttonWidth, 36}, cg::Color::gray(0.3));
    rename_button_ = MakePanelButton({2 * margin + buttonWidth, 128, buttonWidth, 36},
                                     cg::Color::rgb(0.16, 0.45, 0.85, 1));
    contentView_->addSubview(cancel_button_);
    contentView_->addSubview(rename_button_);

    // The selector strings here and in the addTarget calls below must match exactly.
    // weak_from_this needs an owner already held by a shared_ptr, so this method cannot run from
    // the constructor; the weak pointer also avoids a cycle with the controls the owner holds.
    registerSelector("cancel_button_clicked:", [this](const ns::Variant& s) { cancel_button_clicked(s.object()); });
    registerSelector("rename_button_clicked:", [this](const ns::Variant& s) { rename_button_clicked(s.object()); });
    registerSelector("textFieldTextChanged:", [this](const ns::Variant& s) { textFieldTextChanged(s.object()); });
    cancel_button_->addTarget(weak_from_this(), "cancel_button_clicked:", ui::ControlEventTouchUpInside);
    rename_button_->addTarget(weak_from_this(), "rename_button_clicked:", ui::ControlEventTouchUpInside);
    filename_text_view_->addTarget(weak_from_this(), "textFieldTextChanged:", ui::ControlEventEditingChanged);
}

// Replaces the provisional vertical positions given in loadInterface. With a description 20 high
// on a pad, it ends at 64, the field runs from 76 to 108, the buttons from 124 to 160, and the
// panel becomes 176 high.
void TavexAssetraResolveUploadViewOwner::layoutBelowDescription() {
    // The title's left edge is the margin loadInterface chose for the device, so the choice is not
    // repeated here.
    const double margin = title_label_->frame().minX();
    double y = description_label_->frame().maxY() + 12;
    cg::Rect field = filename_text_view_->frame();
    field.origin.y = y;
    filename_text_view_->setFrame(field);
    y = field.maxY() + 16;
    for (const auto& button : {cancel_button_, rename_button_}) {
        cg::Rect frame = button->frame();
        frame.origin.y = y;
        button->setFrame(frame);
    }
    cg::Rect panel = contentView_->frame();
    panel.size.height = y + cancel_button_->frame().size.height + margin;
    contentView_->setFrame(panel);
}

void TavexAssetraResolveUploadViewOwner::prepareStrings() {
    const auto& localization = assetra::mui::Session::Acquire().GetLocalization();
    const std::string name = spec_ ? spec_->getName() : std::string();
    description_label_->setText(WithNameInPlace(localization.TranslateZString(kDescription), name));
    cg::Rect frame = description_label_->frame();
    // The width stays fixed and the height limit is practically unbounded, so the answer is the
    // height the wrapped text needs.
    frame.size.height = description_label_->sizeThatFits({frame.size.width, 1e6}).height;
    description_label_->setFrame(frame);
    assetra::mui::Localize(localization, *title_label_, kTitle, false);
    assetra::mui::Localize(localization, *cancel_button_, kCancel, false);
    // Both titles are translated once and kept, because the button may switch between them at
    // every edit.
    replace_label_ = localization.TranslateZString(kReplace);
    rename_label_ = localization.TranslateZString(kRename);
}

// Besides answering, this stores the matching member's asset in asset_ for a later replace. The
// first match wins, and null members are skipped. A miss does not touch asset_, so it is
// meaningful only after a true result.
bool TavexAssetraResolveUploadViewOwner::isNameConflict(const std::string& name) {
    for (const auto& member : collection_items_) {
        if (!member || !ns::equalsCaseInsensitive(member->getName(), name)) continue;
        // A folder of that name leaves no asset to replace.
        asset_ = assetra::mui::cloud::CastToAsset(member->getItemPtr());
        return true;
    }
    return false;
}

// Taken names are compared exactly, folder members in any letter case. If the save already
// replaces member "Photo.png", typing "photo.PNG" fails the first test but finds the member, whose
// own name is in the list, so the result is true.
bool TavexAssetraResolveUploadViewOwner::isTakenBySave(const std::string& name) const {
    const auto taken = [&](const std::string& candidate) {
        return std::find(taken_names_.begin(), taken_names_.end(), candidate) != taken_names_.end();
    };
    const std::string trimmed = ns::trimmingWhitespaceAndNewlines(name);
    if (taken(trimmed)) return true;
    return std::any_of(collection_items_.begin(), collection_items_.end(), [&](const auto& member) {
        return member && ns::equalsCaseInsensitive(member->getName(), name) && taken(member->getName());
    });
}

void TavexAssetraResolveUploadViewOwner::setRenameButtonLabel() {
    rename_button_->setTitle(replace_ ? replace_label_ : rename_label_, ui::ControlStateNormal);
}

void TavexAssetraResolveUploadViewOwner::textFieldTextChanged(const ns::ObjectPtr&) {
    // Cleared first so that a blank field ends up with the rename title on a disabled button.
    replace_ = false;
    const std::string& text = filename_text_view_->text();
    if (HoldsVisibleCharacter(text)) {
        replace_ = isNameConflict(text);
        rename_button_->setEnabled(!isTakenBySave(text));
    } else {
        rename_button_->setEnabled(false);
    }
    setRenameButtonLabel();
}

// Only the inserted text is checked, and one refused character rejects the whole insertion:
// pasting "a/b" adds nothing. A deletion inserts an empty text, which passes.
bool TavexAssetraResolveUploadViewOwner::textFieldShouldChangeCharactersInRange(ui::TextField&, ui::TextRange,
                                                                                const std::string& replacement) {
    const std::u32string characters = ns::toUtf32(replacement);
    return std::none_of(characters.begin(), characters.end(), RefusedInName);
}

void TavexAssetraResolveUploadViewOwner::rename_button_clicked(const ns::ObjectPtr& sender) {
    if (!spec_) return;
    // The name is changed in a copy that is then set back, so the other metadata entries survive.
    // This comes before the branch because both outcomes must carry the typed name.
    ns::Dictionary meta_data = spec_->meta_data();
    meta_data["name"] = ns::trimmingWhitespaceAndNewlines(filename_text_view_->text());
    spec_->setMeta_data(std::move(meta_data));
    auto delegate = delegate_.lock();
    if (!delegate) return;
    if (replace_) {
        // A replace needs another kind of specification, built from the metadata just updated and
        // the same file, with the member to overwrite attached.
        auto update = std::make_shared<TavexAssetraUpdateAssetSpecification>(spec_->meta_data(), spec_->file_url());
        update->assetToReplace = asset_;
        delegate->replaceResolveUploadViewSpec(sender, update);
    } else {
        delegate->renameResolveUploadViewSpec(sender, spec_);
    }
}

void TavexAssetraResolveUploadViewOwner::cancel_button_clicked(const ns::ObjectPtr& sender) {
    // The delegate is held weakly; if it is gone, the press does nothing.
    if (auto delegate = delegate_.lock()) delegate->cancelResolveUploadView(sender);
}
