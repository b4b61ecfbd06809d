/*
 * Tests the panel that settles a name clash on its own, with a recording delegate in place of the
 * browser. The panel is built from a delegate, the specification of the file to copy and the list
 * of members already in the folder. Text typed into its field passes a character filter, then is
 * compared with the members, which sets the button's title and enabled state and the replace flag.
 * Pressing the button sends the delegate either a rename with the specification or a replacement
 * with an update, and cancel sends only the sender.
 */
#include "assetkit/source/skyvault/tavex_assetra_resolve_upload_view_owner.h"

#include <gtest/gtest.h>

#include "assetkit/source/api_impl/assetra_api.h"
#include "assetkit/source/skyvault/tests/skyvault_items.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/window.h"

namespace resolve_upload_tests {

using skyvault_items::AssetIdentifier;
using skyvault_items::FolderIdentifier;

// Each kind of answer has its own list, so a test can check that one arrived and that the others
// did not. The sender is kept only for cancel.
class RecordingResolveDelegate : public TavexAssetraResolveUploadViewDelegate {
public:
    void cancelResolveUploadView(const ns::ObjectPtr& sender) override { cancels.push_back(sender); }
    void renameResolveUploadViewSpec(const ns::ObjectPtr&, const TavexAssetraUploadAssetSpecificationPtr& spec) override {
        renames.push_back(spec);
    }
    void replaceResolveUploadViewSpec(const ns::ObjectPtr&, const TavexAssetraUpdateAssetSpecificationPtr& spec) override {
        replaces.push_back(spec);
    }
    std::vector<ns::ObjectPtr> cancels;
    std::vector<TavexAssetraUploadAssetSpecificationPtr> renames;
    std::vector<TavexAssetraUpdateAssetSpecificationPtr> replaces;
};

// Members are destroyed in reverse order of declaration, so the host, declared first, outlives the
// window it made and the panel shown there.
class ResolveUploadPanelTest : public ::testing::Test {
protected:
    ResolveUploadPanelTest() {
        // Without a translation handler the panel shows its own English texts, which the tests
        // compare word for word.
        AssetraChangeHandler_TranslateZString(nullptr);
        // The folder holds one asset and one subfolder. The asset's identifier writes the dot as
        // %2E while its name has a plain dot, so the two cannot be confused in a check.
        members = {AssetIdentifier("files/Sketch%2Edorvo", R"({"name": "Sketch.dorvo", "type": "application/vnd.tavex.dorvo"})"),
                   FolderIdentifier("files/Drafts", "Drafts")};
        spec = std::make_shared<TavexAssetraUploadAssetSpecification>(
            TavexAssetraAssetSpecification::MetaData("Sketch.dorvo", "application/vnd.tavex.dorvo"), "file:///tmp/a.dorvo");
        delegate = std::make_shared<RecordingResolveDelegate>();
        panel = TavexAssetraResolveUploadViewOwner::createWithOwnerSpecificationList(delegate, spec, members);
        window = host.makeWindow(cg::Rect(0, 0, 768, 1024));
        window->addSubview(panel->contentView());
        // The field is in the window before it takes the focus, because a text field can become
        // first responder only within a window.
        field().becomeFirstResponder();
    }
    ui::TextField& field() { return *panel->filename_text_view(); }
    std::string ButtonTitle() const { return panel->rename_button()->titleForState(ui::ControlStateNormal); }
    void ClearField() {
        field().editingKey(ui::EditingKey::SelectAll);
        field().deleteBackward();
    }
    // Inserting goes through the typing filter, unlike setText, which the tests use to put a name
    // back.
    void Type(const std::string& text) { field().insertText(text); }

