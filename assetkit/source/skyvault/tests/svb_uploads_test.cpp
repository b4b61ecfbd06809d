/*
 * Drives the browser in upload mode against a storage double. Local files are queued in the
 * options, the browser is opened in the folder Work, and Copy either starts the transfers or first
 * raises a panel for a name that is taken. The answers sort the files into creates and
 * replacements, and nothing is sent before the last panel is answered. The tests then compare the
 * puts the storage has logged, its contents, the results passed to the completion handler, the
 * dismissals and the alerts. The log of puts grows across the rounds of a test, so tests that loop
 * over cases compare it with a count taken earlier.
 */
#include "assetkit/source/skyvault/tests/svb_browser_fixture.h"

#include <map>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/paths.h"
#include "platform/uikit/file_url.h"
#include "platform/uikit/text_field.h"

namespace svb_uploads_tests {

using svb_fixture::VisibleAlertMessages;
using test_services::AssetStorageDouble;

// The type given to every queued file. A stored asset of another type therefore shows whether a
// replacement changes the type too.
constexpr const char* kType = "application/vnd.tavex.dorvo";

// Completion results are collected in order in uploads, so a test can check both the outcome and
// that it was reported just once. The handler captures the fixture, which must outlive the
// options' use of it.
class SVBUploadTest : public svb_fixture::SVBBrowserTest {
protected:
    SVBUploadTest() {
        options->asset_upload_mode = true;
        options->setUpload_completion_handler([this](AssetraResult result) { uploads.push_back(result); });
        storage.putCollection("Work");
    }
    // A local file of its own per name, holding "bytes of <name>" unless told otherwise.
    void AddFile(const std::string& name, std::string bytes = {}) {
        // The local file is called copy.dorvo in each folder, so the name in the destination can
        // come only from the metadata. Separate folders let two queued files share one name and
        // still differ in bytes.
        const auto folder = ns::paths::makeUniqueDirectory("upload");
        const auto path = folder + "/copy.dorvo";
        // Empty bytes stand for the default text, so this helper cannot make an empty file.
        if (bytes.empty()) bytes = "bytes of " + name;
        // A failed ASSERT returns from this helper but not from the test. The file is then missing
        // from the list, because it is queued only after the write.
        ASSERT_TRUE(ns::writeFileAtomically(path, ns::Data(bytes.begin(), bytes.end())));
        options->upload_asset_list.push_back(std::make_shared<TavexAssetraUploadAssetSpecification>(
            TavexAssetraAssetSpecification::MetaData(name, kType), ui::fileURLWithPath(path)));
    }
    // On a pad held on its side, where the grid lists the folders.
    void PresentInWork() {
        // The orientation is set first, so the browser is already on its side when it is
        // presented.
        ui::setStatusBarOrientation(ui::InterfaceOrientation::LandscapeLeft);
        Present(true);
        Open("Work");
    }
    void Copy() {
        browser->footer_add_button_clicked(nullptr);
        Settle();
    }
    // The panel's name field typed over, as a person does.
    void TypeName(const std::string& name) {
        const auto& field = browser->resolve_upload_view()->filename_text_view();
        field->becomeFirstResponder();
        // Selecting everything, deleting it and inserting the new text goes through the field's
        // editing path, as typing does, so the panel can judge the name and update its button.
        field->editingKey(ui::EditingKey::SelectAll);
        field->deleteBackward();
        field->insertText(name);
        field->resignFirstResponder();
    }
    void Press(const ui::ButtonPtr& button) {
        // The event goes straight to the button, so a test that cares whether the button may be
        // pressed checks isEnabled itself.
        button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        Settle();
    }
    std::string PanelName() const {
        const auto& panel = browser->resolve_upload_view();
        // An empty string means that no panel is up, or that it has no specification. Tests use
        // this to tell a clash from none.
        return panel && panel->spec() ? panel->spec()->getName() : std::string();
    }
    std::vector<std::string> PutPaths() const {
        std::vector<std::string> paths;
        for (const auto& put : storage.puts()) paths.push_back(put.path);
        return paths;
    }
    // One entry for each call of the completion handler.
    std::vector<AssetraResult> uploads;
};

TEST_F(SVBUploadTest, NewFilesAreCopiedIntoTheDestinationWithTheirNamesTypesAndBytes) {
    AddFile("One.dorvo");
    AddFile("Two.dorvo");
    PresentInWork();
    EXPECT_EQ(browser->footerView()->add_button_label(), "Copy");
    EXPECT_EQ(browser->footerView()->selectionCount(), 2u);
    Copy();
    const auto puts = storage.puts();
    ASSERT_EQ(puts.size(), 2u);
    for (const auto& put : puts) {
        SCOPED_TRACE(put.path);
        // The type, the missing ifMatch and the status 201 together mark each put as a create of a
        // new asset.
        EXPECT_EQ(put.contentType, std::optional<std::string>(kType));
        EXPECT_FALSE(put.ifMatch);
        EXPECT_EQ(put.status, 201);
    }
    EXPECT_EQ(storage.content("Work/One.dorvo"), std::optional<std::string>("bytes of One.dorvo"));
    EXPECT_EQ(storage.content("Work/Two.dorvo"), std::optional<std::string>("bytes of Two.dorvo"));
    EXPECT_EQ(storage.typeOf("Work/Two.dorvo"), std::optional<std::string>(kType));
    EXPECT_EQ(uploads, std::vector<AssetraResult>{AssetraResultSuccess});
    ASSERT_EQ(delegate->dismissals.size(), 1u);
    // A finished save leaves neither a progress view nor a pending transfer behind.
    EXPECT_FALSE(browser->progressView());
    EXPECT_TRUE(browser->transfers().requestedAssetsList().empty());
    EXPECT_TRUE(VisibleAlertMessages().empty());
}

TEST_F(SVBUploadTest, TwoClashesAskOneAfterTheOtherAndTheTransfersStartTogether) {
    // Once a text under the same name: the replacement takes the copied file's type.
    storage.putAsset("Work/A.dorvo", "text/plain", "old A");
    storage.putAsset("Work/B.dorvo", kType, "old B");
    AddFile("A.dorvo");
    AddFile("New.dorvo");
    AddFile("B.dorvo");
    PresentInWork();
    Copy();
    EXPECT_EQ(PanelName(), "A.dorvo");
    // Assets placed with putAsset do not appear among the puts, so the log is still empty although
    // the storage already holds A and B.
    EXPECT_TRUE(storage.puts().empty());
    EXPECT_TRUE(browser->modalView());
    ASSERT_TRUE(browser->resolve_upload_view());
    // The name is unchanged and belongs to a stored asset, so the button offers to replace it.
    ASSERT_EQ(browser->resolve_upload_view()->rename_button()->titleForState(ui::ControlStateNormal), "Replace");
    Press(browser->resolve_upload_view()->rename_button());

    EXPECT_EQ(PanelName(), "B.dorvo");
    // New.dorvo has no clash, yet it waits as well: a cancel at this second panel could still call
    // off the whole save.
    EXPECT_TRUE(storage.puts().empty()) << "nothing moves before the last answer";
    ASSERT_TRUE(browser->resolve_upload_view());
    TypeName("B copy.dorvo");
    ASSERT_EQ(browser->resolve_upload_view()->rename_button()->titleForState(ui::ControlStateNormal), "Rename");
    Press(browser->resolve_upload_view()->rename_button());

    EXPECT_FALSE(browser->resolve_upload_view());
    // The renamed B joins New.dorvo among the uploads, while the confirmed A is the one update.
    EXPECT_EQ(browser->upload_list().size(), 2u);
    EXPECT_EQ(browser->update_list().size(), 1u);
    auto paths = PutPaths();
    // The transfers start together, so the order of the puts is not part of the check.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"Work/A.dorvo", "Work/B copy.dorvo", "Work/New.dorvo"}));
    // Only the replacement carries an ifMatch value, a star within quotation marks. The two
    // creates carry none.
    for (const auto& put : storage.puts())
        EXPECT_EQ(put.ifMatch, put.path == "Work/A.dorvo" ? std::optional<std::string>("\"*\"") : std::nullopt) << put.path;
    EXPECT_EQ(storage.content("Work/A.dorvo"), std::optional<std::string>("bytes of A.dorvo"));
    EXPECT_EQ(storage.typeOf("Work/A.dorvo"), std::optional<std::string>(kType));
    EXPECT_EQ(storage.content("Work/B.dorvo"), std::optional<std::string>("old B"));
    EXPECT_EQ(storage.content("Work/B copy.dorvo"), std::optional<std::string>("bytes of B.dorvo"));
    EXPECT_EQ(uploads, std::vector<AssetraResult>{AssetraResultSuccess});
    EXPECT_EQ(delegate->dismissals.size(), 1u);
}

TEST_F(SVBUploadTest, CancelInThePanelCopiesNothing) {
    storage.putAsset("Work/A.dorvo", kType, "old A");
    // This file comes first and has no clash, so it shows that a cancel also holds back files that
    // needed no answer.
    AddFile("New.dorvo");
    AddFile("A.dorvo");
    PresentInWork();
    Copy();
    ASSERT_EQ(PanelName(), "A.dorvo");
    Press(browser->resolve_upload_view()->cancel_button());
    EXPECT_FALSE(browser->resolve_upload_view());
    EXPECT_FALSE(browser->modalView());
    EXPECT_TRUE(storage.puts().empty());
    // Cancelling still reports a result and closes the browser, each just once.
    EXPECT_EQ(uploads, std::vector<AssetraResult>{AssetraResultCancelled});
    EXPECT_EQ(delegate->dismissals.size(), 1u);
}

TEST_F(SVBUploadTest, WhatClashesWithTheDestination) {
    // Each case prepares the destination and may change the options, then says whether a queued
    // A.dorvo must raise the panel.
    const struct {
        const char* name;
        std::function<void(AssetStorageDouble&, TavexAssetraSVBOptions&)> arrange;
        bool clash;
    } cases[] = {
        {"a listed asset", [](AssetStorageDouble& s, TavexAssetraSVBOptions&) { s.putAsset("Work/A.dorvo", kType, "x"); },
         true},
        {"a trashed asset",
         [](AssetStorageDouble& s, TavexAssetraSVBOptions&) {
             s.putAsset("Work/A.dorvo", kType, "x");
             s.setMetadataEntry("Work/A.dorvo", "trashed", true);
         },
         true},
        {"an asset the filter leaves out",
         [](AssetStorageDouble& s, TavexAssetraSVBOptions& o) {
             s.putAsset("Work/A.dorvo", kType, "x");
             // The filter rejects everything, so the asset is left out of the grid. Its name is
             // taken all the same, and the clash has to be found without relying on what is
             // displayed.
             o.file_filter = [](const std::string&, const std::string&, const ns::Value&) { return false; };
         },
         true},
        {"a folder", [](AssetStorageDouble& s, TavexAssetraSVBOptions&) { s.putCollection("Work/A.dorvo"); }, true},
        {"another letter case", [](AssetStorageDouble& s, TavexAssetraSVBOptions&) { s.putAsset("Work/a.DORVO", kType); },
         false},
        {"another folder's asset", [](AssetStorageDouble& s, TavexAssetraSVBOptions&) { s.putAsset("A.dorvo", kType); },
         false},
    };
    // The case of another letter case lets a.DORVO and A.dorvo stand side by side. This differs
    // from the panel's own test of a typed name, which ignores case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storage.remove("Work");
        // The last case puts an asset outside Work, so clearing that folder alone would not
        // restore the start.
        storage.remove("A.dorvo");
        storage.putCollection("Work");
        // Fresh options drop the filter and the queued file of the case before. The upload mode
        // and the handler are lost with them and must be set again.
        options = std::make_shared<TavexAssetraSVBOptions>();
        options->asset_upload_mode = true;
        options->setUpload_completion_handler([this](AssetraResult result) { uploads.push_back(result); });
        c.arrange(storage, *options);
        AddFile("A.dorvo");
        PresentInWork();
        // Counted just before Copy, so puts from earlier cases do not matter. A clash adds none
        // while its panel waits; a free name adds one.
        const auto before = storage.puts().size();
        Copy();
        EXPECT_EQ(PanelName(), c.clash ? "A.dorvo" : "");
        EXPECT_EQ(storage.puts().size(), before + (c.clash ? 0 : 1));
        if (c.clash) Press(browser->resolve_upload_view()->cancel_button());
        Dismiss();
    }
}

