/*
 * Tests three small pieces of the model: the per-version flags kept between runs, the clipboard
 * record for a copied drawing, and the decoding of colours archived under older class names. They
 * share no state. The clipboard tests count destructions and change notices, so they show who owns
 * the drawing and when observers hear of it.
 */
#include <gtest/gtest.h>

#include "app/Classes/model/archived_color_names.h"
#include "app/Classes/model/clipboard_data.h"
#include "app/Classes/model/version_state.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/property_list.h"

namespace {

TEST(VersionState, LoadsTheCurrentVersionAndStartsOverForAnother) {
    struct Case {
        // What an earlier run left behind; the two flags after it are the values expected once the
        // state is built.
        ns::Value stored;
        bool whatsNew;
        bool dld;
    };
    const Case cases[] = {
        {ns::Value(), false, false},
        {ns::Dictionary{{"version", "2.9.1"}, {"whatsNewDisplayed", true}, {"dldCleared", true}}, false, false},
        {ns::Dictionary{{"version", "2.9.2"}, {"whatsNewDisplayed", true}, {"dldCleared", false}}, true, false},
        {ns::Dictionary{{"whatsNewDisplayed", true}, {"dldCleared", true}}, true, true},  // no version: the current one
        {ns::Dictionary{{"version", 3}, {"whatsNewDisplayed", true}}, false, false},
        {ns::Value("not a dictionary"), false, false},
    };
    for (const auto& c : cases) {
        VersionState state(c.stored);
        // The current version is reported in every case, even for a stored 2.9.1 or a number in
        // place of text. In those two cases the stored flags are dropped as well.
        EXPECT_EQ(state.version(), "2.9.2");
        EXPECT_EQ(state.whatsNewDisplayed(), c.whatsNew);
        EXPECT_EQ(state.dldCleared(), c.dld);
    }
    EXPECT_EQ(VersionState::currentVersion(), "2.9.2");
}

TEST(VersionState, DictionaryForm) {
    VersionState state;
    state.setWhatsNewDisplayed(true);
    EXPECT_EQ(ns::Value(state.dictionary()),
              ns::Value(ns::Dictionary{{"version", "2.9.2"}, {"whatsNewDisplayed", true}, {"dldCleared", false}}));
    // The constructor starts over for a foreign version, while this call takes the dictionary as
    // it is.
    state.loadVersionStateFromDictionary(ns::Value(ns::Dictionary{{"version", "1.0"}, {"dldCleared", true}}));
    EXPECT_EQ(state.version(), "1.0");  // loading alone does not start over
    EXPECT_TRUE(state.dldCleared());
    // The flag was true before, but the loaded dictionary does not mention it, so loading resets
    // it and does not keep the old value.
    EXPECT_FALSE(state.whatsNewDisplayed());
}

// The clipboard never looks into its drawing, so a stand-in allocation serves; the deleter counts.
std::shared_ptr<artwork::Artwork> standInArtwork(int& destroyed) {
    // The int is never used as an Artwork. The deleter casts the pointer back so that delete
    // matches the type that new made. The counter is captured by reference and must outlive the
    // last owner of the drawing.
    auto* storage = new int(0);
    return std::shared_ptr<artwork::Artwork>(reinterpret_cast<artwork::Artwork*>(storage), [&destroyed](artwork::Artwork* p) {
        ++destroyed;
        delete reinterpret_cast<int*>(p);
    });
}

TEST(ClipboardData, ReplacingDestroysTheOldDrawingAndAnnouncesOnce) {
    auto clipboard = std::make_shared<ClipboardData>();
    EXPECT_EQ(clipboard->copiedArtwork(), nullptr);
    EXPECT_EQ(clipboard->copiedArtworkSource(), 0);
    EXPECT_EQ(clipboard->copyTimestamp(), 0);

    int changes = 0;
    auto token = ns::observeKeyPath(clipboard, "copiedArtwork", ns::NSKeyValueObservingOptionNew,
                                    [&](const ns::KeyValueChange&) { ++changes; });
    int destroyed = 0;
    clipboard->setCopiedArtworkSource(standInArtwork(destroyed), ClipboardData::kSourceCopied);
    EXPECT_NE(clipboard->copiedArtwork(), nullptr);
    EXPECT_EQ(clipboard->copiedArtworkSource(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(clipboard->valueForKey("copiedArtwork").isNil());

    clipboard->setCopiedArtworkSource(nullptr, ClipboardData::kSourceCleared);
    // The clipboard was the drawing's one owner, so clearing the record destroys it at once.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(clipboard->copiedArtworkSource(), 0);
    EXPECT_TRUE(clipboard->valueForKey("copiedArtwork").isNil());

    clipboard->setCopiedArtworkSource(nullptr, ClipboardData::kSourceFetched);  // clearing an empty record
    // Going from no drawing to no drawing is not a change: no notice is sent, and the source stays
    // 0 although another one was passed.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(clipboard->copiedArtworkSource(), 0);
}

TEST(ClipboardData, TheHeldDrawingAgainChangesNothing) {
    auto clipboard = std::make_shared<ClipboardData>();
    int destroyed = 0;
    auto drawing = standInArtwork(destroyed);
    clipboard->setCopiedArtworkSource(drawing, ClipboardData::kSourceFetched);
    int changes = 0;
    auto token = ns::observeKeyPath(clipboard, "copiedArtwork", ns::NSKeyValueObservingOptionNew,
                                    [&](const ns::KeyValueChange&) { ++changes; });
    clipboard->setCopiedArtworkSource(drawing, ClipboardData::kSourceCopied);
    // The source keeps the value from the first call. Setting the held drawing again is ignored as
    // a whole, its new source included.
    EXPECT_EQ(clipboard->copiedArtworkSource(), 2);
    EXPECT_EQ(changes, 0);
    // With the test's reference gone, the clipboard alone keeps the drawing alive.
    drawing.reset();
    EXPECT_EQ(destroyed, 0);
    clipboard.reset();
    EXPECT_EQ(destroyed, 1);  // destroyed with the record
}

TEST(ArchivedColorNames, OldClassNamesDecodeIntoTheFrameworkClasses) {
    // The archive names its classes ColorValue and ColorSpace, so the old names must be registered
    // before anything is decoded.
    registerArchivedColorNames();
    // An archive refers to its objects by their index in the $objects array, wrapped in a
    // dictionary like this one.
    auto uid = [](long long n) { return ns::Value(ns::Dictionary{{"CF$UID", n}}); };
    // The root is object 1, the colour, with its class at 2 and its colour space at 3. The space
    // has its class at 4 and its name at 5, the text HSB.
    const ns::Value archive(ns::Dictionary{
        {"$archiver", "NSKeyedArchiver"},
        {"$version", 100000},
        {"$top", ns::Dictionary{{"root", uid(1)}}},
        {"$objects", ns::Array{
            "$null",
            ns::Dictionary{{"$class", uid(2)}, {"colorSpace", uid(3)}, {"0", 0.5}, {"1", 0.25}, {"2", 1.0}},
            ns::Dictionary{{"$classname", "ColorValue"}, {"$classes", ns::Array{"ColorValue", "NSObject"}}},
            ns::Dictionary{{"$class", uid(4)}, {"name", uid(5)}},
            ns::Dictionary{{"$classname", "ColorSpace"}, {"$classes", ns::Array{"ColorSpace", "NSObject"}}},
            "HSB",
        }},
    });
    ns::ErrorPtr error;
    auto value = ns::KeyedUnarchiver::unarchiveObjectWithData(*ns::dataFromPropertyList(archive, ns::PropertyListFormat::Binary),
                                                               &error)
                     .objectAs<KPXColorValue>();
    ASSERT_TRUE(value) << (error ? error->localizedDescription() : "");
    EXPECT_EQ(value->colorSpace(), KPXColorSpace::defaultHSB());
    // 0.5, 0.25 and 1.0 have exact binary forms, so the narrowing to float loses nothing and plain
    // equality holds.
    EXPECT_EQ(value->component(0), 0.5f);
    EXPECT_EQ(value->component(1), 0.25f);
    EXPECT_EQ(value->component(2), 1.0f);
}

}  // namespace
