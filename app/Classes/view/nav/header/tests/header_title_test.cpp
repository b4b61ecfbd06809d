// The header's title: editing in place, renaming, the length limit, the back button and the broadcast.

#include <algorithm>

#include "app/Classes/view/nav/header/tests/header_fixture.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "platform/foundation/strings.h"

namespace header_testing {
namespace {

using TitleTest = HeaderTest;

TEST_F(TitleTest, TheBarShowsTheDocumentsName) {
    makeHeader();
    EXPECT_EQ(header->sketchTitle()->text(), "Sketch");
    EXPECT_EQ(header->sketchTitleEdit()->text(), "Sketch");
    EXPECT_FALSE(header->isEditingTitle());
    EXPECT_FALSE(header->sketchTitle()->adjustsFontSizeToFitWidth());
}

TEST_F(TitleTest, EndingAnEditTable) {
    makeDocument("/Other.dorvo", 0);
    makeHeader();
    const struct Case {
        const char* typed;
        bool viaBack;           // ended with the back button, else with Return
        const char* nameAfter;  // the document's name afterwards
        bool stillEditing;
        const char* fieldText;  // the field's text afterwards
        int closes;
        const char* shown;  // the error shown, or null
    } cases[] = {
        {"   \t ", false, "Sketch", false, "Sketch", 0, nullptr},
        {"a/b", false, "Sketch", false, "Sketch", 0, "Invalid file name."},
        {"  Other ", true, "Sketch", true, "Other", 0, "Duplicate, please enter a different name."},
        {" Fresh ", false, "Fresh", false, "Fresh", 0, nullptr},
        {"Last", true, "Last", false, "Last", 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        presenter->errors.clear();
        delegate->calls.clear();
        if (!header->isEditingTitle()) editTitle(c.typed);
        else header->sketchTitleEdit()->setText(c.typed);
        if (c.viaBack) tap(*header->backButton());
        else EXPECT_TRUE(host->pressReturn());
        EXPECT_EQ(name(), c.nameAfter);
        EXPECT_EQ(header->isEditingTitle(), c.stillEditing);
        EXPECT_EQ(header->sketchTitleEdit()->isFirstResponder(), c.stillEditing);
        EXPECT_EQ(header->sketchTitleEdit()->text(), c.fieldText);
        EXPECT_EQ(header->sketchTitle()->text(), c.fieldText);
        EXPECT_EQ(delegate->count("close"), c.closes);
        EXPECT_EQ(shownErrors(), c.shown ? std::vector<std::string>{c.shown} : std::vector<std::string>{});
        EXPECT_EQ(header->coverButton()->superview() != nullptr, c.stillEditing);
        EXPECT_FALSE(header->wantToGoBack());
        if (c.stillEditing) {
            // Correcting the name and pressing Done renames without leaving the page.
            header->sketchTitleEdit()->setText("Corrected");
            EXPECT_TRUE(host->pressReturn());
            EXPECT_EQ(name(), "Corrected");
            EXPECT_FALSE(header->isEditingTitle());
            EXPECT_EQ(delegate->count("close"), 0);
        }
    }
    // The page closed after the rename it waited for.
    EXPECT_EQ(delegate->namesAtClose, std::vector<std::string>{"Last"});
}

TEST_F(TitleTest, EditingCoversTheScreenUnderTheHeaderAndATapOnTheCoverEndsIt) {
    makeHeader();
    editTitle("Covered");
    ASSERT_EQ(delegate->count("cover"), 1);
    const auto& cover = header->coverButton();
    ASSERT_EQ(cover->superview().get(), window.get());
    const auto& subs = window->subviews();
    EXPECT_EQ(std::find(subs.begin(), subs.end(), cover) + 1, std::find(subs.begin(), subs.end(), header));
    // A tap away from the header's parts lands on the cover.
    host->tap(window, {500, 600});
    EXPECT_EQ(name(), "Covered");
    EXPECT_FALSE(header->isEditingTitle());
    EXPECT_FALSE(cover->superview());
}

TEST_F(TitleTest, BackWithoutAnEditLeavesAtOnce) {
    makeHeader();
    tap(*header->backButton());
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"close"});
    EXPECT_EQ(name(), "Sketch");
}

TEST_F(TitleTest, TheTitleHoldsTwoHundredUtf16Units) {
    makeHeader();
    editTitle(std::string(198, 'x'));
    const auto& field = header->sketchTitleEdit();
    // An emoji counts two units: it fills the field to the limit.
    EXPECT_TRUE(host->typeText("\xF0\x9F\x98\x80"));
    EXPECT_EQ(ns::utf16Length(field->text()), 200u);
    const std::string full = field->text();
    host->typeText("y");
    EXPECT_EQ(field->text(), full);
    // Replacements that keep the length at or below the limit are taken; growing ones are not.
    const struct {
        ui::TextRange range;
        const char* replacement;
        bool accepted;
    } cases[] = {
        {{0, 1}, "z", true},  {{0, 1}, "zz", false}, {{0, 2}, "\xF0\x9F\x98\x80", true},
        {{0, 1}, "\xF0\x9F\x98\x80", false}, {{0, 0}, "", true}, {{0, 3}, "ab", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(header->textFieldShouldChangeCharactersInRange(*field, c.range, c.replacement), c.accepted)
            << c.range.location << "+" << c.range.length << " " << c.replacement;
    field->setText(std::string(199, 'x'));
    EXPECT_TRUE(header->textFieldShouldChangeCharactersInRange(*field, {0, 1}, "\xF0\x9F\x98\x80"));
    EXPECT_TRUE(header->textFieldShouldChangeCharactersInRange(*field, {199, 0}, "y"));
    EXPECT_FALSE(header->textFieldShouldChangeCharactersInRange(*field, {199, 0}, "\xF0\x9F\x98\x80"));
}

TEST_F(TitleTest, AnyBroadcastCommitsAnOpenEditButItsOwnAtTheStartCommitsNothing) {
    makeHeader();
    // A pending text in the hidden field: the broadcast sent as editing starts must not rename to it.
    header->sketchTitleEdit()->setText("Pending");
    tap(*header->editTitleButton());
    EXPECT_EQ(name(), "Sketch");
    ASSERT_TRUE(header->isEditingTitle());
    EXPECT_EQ(header->sketchTitleEdit()->text(), "Pending");

    NavMainView::hideAllPanelsExcept(NavNotification::kBrushSliders);
    EXPECT_EQ(name(), "Pending");
    EXPECT_FALSE(header->isEditingTitle());
    EXPECT_FALSE(header->sketchTitleEdit()->isFirstResponder());

    // A panel command (no hide-all) commits as well.
    editTitle("Commanded");
    NavMainView::navNotifyKey(std::string(NavNotification::kShow), NavNotification::kLayersPanelUI);
    EXPECT_EQ(name(), "Commanded");
    EXPECT_FALSE(header->isEditingTitle());
    EXPECT_TRUE(shownErrors().empty());
}

TEST_F(TitleTest, ARenameElsewhereShowsThroughRefresh) {
    makeHeader();
    ASSERT_EQ(sketch->rename("Elsewhere"), nullptr);
    header->refreshSketchTitle();
    EXPECT_EQ(header->sketchTitle()->text(), "Elsewhere");
    EXPECT_EQ(header->sketchTitleEdit()->text(), "Elsewhere");
}

}  // namespace
}  // namespace header_testing
