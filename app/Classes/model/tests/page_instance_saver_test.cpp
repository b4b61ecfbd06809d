/*
 * Checks which files of a page package a save replaces, and what remains when a step of the save
 * fails. The fixture saves a small package and reopens it. Each test then edits the page through
 * its edit state, palette or contents and saves again, while folderState and changedNames compare
 * the folder before and after. Later tests make a write, the drawing file or a rename fail, and
 * require that the page stays unsaved and that the next save completes the package. File faults,
 * device idiom, size limit and signal handling are process-wide, so tests that change them put
 * them back.
 */
#include "app/Classes/model/page_instance_saver.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <cerrno>
#include <map>
#include <set>

#include "app/Classes/model/page_xml_parser_generator.h"
#include "app/Classes/model/tests/package_files.h"
#include "app/Classes/model/tests/page_test_drawings.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/model/kpx_xml_document_parser.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_operations.h"
#include "platform/foundation/strings.h"

using package_testing::freshFolder;
using package_testing::listFiles;
using package_testing::readText;
using package_testing::writeText;

namespace {

// Every file of the folder with its inode and bytes: a replaced file has a new inode even when its
// bytes came out the same.
struct FileState {
    ino_t inode;
    std::string bytes;
    // The failure tests compare whole FolderStates with this operator, so there too an equal copy
    // under a new inode counts as a difference.
    bool operator==(const FileState&) const = default;
};
using FolderState = std::map<std::string, FileState>;

// The keys are paths relative to the folder, subfolders included, such as "thumbs/768.png", so
// states taken at different times can be compared name by name.
FolderState folderState(const std::string& folder) {
    FolderState state;
    for (const auto& name : listFiles(folder)) {
        struct stat info {};
        ::stat((folder + "/" + name).c_str(), &info);
        state[name] = {info.st_ino, readText(folder + "/" + name)};
    }
    return state;
}

// The names that are new, gone or replaced between the two states.
std::set<std::string> changedNames(const FolderState& before, const FolderState& after) {
    // The first pass finds names that are gone or replaced, the second only the new ones. With {a,
    // b} before and {b replaced, c} after, the first gives a and b, the second c. A deleted file
    // therefore counts as changed, which the tests about removed files rely on.
    std::set<std::string> names;
    for (const auto& [name, state] : before) {
        auto found = after.find(name);
        if (found == after.end() || !(found->second == state)) names.insert(name);
    }
    for (const auto& [name, state] : after) {
        if (before.count(name) == 0) names.insert(name);
    }
    return names;
}

// Fixture around folder_, the package on disk. The helpers read folder_ at each call, so a test
// that loops over cases assigns it a new folder and goes on using them.
class PageSaverTest : public testing::Test {
protected:
    void SetUp() override { folder_ = freshFolder("page"); }
    // Runs also when an ASSERT leaves a test early. Without it a hook that refers to locals of
    // that test would stay installed for the next one.
    void TearDown() override {
        ns::FileFaults::clear();
    }

    // A package saved with a drawing of four layers and a figure on the top one, reopened.
    std::shared_ptr<PageInstance> savedPage() {
        {
            // This page goes out of scope before the folder is opened again, so the page handed to
            // the test takes its state from the files and starts without unsaved changes.
            auto page = PageInstance::fetchPageAtPath(folder_, nullptr);
            auto drawing = page_testing::drawingWithLayers(4);
            // Layers are counted from 0 at the bottom, so index 3 is the top one of four. Tests
            // that count its children start from this one figure.
            page_testing::addFigure(*page_testing::layerAt(*drawing, 3));
            page->contents()->setArtwork(std::move(drawing));
            ns::ErrorPtr error;
            EXPECT_TRUE(page->save(&error));
            EXPECT_EQ(error, nullptr);
        }
        return reopened();
    }
    std::shared_ptr<PageInstance> reopened() {
        ns::ErrorPtr error;
        auto page = PageInstance::fetchPageAtPath(folder_, &error);
        EXPECT_EQ(error, nullptr);
        // Fetching the page is not enough for the tests: they go straight to artwork(), so the
        // contents are opened here.
        EXPECT_EQ(page->contents()->openAndFetch(), nullptr);
        return page;
    }
    // Parses the page.xml on disk with a reader of its own, so a test sees what was written and
    // not what the page in memory holds.
    PageXMLParserGenerator pageXML() const {
        PageXMLParserGenerator reader;
        reader.parse(KPXXMLDocumentParser::parseFileAtPath(folder_ + "/page.xml"));
        return reader;
    }
    // Saves, expecting no error; the names written.
    std::set<std::string> saveAndList(PageInstance& page, bool expectWritten = true) {
        const FolderState before = folderState(folder_);
        ns::ErrorPtr error;
        // The result tells whether there was something to save, not whether it worked. An
        // untouched page gives false without an error, while the write failures further down give
        // true together with an error. Callers must look at the error to learn of a failure.
        EXPECT_EQ(page.save(&error), expectWritten);
        EXPECT_EQ(error, nullptr);
        return changedNames(before, folderState(folder_));
    }