    host::HeadlessHost host;
    std::vector<TavexAssetraSVBItemIdentifierPtr> members;
    TavexAssetraUploadAssetSpecificationPtr spec;
    std::shared_ptr<RecordingResolveDelegate> delegate;
    TavexAssetraResolveUploadViewOwnerPtr panel;
    std::shared_ptr<ui::Window> window;
};

TEST_F(ResolveUploadPanelTest, OpensWithTheTakenNameAndOffersToReplaceIt) {
    EXPECT_EQ(panel->title_label()->text(), "Duplicate File Name");
    EXPECT_EQ(panel->description_label()->text(),
              "The name Sketch.dorvo is already taken.  Please choose a different name in order to copy.");
    EXPECT_EQ(panel->cancel_button()->titleForState(ui::ControlStateNormal), "Cancel");
    EXPECT_EQ(field().text(), "Sketch.dorvo");
    // The panel opens because the name is taken, so it starts out ready to replace before anything
    // is typed.
    EXPECT_TRUE(panel->replace());
    EXPECT_EQ(ButtonTitle(), "Replace");
    // The whole description is on the panel, above the field.
    EXPECT_LE(panel->description_label()->frame().maxY(), field().frame().minY());
    EXPECT_LE(panel->rename_button()->frame().maxY(), panel->contentView()->bounds().maxY());
}

TEST_F(ResolveUploadPanelTest, ANameWithAPercentSignStaysAsTyped) {
    // Used as part of a format string, %@ and %d would be read as placeholders. The description is
    // made when the panel is created, so a second panel is built after the name has changed.
    spec->setMeta_data(TavexAssetraAssetSpecification::MetaData("100%@ %d.dorvo", "application/vnd.tavex.dorvo"));
    auto other = TavexAssetraResolveUploadViewOwner::createWithOwnerSpecificationList(delegate, spec, members);
    EXPECT_EQ(other->description_label()->text(),
              "The name 100%@ %d.dorvo is already taken.  Please choose a different name in order to copy.");
}

TEST_F(ResolveUploadPanelTest, TheTypingFilterRefusesWhatANameMayNotHold) {
    // An insertion is taken or refused as a whole: "a\tb" leaves the field as it was and does not
    // become "ab". Control characters are refused, while accented letters, Japanese text, blanks
    // and common punctuation pass.
    const struct {
        const char* typed;
        bool taken;
    } cases[] = {
        {"/", false}, {":", false}, {"\"", false}, {"*", false}, {"<", false}, {">", false}, {"?", false},
        {"\\", false}, {"\x7f", false}, {"\x1f", false}, {"a\tb", false}, {"ok\n", false},
        {"é", true}, {"日本", true}, {" ", true}, {"-_.,;()", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.typed)));
        const std::string before = field().text();
        Type(c.typed);
        EXPECT_EQ(field().text(), c.taken ? before + c.typed : before);
        // Each row starts again from the same name, whatever the last one added.
        field().setText("Sketch.dorvo");
    }
    // A deletion is always taken.
    field().deleteBackward();
    EXPECT_EQ(field().text(), "Sketch.dorv");
}

TEST_F(ResolveUploadPanelTest, TheButtonFollowsTheNameAsItIsTyped) {
    // A name of blanks alone counts as empty and disables the button. Members match by their whole
    // name without regard to case, so "sketch.DORVO" and the folder "drafts" offer to replace,
    // while "Sketch" does not.
    const struct {
        const char* name;
        bool enabled;
        const char* title;
        bool replace;
    } cases[] = {
        {"", false, "Rename", false},
        {"   ", false, "Rename", false},
        {"sketch.DORVO", true, "Replace", true},
        {"Sketch", true, "Rename", false},
        {"drafts", true, "Replace", true},
        {"Sketch.dorvo ", true, "Rename", false},
        {"New.dorvo", true, "Rename", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearField();
        Type(c.name);
        EXPECT_EQ(panel->rename_button()->isEnabled(), c.enabled);
        EXPECT_EQ(ButtonTitle(), c.title);
        EXPECT_EQ(panel->replace(), c.replace);
    }
}

TEST_F(ResolveUploadPanelTest, ReplacingAMemberInOtherLetterCaseNamesItsAsset) {
    ClearField();
    Type("SKETCH.dorvo");
    panel->rename_button()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_EQ(delegate->replaces.size(), 1u);
    EXPECT_TRUE(delegate->renames.empty());
    const auto& update = delegate->replaces.front();
    ASSERT_TRUE(update->assetToReplace);
    // The update points to the stored asset by its identifier but carries the name as it was
    // typed, so the new spelling reaches the delegate.
    EXPECT_EQ(update->assetToReplace->GetGuid().GetGuidString(), "files/Sketch%2Edorvo");
    EXPECT_EQ(update->getName(), "SKETCH.dorvo");
    EXPECT_EQ(update->getType(), "application/vnd.tavex.dorvo");
    EXPECT_EQ(update->file_url(), "file:///tmp/a.dorvo");
}

TEST_F(ResolveUploadPanelTest, AFolderNameIsReplacedWithAnEmptyAsset) {
    ClearField();
    Type("Drafts");
    panel->rename_button()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_EQ(delegate->replaces.size(), 1u);
    // A folder matches by name but is no asset, so the update arrives with a null assetToReplace.
    // A delegate has to check for that before using it.
    EXPECT_FALSE(delegate->replaces.front()->assetToReplace);
    EXPECT_EQ(delegate->replaces.front()->getName(), "Drafts");
}

TEST_F(ResolveUploadPanelTest, RenamingSendsTheSpecificationUnderTheTrimmedName) {
    ClearField();
    Type("  New sketch.dorvo  ");
    panel->rename_button()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_EQ(delegate->renames.size(), 1u);
    // The delegate receives the very specification the panel was given, renamed in place, so
    // whoever else holds it sees the new name too. The blanks at both ends are trimmed and the
    // type stays.
    EXPECT_EQ(delegate->renames.front(), spec);
    EXPECT_EQ(spec->getName(), "New sketch.dorvo");
    EXPECT_EQ(spec->getType(), "application/vnd.tavex.dorvo");
    EXPECT_TRUE(delegate->replaces.empty());
}

TEST_F(ResolveUploadPanelTest, CancelTellsTheDelegateWithTheButton) {
    panel->cancel_button()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_EQ(delegate->cancels.size(), 1u);
    // The sender is the cancel button itself, not the panel.
    EXPECT_EQ(delegate->cancels.front(), panel->cancel_button());
    EXPECT_TRUE(delegate->renames.empty() && delegate->replaces.empty());
}

}  // namespace resolve_upload_tests