TEST_F(SVBUploadTest, AFailedTransferEndsTheSaveWithOneAlert) {
    // The failing entry is part of a request path, in which the dot of the name is written as %2E.
    // One row refuses the create of New.dorvo, the other the replacement of A.dorvo.
    const struct {
        const char* name;
        const char* failing;
        bool replace;
    } cases[] = {{"create", "New%2Edorvo", false}, {"update", "A%2Edorvo", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The results and dismissals are compared with exact counts below, so each round starts
        // from empty lists.
        uploads.clear();
        delegate->dismissals.clear();
        storage.remove("Work");
        storage.putCollection("Work");
        storage.putAsset("Work/A.dorvo", kType, "old A");
        options->upload_asset_list.clear();
        AddFile("A.dorvo");
        AddFile("New.dorvo");
        AddFile("Other.dorvo");
        PresentInWork();
        // Refused for good: the client does not try again.
        storage.script(c.failing, AssetStorageDouble::Status(403));
        Copy();
        ASSERT_EQ(PanelName(), "A.dorvo");
        // Renaming A turns all three transfers into creates, so the refused one is a create. Left
        // as it is, A is sent as the replacement that the second row refuses.
        if (!c.replace) TypeName("A2.dorvo");
        Press(browser->resolve_upload_view()->rename_button());
        // Three files are in the save and one is refused, yet one result is reported, with one
        // dismissal and one alert.
        EXPECT_EQ(uploads, std::vector<AssetraResult>{AssetraResultCancelled});
        EXPECT_EQ(delegate->dismissals.size(), 1u);
        EXPECT_EQ(VisibleAlertMessages().size(), 1u);
        EXPECT_FALSE(browser->progressView()) << "the panel does not wait for ever";
        EXPECT_TRUE(browser->transfers().requestedAssetsList().empty());
        Dismiss();
        // An alert left standing would be counted again in the next round.
        DismissAlerts();
    }
}

TEST_F(SVBUploadTest, ReplacingAFolderSendsNothing) {
    storage.putCollection("Work/Drafts");
    // The asset inside the folder shows afterwards that the folder was not overwritten or emptied.
    storage.putAsset("Work/Drafts/inside.dorvo", kType, "kept");
    AddFile("New.dorvo");
    AddFile("Drafts");
    PresentInWork();
    Copy();
    ASSERT_EQ(PanelName(), "Drafts");
    ASSERT_EQ(browser->resolve_upload_view()->rename_button()->titleForState(ui::ControlStateNormal), "Replace");
    // The panel does offer to replace a folder, but the update it sends names no asset to replace.
    // The browser ends the save there, and New.dorvo is not sent either.
    Press(browser->resolve_upload_view()->rename_button());
    EXPECT_TRUE(storage.puts().empty());
    EXPECT_EQ(storage.content("Work/Drafts/inside.dorvo"), std::optional<std::string>("kept"));
    EXPECT_EQ(uploads, std::vector<AssetraResult>{AssetraResultCancelled});
    EXPECT_EQ(delegate->dismissals.size(), 1u);
    EXPECT_EQ(VisibleAlertMessages().size(), 1u);
}

TEST_F(SVBUploadTest, EveryNameOfOneSaveIsItsOwn) {
    // At each panel: which file it asks about, whether its button may send the name as it stands, the
    // button's title, a name typed that the button refuses (none: not tried), and the name then typed
    // (none: the button is pressed as it is).
    struct Panel {
        std::string name;
        bool enabled;
        std::string title;
        std::string refused;
        std::string typed;
    };
    // In the first case A is renamed to B, a name free in the destination but wanted by the next
    // file. That file then gets a panel with a disabled "Rename", since B belongs to this save and
    // is no stored asset to replace; typing C frees it. In the last case the second A finds its
    // target already claimed by the first, so "Replace" is disabled, and "a" is refused too
    // because the panel ignores case.
    const struct {
        const char* label;
        std::map<std::string, std::string> destination;
        std::vector<std::pair<std::string, std::string>> files;  // name, bytes
        std::vector<Panel> panels;
        std::map<std::string, std::string> after;
    } cases[] = {
        {"a clash renamed into the name of a file still to come",
         {{"A", "old A"}},
         {{"A", "first"}, {"B", "second"}},
         {{"A", true, "Replace", "", "B"}, {"B", false, "Rename", "", "C"}},
         {{"A", "old A"}, {"B", "first"}, {"C", "second"}}},
        {"a clash renamed into the name of a file placed before",
         {{"A", "old A"}},
         {{"B", "first"}, {"A", "second"}},
         {{"A", true, "Replace", "B", "A2"}},
         {{"A", "old A"}, {"B", "first"}, {"A2", "second"}}},
        {"two files of one name",
         {},
         {{"X", "first"}, {"X", "second"}},
         {{"X", false, "Rename", "", "X2"}},
         {{"X", "first"}, {"X2", "second"}}},
        {"one asset replaced by two files",
         {{"A", "old A"}},
         {{"A", "first"}, {"A", "second"}},
         {{"A", true, "Replace", "", ""}, {"A", false, "Replace", "a", "A2"}},
         {{"A", "first"}, {"A2", "second"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        uploads.clear();
        storage.remove("Work");
        storage.putCollection("Work");
        for (const auto& [name, bytes] : c.destination) storage.putAsset("Work/" + name, kType, bytes);
        options->upload_asset_list.clear();
        for (const auto& [name, bytes] : c.files) AddFile(name, bytes);
        PresentInWork();
        // Earlier cases have left their puts in the log, so this case's own begin at this index.
        const std::size_t before = storage.puts().size();
        Copy();
        for (const auto& panel : c.panels) {
            SCOPED_TRACE(panel.name);
            ASSERT_TRUE(browser->resolve_upload_view());
            EXPECT_EQ(PanelName(), panel.name);
            const auto& button = browser->resolve_upload_view()->rename_button();
            EXPECT_EQ(button->isEnabled(), panel.enabled);
            EXPECT_EQ(button->titleForState(ui::ControlStateNormal), panel.title);
            if (!panel.refused.empty()) {
                // The refused name is typed first and the accepted one over it, so the button is
                // also seen to recover from a refusal.
                TypeName(panel.refused);
                EXPECT_FALSE(button->isEnabled()) << panel.refused;
            }
            // With no name given, the panel is confirmed with the one it opened with.
            if (!panel.typed.empty()) TypeName(panel.typed);
            ASSERT_TRUE(button->isEnabled());
            Press(button);
        }
        EXPECT_FALSE(browser->resolve_upload_view());
        EXPECT_EQ(uploads, std::vector<AssetraResult>{AssetraResultSuccess});
        for (const auto& [name, bytes] : c.after)
            EXPECT_EQ(storage.content("Work/" + name), std::optional<std::string>(bytes)) << name;
        // Every file went to a place of its own: no create replaced anything.
        const auto puts = storage.puts();
        // One put for each file: none is dropped and none is sent twice.
        EXPECT_EQ(puts.size() - before, c.files.size());
        for (std::size_t i = before; i < puts.size(); ++i)
            if (!puts[i].ifMatch) {
                EXPECT_EQ(puts[i].status, 201) << puts[i].path;
            }
        Dismiss();
    }
}

TEST_F(SVBUploadTest, ACreateTheServiceRefusesEndsTheSaveWithOneAlertAndReplacesNothing) {
    AddFile("New.dorvo");
    AddFile("Other.dorvo");
    PresentInWork();
    // Another device saves under the same name after the listing arrived.
    storage.putAsset("Work/New.dorvo", kType, "theirs");
    Copy();
    // The listing was read before the other asset appeared, so the browser sees no clash and asks
    // nothing. Only the service can notice it.
    EXPECT_FALSE(browser->resolve_upload_view());
    EXPECT_EQ(storage.content("Work/New.dorvo"), std::optional<std::string>("theirs"));
    for (const auto& put : storage.puts())
        if (put.path == "Work/New.dorvo") {
            // In HTTP, If-None-Match with a star lets a put succeed only where nothing exists yet.
            // The service answers 412 instead of overwriting the other device's asset.
            EXPECT_EQ(put.ifNoneMatch, std::optional<std::string>("*"));
            EXPECT_EQ(put.status, 412);
        }
    EXPECT_EQ(uploads, std::vector<AssetraResult>{AssetraResultCancelled});
    EXPECT_EQ(delegate->dismissals.size(), 1u);
    EXPECT_EQ(VisibleAlertMessages().size(), 1u);
}

TEST_F(SVBUploadTest, ThePanelRestsAboveTheFooterAndRidesAboveTheKeyboard) {
    storage.putAsset("Work/A.dorvo", kType);
    AddFile("A.dorvo");
    PresentInWork();
    Copy();
    ASSERT_TRUE(browser->resolve_upload_view());
    // This copy of the pointer keeps the view alive after the panel is gone, which the last check
    // needs.
    const ui::ViewPtr panel = browser->resolve_upload_view()->contentView();
    const cg::Rect screen = browser->view()->bounds();
    const double footer = browser->footerView()->frame().size.height;
    EXPECT_DOUBLE_EQ(panel->frame().midX(), screen.midX());
    // The panel rests 20 points above the footer.
    EXPECT_DOUBLE_EQ(panel->frame().maxY(), screen.maxY() - footer - 20);
    // The lift is measured from this resting centre, and hiding the keyboard must bring the panel
    // back to it exactly.
    const cg::Point resting = browser->resolve_upload_view_original_center();
    EXPECT_EQ(panel->center(), resting);

    const struct {
        double keyboardHeight;
        double lift;
    } cases[] = {{300, 300 - footer}, {footer, 0}, {0, 0}};
    // The panel already clears the footer, so only the part of the keyboard that rises above the
    // footer moves it. A keyboard of 300 lifts it by 300 less the footer's height, and one as high
    // as the footer, or of no height, does not lift it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyboardHeight);
        // The keyboard sits at the bottom of a screen 768 high, so a height of 300 gives the frame
        // {{0, 468}, {1024, 300}}.
        const std::string frame = ns::format("{{0, %g}, {1024, %g}}", 768 - c.keyboardHeight, c.keyboardHeight);
        const ns::Dictionary info{{ui::KeyboardFrameBeginUserInfoKey, frame},
                                  {ui::KeyboardFrameEndUserInfoKey, frame},
                                  {ui::KeyboardAnimationDurationUserInfoKey, 0.25}};
        ns::NotificationCenter::defaultCenter()->post(ui::KeyboardWillShowNotification, nullptr, info);
        // The step gives the animation of 0.25 time to end before the position is read.
        host.step(1);
        EXPECT_DOUBLE_EQ(panel->center().y, resting.y - c.lift);
        EXPECT_DOUBLE_EQ(panel->center().x, resting.x);
        ns::NotificationCenter::defaultCenter()->post(ui::KeyboardWillHideNotification, nullptr, info);
        host.step(1);
        EXPECT_EQ(panel->center(), resting);
    }
    // Once the panel has gone the keyboard moves nothing.
    Press(browser->resolve_upload_view()->cancel_button());
    const cg::Point after = panel->center();
    ns::NotificationCenter::defaultCenter()->post(ui::KeyboardWillShowNotification, nullptr,
                                                  {{ui::KeyboardFrameBeginUserInfoKey, "{{0, 468}, {1024, 300}}"}});
    EXPECT_EQ(panel->center(), after);
}

}  // namespace svb_uploads_tests