    std::string folder_;
};

// Which files are due depends on the kind of edit. A swatch touches page.xml and the swatch file,
// while a change of view or active layer touches page.xml and both thumbnails. The drawing file is
// added only by a stroke or by a view turned by a quarter.
TEST_F(PageSaverTest, DecisionTable) {
    const std::set<std::string> thumbs = {"thumbnail.png", "thumbs/768.png"};
    struct Case {
        const char* what;
        // The edit is applied to a page that was just saved and reopened, so whatever the next
        // save writes is due to this edit alone.
        std::function<void(PageInstance&)> edit;
        std::set<std::string> written;
    } cases[] = {
        {"swatch", [](PageInstance& p) { p.palette()->setSwatchColor2(KPXColorValue::colorWithRedGreenBlue(0, 1, 0)); },
         {"page.xml", "colortheme.tse"}},
        {"pan", [](PageInstance& p) { p.editState()->setViewTransform({1, 0, 0, 1, 30, -12}); },
         {"thumbnail.png", "thumbs/768.png", "page.xml"}},
        {"quarter turn", [](PageInstance& p) { p.editState()->setViewTransform({0, 1, -1, 0, 0, 0}); },
         {"thumbnail.png", "thumbs/768.png", "page.xml", "artwork.fxg"}},
        {"stroke",
         [](PageInstance& p) {
             page_testing::stroke(*p.editState(), *page_testing::layerAt(*p.contents()->artwork(), 2));
         },
         {"thumbnail.png", "thumbs/768.png", "page.xml", "artwork.fxg"}},
        {"layer", [](PageInstance& p) { p.editState()->makeLayerActive(page_testing::layerAt(*p.contents()->artwork(), 1)); },
         {"thumbnail.png", "thumbs/768.png", "page.xml"}},
    };
    for (const auto& c : cases) {
        folder_ = freshFolder("page");
        auto page = savedPage();
        c.edit(*page);
        // The sets must be equal: one file too many fails the case just as a missing one does.
        EXPECT_EQ(saveAndList(*page), c.written) << c.what;
        EXPECT_TRUE(listFiles(folder_).count("artwork.fxg")) << c.what;
        // Saved now: a second save writes nothing.
        EXPECT_TRUE(saveAndList(*page, false).empty()) << c.what;
    }
}

TEST_F(PageSaverTest, UntouchedPageWritesNothingAndKeepsTheCachedThumbnail) {
    auto page = savedPage();
    writeText(folder_ + "/.cache/thumbnail.png", "cached");
    // The cached file was there before the save, so it would show up in this set if the save had
    // removed or replaced it.
    EXPECT_TRUE(saveAndList(*page, false).empty());
    EXPECT_EQ(readText(folder_ + "/.cache/thumbnail.png"), "cached");
}

// A swatch edit makes no new thumbnail due, as the decision table shows, yet the cached one must
// still go.
TEST_F(PageSaverTest, SaveThatWritesDropsTheCachedThumbnail) {
    auto page = savedPage();
    writeText(folder_ + "/.cache/thumbnail.png", "cached");
    page->palette()->setSwatchColor1(KPXColorValue::colorWithRedGreenBlue(0, 0, 1));
    const auto written = saveAndList(*page);
    // The name is in the set because the file vanished, not because it was written. The next line
    // tells the two apart.
    EXPECT_TRUE(written.count(".cache/thumbnail.png"));
    EXPECT_FALSE(listFiles(folder_).count(".cache/thumbnail.png"));
}

TEST_F(PageSaverTest, NewPageGetsAllButTheDrawingAndReopensWithTwoLayers) {
    auto page = PageInstance::fetchPageAtPath(folder_, nullptr);
    // Opening a package without a drawing file gives the page a drawing that has nothing to save.
    // That is why artwork.fxg is not among the files written, and why the reopened page gets its
    // two layers without one.
    ASSERT_EQ(page->contents()->open(), nullptr);
    EXPECT_EQ(saveAndList(*page),
              (std::set<std::string>{"thumbnail.png", "thumbs/768.png", "page.xml", "colortheme.tse"}));
    EXPECT_EQ(readText(folder_ + "/colortheme.tse").size(), 162u);
    auto again = reopened();
    ASSERT_NE(again->contents()->artwork(), nullptr);
    EXPECT_EQ(again->contents()->artwork()->layers().numChildren(), 2u);
}

TEST_F(PageSaverTest, EditedLegacyPageEndsWithTheDrawingFileOnly) {
    // The test sets a drawing itself instead of opening the contents, so the text of this file
    // does not matter, only that it exists.
    writeText(folder_ + "/artwork.xml", "<legacy/>");
    auto page = PageInstance::fetchPageAtPath(folder_, nullptr);
    auto drawing = page_testing::drawingWithLayers(3);
    page_testing::addFigure(*page_testing::layerAt(*drawing, 2));
    drawing->setChanged(true);
    page->contents()->setArtwork(std::move(drawing));
    const auto written = saveAndList(*page);
    EXPECT_TRUE(written.count("artwork.fxg"));
    // Here the name stands for a file that is gone: the save that writes artwork.fxg also removes
    // the legacy drawing.
    EXPECT_TRUE(written.count("artwork.xml"));
    const auto files = listFiles(folder_);
    EXPECT_TRUE(files.count("artwork.fxg"));
    EXPECT_FALSE(files.count("artwork.xml"));
    EXPECT_FALSE(page->contents()->hasUnsavedChanges());
}

TEST_F(PageSaverTest, StaleSizedThumbnailGoesWithTheNextThumbnailSave) {
    auto page = savedPage();
    writeText(folder_ + "/thumbs/320.png", "stale");
    // The stale file was written behind the page's back, so its resources read the folder again
    // before the save.
    page->resources()->refresh();
    // A pan makes the thumbnails due. A swatch edit would not do, since it leaves the thumbs
    // folder alone.
    page->editState()->setViewTransform({1, 0, 0, 1, 5, 5});
    saveAndList(*page);
    const auto files = listFiles(folder_);
    EXPECT_FALSE(files.count("thumbs/320.png"));
    EXPECT_TRUE(files.count("thumbs/768.png"));
}

TEST_F(PageSaverTest, PhotoLayerActiveRecordsTheLastDrawingLayer) {
    auto page = savedPage();
    auto& drawing = *page->contents()->artwork();
    // Layer 2 is neither the first nor the top layer, so the index found in page.xml cannot be a
    // default. The photo layer made active next must not replace it there.
    page->editState()->makeLayerActive(page_testing::layerAt(drawing, 2));
    page->editState()->makeLayerActive(page->editState()->imageLayer());
    ASSERT_TRUE(page->editState()->isPhotoLayerActive());
    saveAndList(*page);
    EXPECT_EQ(pageXML().activeLayerIndex(), 2);
}

TEST_F(PageSaverTest, ThumbnailSizes) {
    savedPage();
    auto big = cg::Image::fromFile(folder_ + "/thumbs/768.png");
    auto small = cg::Image::fromFile(folder_ + "/thumbnail.png");
    ASSERT_TRUE(big && small);
    EXPECT_EQ(big->width(), 768u);
    EXPECT_EQ(big->height(), 768u);
    EXPECT_EQ(small->width(), 100u);
    EXPECT_EQ(small->height(), 100u);
}

// A filled square of the drawing, red, centred at (x, y).
void addSquare(artwork::Layer& layer, float x, float y, float half) {
    using graphics::testing::curve;
    auto figure = graphics::FigureGraphic::create(nullptr);
    // The fifth point repeats the first and closes the outline. For a centre of (300, 300) and a
    // half side of 60 the square runs from 240 to 360 on both axes.
    figure->setFigure(graphics::testing::makeFigure(
        true, {1, 0, 0, 1},
        {curve(1, {{x - half, y - half}, {x + half, y - half}, {x + half, y + half}, {x - half, y + half},
                   {x - half, y - half}})}));
    layer.addChild(*figure);
}

TEST_F(PageSaverTest, SmallThumbnailIsTheDevicesPartOfTheLargeOne) {
    for (auto idiom : {kpx::kUserInterfaceIdiomPad, kpx::kUserInterfaceIdiomPhone}) {
        // The idiom has to be set before the save, since it decides which part of the page the
        // small thumbnail shows.
        kpx::UIDeviceSetUserInterfaceIdiom(idiom);
        folder_ = freshFolder("page");
        auto page = PageInstance::fetchPageAtPath(folder_, nullptr);
        auto drawing = page_testing::drawingWithLayers(3);
        // One square in the middle, one near a corner that only the whole thumbnail shows.
        addSquare(*page_testing::layerAt(*drawing, 2), 0, 0, 60);
        addSquare(*page_testing::layerAt(*drawing, 2), 300, 300, 60);
        page->contents()->setArtwork(std::move(drawing));
        ns::ErrorPtr error;
        page->save(&error);
        // Put back before the first ASSERT, which could otherwise leave the test with the phone
        // idiom still set for those that follow.
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        ASSERT_EQ(error, nullptr);
        auto big = cg::Image::fromFile(folder_ + "/thumbs/768.png");
        auto small = cg::Image::fromFile(folder_ + "/thumbnail.png");
        ASSERT_TRUE(big && small);
        ASSERT_EQ(small->width(), 100u);
        // Each small pixel against the middle of the large thumbnail's part it stands for.
        const double side = idiom == kpx::kUserInterfaceIdiomPad ? 768 : 320;
        // The part lies in the middle of the large image. For the pad it is the whole, from 0 to
        // 768. For the phone the origin is (768 - 320) / 2 = 224, so it runs from 224 to 544.
        const double origin = (768 - side) / 2;
        int mismatches = 0;
        int red = 0;
        for (std::size_t y = 0; y < 100; ++y) {
            for (std::size_t x = 0; x < 100; ++x) {
                // Adding 0.5 aims at the middle of the small pixel. On the phone one small pixel
                // covers 3.2 large ones, so x = 0 reads column 225 and x = 99 reads column 542. On
                // the pad the step is 7.68 and the same pixels read columns 3 and 764.
                const auto expected = big->pixel(std::size_t(origin + (x + 0.5) * side / 100),
                                                 std::size_t(origin + (y + 0.5) * side / 100));
                const auto actual = small->pixel(x, y);
                red += actual[1] < 128 ? 1 : 0;
                if (std::abs(int(expected[1]) - int(actual[1])) > 128) ++mismatches;
            }
        }
        // Edges of the squares may resample either way.
        EXPECT_LT(mismatches, 60) << int(idiom);
        // Without some red in the small image, two blank thumbnails would also agree.
        EXPECT_GT(red, 0);
    }
}

// Everything due: thumbnails, page.xml, the swatch file and the drawing.
void editEverything(PageInstance& page) {
    // The quarter turn makes the drawing file due as well, which a plain pan would not. Tests look
    // for exactly this matrix in page.xml to tell the new file from the old one.
    page.editState()->setViewTransform({0, 1, -1, 0, 3, 4});
    page.palette()->setSwatchColor3(KPXColorValue::colorWithRedGreenBlue(0.5f, 0.5f, 0.5f));
    // Brings the top layer to two children, the number that the reopened drawings are checked for.
    page_testing::stroke(*page.editState(), *page_testing::layerAt(*page.contents()->artwork(), 3));
}

// All three marks must outlive a failed save. If one were cleared, the next save would take that
// part for written and leave its file out.
void expectUnsaved(PageInstance& page) {
    EXPECT_TRUE(page.editState()->hasUnsavedChanges());
    EXPECT_TRUE(page.palette()->hasUnsavedChanges());
    EXPECT_TRUE(page.contents()->hasUnsavedChanges());
}

TEST_F(PageSaverTest, WriteFailureAtEachStepReplacesNothing) {
    // The writes through temporary files, in order: the two thumbnails, page.xml, the swatch file.
    for (int failing = 1; failing <= 4; ++failing) {
        folder_ = freshFolder("page");
        auto page = savedPage();
        editEverything(*page);
        // Taken after the edits, which change only the page in memory, so the state still shows
        // the files of the first save.
        const FolderState before = folderState(folder_);
        int writes = 0;
        ns::FileFaults::setHook([&](ns::fileops::Op step) {
            if (step != ns::fileops::Op::Write) return 0;
            // Returning 0 lets the step go on, an errno makes it fail. With failing = 3 the two
            // thumbnails are written and page.xml gets ENOSPC. The count then moves past 3, so no
            // later write fails.
            return ++writes == failing ? ENOSPC : 0;
        });
        ns::ErrorPtr error;
        EXPECT_TRUE(page->save(&error)) << failing;
        ns::FileFaults::clear();
        EXPECT_NE(error, nullptr) << failing;
        // The replacements written before the failure stay pending under their temporary names.
        FolderState targets = folderState(folder_);
        std::erase_if(targets, [](const auto& entry) { return entry.first.ends_with(".tmp"); });
        // Equal inodes show that no replacement was moved into place. The save has to write all of
        // them before it renames the first.
        EXPECT_EQ(targets, before) << "write " << failing;
        expectUnsaved(*page);

        // The next save puts everything in place, and nothing incomplete.
        EXPECT_TRUE(page->save(&error));
        // The variable still held the failure of the first try, so a save that succeeds must also
        // reset it.
        EXPECT_EQ(error, nullptr);
        const auto files = listFiles(folder_);
        for (const auto& name : files) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        EXPECT_EQ(files, (std::set<std::string>{"artwork.fxg", "colortheme.tse", "page.xml", "thumbnail.png",
                                                "thumbs/768.png"}));
        EXPECT_EQ(pageXML().viewTransform(), (cg::AffineTransform{0, 1, -1, 0, 3, 4}));
        EXPECT_FALSE(page->editState()->hasUnsavedChanges());
        EXPECT_FALSE(page->contents()->hasUnsavedChanges());
        // The five files listed above. A temporary file left in the package's records would raise
        // the count.
        EXPECT_EQ(page->resources()->count(), 5);
    }
}

// The drawing file is not among the writes counted in the test above, so a real limit on file size
// makes it fail here.
TEST_F(PageSaverTest, DrawingFileFailureReplacesNothing) {
    auto page = savedPage();
    // A drawing file far larger than the other files, so that a file size limit between the two fails
    // only the drawing file.
    auto& layer = *page_testing::layerAt(*page->contents()->artwork(), 3);
    for (int i = 0; i < 2000; ++i) page_testing::addFigure(layer);
    editEverything(*page);
    const FolderState before = folderState(folder_);

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write fails with EFBIG and the save can report it.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Only the soft limit is lowered, to 65536 bytes. The hard limit stays as it was, so the soft
    // one can be raised again without privileges.
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    ns::ErrorPtr error;
    page->save(&error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler are restored before any check, so a failing ASSERT cannot leave them in
    // force for later tests.
    std::signal(SIGXFSZ, previous);

    ASSERT_NE(error, nullptr);
    FolderState targets = folderState(folder_);
    std::erase_if(targets, [](const auto& entry) { return entry.first.ends_with(".tmp"); });
    EXPECT_EQ(targets, before);
    expectUnsaved(*page);

    EXPECT_TRUE(page->save(&error));
    EXPECT_EQ(error, nullptr);
    auto again = reopened();
    // The figure of savedPage, the 2000 added here and the stroke of editEverything make 2002.
    EXPECT_EQ(page_testing::layerAt(*again->contents()->artwork(), 3)->numChildren(), 2002u);
}

TEST_F(PageSaverTest, CommitFailureIsReportedAndThePageStaysUnsaved) {
    auto page = savedPage();
    const std::string oldPage = readText(folder_ + "/page.xml");
    editEverything(*page);
    // Only a rename onto page.xml fails. The replacements have all been written by then, so the
    // error falls in the step that puts them in place.
    ns::FileFaults::set(ns::FileFault::failing(1, EIO, true).of(ns::fileops::Op::Rename).where(
        [](const std::string& target) { return ns::hasSuffix(target, "/page.xml"); }));
    ns::ErrorPtr error;
    page->save(&error);
    ns::FileFaults::clear();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(readText(folder_ + "/page.xml"), oldPage);
    expectUnsaved(*page);
    // After a failed write the pending replacements may stay, but after a failed rename no
    // temporary file may be left.
    for (const auto& name : listFiles(folder_)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;

    EXPECT_TRUE(page->save(&error));
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(pageXML().viewTransform(), (cg::AffineTransform{0, 1, -1, 0, 3, 4}));
    // The reopened page shows the stroke that the failed save had not put in place.
    auto again = reopened();
    EXPECT_EQ(page_testing::layerAt(*again->contents()->artwork(), 3)->numChildren(), 2u);
}

// The page goes on being edited while its saver writes the snapshot: what changed after the snapshot is
// not marked saved, the file holds the page as the snapshot found it, and the next save writes the rest.
TEST_F(PageSaverTest, ChangesAfterTheSnapshotAwaitTheNextSave) {
    struct Case {
        const char* what;
        // Runs between taking the snapshot and writing it. The function after it asks only the
        // part of the page that this edit touches.
        std::function<void(PageInstance&)> edit;
        std::function<bool(PageInstance&)> unsaved;
    } cases[] = {
        {"stroke",
         [](PageInstance& p) {
             page_testing::stroke(*p.editState(), *page_testing::layerAt(*p.contents()->artwork(), 3));
         },
         [](PageInstance& p) { return p.contents()->hasUnsavedChanges(); }},
        {"pan", [](PageInstance& p) { p.editState()->setViewTransform({0, 1, -1, 0, 9, 9}); },
         [](PageInstance& p) { return p.editState()->hasUnsavedChanges(); }},
        {"layer",
         [](PageInstance& p) { p.editState()->makeLayerActive(page_testing::layerAt(*p.contents()->artwork(), 1)); },
         [](PageInstance& p) { return p.editState()->hasUnsavedChanges(); }},
        {"swatch", [](PageInstance& p) { p.palette()->setSwatchColor4(KPXColorValue::colorWithRedGreenBlue(0, 0, 1)); },
         [](PageInstance& p) { return p.palette()->hasUnsavedChanges(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder_ = freshFolder("page");
        auto page = savedPage();
        editEverything(*page);
        // The saver takes its snapshot here. Everything that savePage writes below must come from
        // this moment, not from the live page.
        auto saver = PageInstanceSaver::saverFor(page);
        c.edit(*page);
        ns::ErrorPtr error;
        EXPECT_TRUE(saver->savePage(&error));
        ASSERT_EQ(error, nullptr);
        // Marks as saved only what the snapshot held. Clearing the marks outright would lose the
        // late edit, since the next save would find nothing due.
        saver->finishSave();
        EXPECT_TRUE(c.unsaved(*page)) << "marked saved, though the file does not hold it";
        // In the stroke case the live layer already has three children, but the file must hold the
        // two of the snapshot. The transform below works alike: the pan case has moved on to 9, 9
        // while page.xml keeps 3, 4.
        EXPECT_EQ(page_testing::layerAt(*reopened()->contents()->artwork(), 3)->numChildren(), 2u);
        EXPECT_EQ(pageXML().viewTransform(), (cg::AffineTransform{0, 1, -1, 0, 3, 4}));

        EXPECT_FALSE(saveAndList(*page).empty());
        EXPECT_FALSE(page->editState()->hasUnsavedChanges());
        EXPECT_FALSE(page->palette()->hasUnsavedChanges());
        EXPECT_FALSE(page->contents()->hasUnsavedChanges());
    }
}

// A save that lets a stroke go on leaves its preview out of the file, and the drawing stays unsaved.
TEST_F(PageSaverTest, AGraphicLeftOutIsNotSavedAndTheDrawingStaysUnsaved) {
    auto page = savedPage();
    auto& layer = *page_testing::layerAt(*page->contents()->artwork(), 3);
    page_testing::addFigure(layer);
    page_testing::addFigure(layer);
    ASSERT_EQ(layer.numChildren(), 3u);
    // The last child is the graphic to leave out: the layer keeps three in memory and the file
    // gets two. The drawing has to stay unsaved, or the third would never reach the file.
    auto saver = PageInstanceSaver::saverFor(page, layer.getLastChild());
    ns::ErrorPtr error;
    EXPECT_TRUE(saver->savePage(&error));
    ASSERT_EQ(error, nullptr);
    saver->finishSave();
    EXPECT_EQ(layer.numChildren(), 3u);
    EXPECT_TRUE(page->contents()->hasUnsavedChanges());
    EXPECT_EQ(page_testing::layerAt(*reopened()->contents()->artwork(), 3)->numChildren(), 2u);
}

}  // namespace
