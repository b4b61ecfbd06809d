// The registry of document caches: saved state across a suspension, identity of file objects, change
// matching by path and the start-up clean-up.

#include "framework/Classes/model/tests/kpx_sync_fixture.h"

#include "platform/foundation/property_list.h"

namespace kpx::testing {
namespace {

// The tests work on real folders under the model root and reach the registry in two ways. Some
// write a saved state and cache folders by hand, then load a new registry over them with launch();
// others go through file objects of the running system and look at the entries and folders that
// result. A cache folder is kept by an entry that claims it or by a marker for changes not yet in
// the package, and much of what is checked is which of the two applies.
const std::string kGuidA = "0A1B2C3D-0000-4000-8000-00000000000A";
const std::string kGuidB = "0A1B2C3D-0000-4000-8000-00000000000B";

// Adds the means to lay out a saved state by hand. The guid constants serve as cache folder names,
// and launch() must be called after the state and the folders are written, because it reads them
// as it loads.
class SyncFileRegistryTest : public SyncFileSystemTest {
protected:
    // A failed ASSERT leaves only this helper, not the calling test, which would then go on with
    // no saved state or an old one.
    void writeRegistry(const ns::Array& items) {
        auto data = ns::dataFromPropertyList(ns::Value(items), ns::PropertyListFormat::Xml);
        ASSERT_TRUE(data);
        ASSERT_TRUE(ns::writeFileAtomically(modelRoot + "/data/registry", *data));
    }
    void makeCache(const std::string& name) { writeText(caches() + "/" + name + "/page.xml", "cached"); }
    // A registry loaded afresh from the root, as at launch.
    std::shared_ptr<KPXSyncFileRegistry> launch() {
        auto fresh = KPXSyncFileRegistry::registry();
        fresh->initializeAt(modelRoot);
        return fresh;
    }
};

TEST_F(SyncFileRegistryTest, LaunchWithoutSavedStateIsEmptyAndMakesTheCacheFolder) {
    // Removes the folder the fixture may already have made, so that finding it afterwards proves
    // the load created it.
    ns::FileManager::defaultManager()->removeItemAtPath(caches());
    auto fresh = launch();
    EXPECT_TRUE(fresh->knownPaths().empty());
    bool isFolder = false;
    // The order matters: fileExistsAtPath fills isFolder, and && reads it only after the call has
    // returned.
    EXPECT_TRUE(ns::FileManager::defaultManager()->fileExistsAtPath(caches(), &isFolder) && isFolder);
    EXPECT_EQ(fresh->registryPath(), modelRoot + "/data/registry");
}

TEST_F(SyncFileRegistryTest, LoadTable) {
    struct Case {
        const char* name;
        ns::Array items;
        std::vector<std::string> paths;       // entries after the load
        std::vector<std::string> goneCaches;  // cache folders deleted by the load
        std::vector<std::string> marked = {};  // caches holding changes that never reached the package
    };
    // The second and third cases differ only in the marker. The locked /A.dorvo keeps cache and
    // entry when its folder holds unpacked changes and loses both when it does not, while /B.dorvo
    // is unaffected. The malformed cases expect no entries at all, even for a well-formed
    // neighbour, but also no deleted folders.
    const std::vector<Case> cases = {
        {"plain items keep their folders",
         {ns::Dictionary{{"filePath", "/A.dorvo"}, {"cacheFile", kGuidA}},
          ns::Dictionary{{"filePath", "/B.dorvo"}, {"cacheFile", kGuidB}}},
         {"/A.dorvo", "/B.dorvo"}, {}},
        {"a locked item whose cache holds unpacked changes keeps both",
         {ns::Dictionary{{"filePath", "/A.dorvo"}, {"cacheFile", kGuidA}, {"locked", true}},
          ns::Dictionary{{"filePath", "/B.dorvo"}, {"cacheFile", kGuidB}}},
         {"/A.dorvo", "/B.dorvo"}, {}, {kGuidA}},
        {"a locked item loses its cache and entry",
         {ns::Dictionary{{"filePath", "/A.dorvo"}, {"cacheFile", kGuidA}, {"locked", true}},
          ns::Dictionary{{"filePath", "/B.dorvo"}, {"cacheFile", kGuidB}}},
         {"/B.dorvo"}, {kGuidA}},
        {"an item without cacheFile empties the registry",
         {ns::Dictionary{{"filePath", "/A.dorvo"}, {"cacheFile", kGuidA}}, ns::Dictionary{{"filePath", "/B.dorvo"}}},
         {}, {}},
        {"a cacheFile that climbs out empties the registry",
         {ns::Dictionary{{"filePath", "/A.dorvo"}, {"cacheFile", "../x"}, {"locked", true}}}, {}, {}},
        {"an item that is no dictionary empties the registry", {ns::Value("junk")}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeCache(kGuidA);
        makeCache(kGuidB);
        for (const auto& guid : c.marked) writeText(caches() + "/" + guid + "/" + kUnpackedChangesMarker, "/A.dorvo");
        // The "../x" item is marked locked, and a locked item without a marker has its cache
        // deleted. A load that trusted such a path would delete outside the cache folder, so this
        // file has to survive every case.
        writeText(modelRoot + "/data/x/keep.txt", "outside the caches");
        writeRegistry(c.items);
        auto fresh = launch();
        auto paths = fresh->knownPaths();
        EXPECT_EQ(paths, c.paths);
        for (const auto& path : paths) {
            auto entry = fresh->entryForPath(path);
            EXPECT_TRUE(entry->doesCacheExist);
            // The slash is part of the compared prefix, so a sibling folder whose name merely
            // begins like the cache folder would not pass.
            EXPECT_EQ(entry->cachePath.substr(0, caches().size() + 1), caches() + "/");
        }
        for (const auto& guid : {kGuidA, kGuidB}) {
            const bool gone = std::find(c.goneCaches.begin(), c.goneCaches.end(), guid) != c.goneCaches.end();
            EXPECT_EQ(exists(caches() + "/" + guid), !gone) << guid;
        }
        EXPECT_TRUE(exists(modelRoot + "/data/x/keep.txt"));
        // The saved state is used up by the load, in the malformed cases too, so a later launch
        // cannot read it again.
        EXPECT_FALSE(exists(modelRoot + "/data/registry"));
        // Removes the marker along with the folders. Left in place from the second case, it would
        // save the cache that the third case expects to lose.
        for (const auto& guid : {kGuidA, kGuidB}) ns::FileManager::defaultManager()->removeItemAtPath(caches() + "/" + guid);
    }
}

// Killed before the state was saved: a cache whose changes never reached the package goes back to the
// document its marker names, and the document opens with those changes; one that names a document
// with a cache of its own, or nothing usable, stays on disk untouched.
TEST_F(SyncFileRegistryTest, CleanUpGivesAMarkedCacheBackToItsDocument) {
    placeDocument("/Kept.dorvo", "packed");
    placeDocument("/Other.dorvo", "o");
    {
        // Gives the document a cache of its own, then releases the file object at the end of the
        // block, so that only the registry entry claims that cache when the clean-up runs.
        auto other = file("/Other.dorvo");
        ASSERT_EQ(other->acquireContents(unpacker()), nullptr);
    }
    makeCache(kGuidA);
    writeText(caches() + "/" + kGuidA + "/" + kUnpackedChangesMarker, "/Kept.dorvo");
    const std::string kGuidC = "0A1B2C3D-0000-4000-8000-00000000000C";
    makeCache(kGuidB);
    writeText(caches() + "/" + kGuidB + "/" + kUnpackedChangesMarker, "/Other.dorvo");
    makeCache(kGuidC);
    writeText(caches() + "/" + kGuidC + "/" + kUnpackedChangesMarker, "");
    // The clean-up runs as an operation on the queue, so its results can be read only after the
    // wait.
    system->initiate();
    KPXFileSystem::operationQueue()->waitUntilAllOperationsAreFinished();
    auto kept = registry()->entryForPath("/Kept.dorvo");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->cachePath, caches() + "/" + kGuidA);
    {
        auto opened = file("/Kept.dorvo");
        ASSERT_EQ(opened->acquireContents(unpacker()), nullptr);
        EXPECT_EQ(readText(caches() + "/" + kGuidA + "/page.xml"), "cached") << "the unpacked changes are what opens";
    }
    EXPECT_NE(registry()->entryForPath("/Other.dorvo")->cachePath, caches() + "/" + kGuidB);
    EXPECT_TRUE(exists(caches() + "/" + kGuidB));
    EXPECT_TRUE(exists(caches() + "/" + kGuidC));
}

// The item lacks cacheFile, so the load drops all entries but leaves the folder on disk. The
// clean-up then finds a folder with neither entry nor marker and removes it.
TEST_F(SyncFileRegistryTest, MalformedStateLeavesOrphansThatTheCleanUpRemoves) {
    makeCache(kGuidA);
    writeRegistry({ns::Dictionary{{"filePath", "/A.dorvo"}}});
    auto fresh = launch();
    fresh->cleanUpCache();
    EXPECT_FALSE(exists(caches() + "/" + kGuidA));
}

// Both documents have live entries at the first save, but nothing is unpacked yet, so the saved
// list is empty. Only once a is unpacked does it appear, and b still does not.
TEST_F(SyncFileRegistryTest, SaveWritesOnlyCachedEntriesAndResumeDropsTheFile) {
    placeDocument("/A.dorvo", "a");
    auto a = file("/A.dorvo");
    auto b = file("/B.dorvo");
    registry()->saveState();
    auto saved = ns::propertyListFromData(*ns::readFile(modelRoot + "/data/registry"));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->arrayValue().empty());

    a->lockCache();
    ASSERT_EQ(a->acquireContents(unpacker()), nullptr);
    registry()->saveState();
    saved = ns::propertyListFromData(*ns::readFile(modelRoot + "/data/registry"));
    ASSERT_EQ(saved->arrayValue().size(), 1u);
    const auto& item = saved->arrayValue()[0];
    EXPECT_EQ(item["filePath"].stringValue(), "/A.dorvo");
    // The saved cacheFile is only the folder name below the cache folder, not a full path.
    EXPECT_EQ(caches() + "/" + item["cacheFile"].stringValue(), *a->cachePath());
    EXPECT_TRUE(item["locked"].boolValue());

    registry()->resumeState();
    EXPECT_FALSE(exists(modelRoot + "/data/registry"));
}

TEST_F(SyncFileRegistryTest, OneObjectPerPathAndANewFolderOnceReleased) {
    auto first = file("/Sketch.dorvo");
    EXPECT_EQ(file("/Sketch.dorvo"), first);
    // The same name spelt decomposed (e + combining acute) is the same file.
    EXPECT_EQ(file("/Caf\xC3\xA9.dorvo"), file("/Cafe\xCC\x81.dorvo"));
    // Copied before the reset, since the file object that supplies it is about to go.
    const auto folder = *first->cachePath();
    // Nothing was unpacked for this file, so its entry disappears with the last reference. An
    // entry whose cache exists outlives its file object, which the clean-up tests rely on.
    first.reset();
    EXPECT_EQ(registry()->entryForPath("/Sketch.dorvo"), nullptr);
    auto second = file("/Sketch.dorvo");
    EXPECT_NE(*second->cachePath(), folder);
    // The offset of one more than the folder's length skips the slash and leaves the bare name,
    // which has to be a GUID.
    EXPECT_TRUE(kpx::isGuidString(second->cachePath()->substr(caches().size() + 1)));
}

TEST_F(SyncFileRegistryTest, RootIsTheTreeFolder) {
    auto root = system->rootFile();
    EXPECT_EQ(root->path(), "/");
    EXPECT_EQ(root->name(), "files");
    EXPECT_EQ(root->parent(), nullptr);
}

// "/A.dorvo copy.dorvo" begins with "/A.dorvo" without lying below it. Matching by plain prefix
// would hit both, so a match needs the same path or a slash right after it.
TEST_F(SyncFileRegistryTest, ChangeReachesThePathAndWhatIsBelowItOnly) {
    placeDocument("/A.dorvo", "a");
    placeDocument("/A.dorvo copy.dorvo", "copy");
    auto a = file("/A.dorvo");
    auto copy = file("/A.dorvo copy.dorvo");
    for (const auto& f : {a, copy}) ASSERT_EQ(f->acquireContents(unpacker()), nullptr);
    // With the lock, a wrong match would show up as pendingInvalidate, because a locked cache is
    // not deleted at once.
    copy->lockCache();
    registry()->didChangeFile("/A.dorvo", true);
    EXPECT_EQ(a->didChangeCount(), 1);
    EXPECT_EQ(copy->didChangeCount(), 0);
    EXPECT_FALSE(copy->entry()->pendingInvalidate);
    EXPECT_TRUE(copy->entry()->doesCacheExist);
    EXPECT_FALSE(a->entry()->doesCacheExist);
    // The neighbour can still be packed, which shows that its unpacked contents are intact.
    EXPECT_EQ(copy->updateData(packer()), nullptr);
}

// A change to the folder reaches both documents below it. The unlocked cache is deleted at once;
// the locked one is only flagged, and unlockCache carries out the deletion.
TEST_F(SyncFileRegistryTest, FolderChangeInvalidatesBelowAndLockedCachesWaitForUnlock) {
    placeDocument("/F/one.dorvo", "1");
    placeDocument("/F/two.dorvo", "2");
    auto one = file("/F/one.dorvo");
    auto two = file("/F/two.dorvo");
    for (const auto& f : {one, two}) ASSERT_EQ(f->acquireContents(unpacker()), nullptr);
    two->lockCache();
    registry()->didChangeFile("/F", true);
    EXPECT_FALSE(exists(*one->cachePath()));
    EXPECT_TRUE(exists(*two->cachePath()));
    EXPECT_TRUE(two->entry()->pendingInvalidate);
    two->unlockCache();
    EXPECT_FALSE(exists(*two->cachePath()));
    EXPECT_FALSE(two->entry()->doesCacheExist);
}

TEST_F(SyncFileRegistryTest, CleanUpRemovesUnclaimedFoldersAndCachesOfVanishedItems) {
    placeDocument("/Kept.dorvo", "k");
    placeDocument("/Gone.dorvo", "g");
    std::string goneCache;
    {
        auto kept = file("/Kept.dorvo");
        auto gone = file("/Gone.dorvo");
        ASSERT_EQ(kept->acquireContents(unpacker()), nullptr);
        ASSERT_EQ(gone->acquireContents(unpacker()), nullptr);
        // Noted while the object exists, because the entry that knows this folder must be gone
        // after the clean-up.
        goneCache = *gone->cachePath();
    }
    // Takes the package away behind the registry's back: the entry and its cache remain and now
    // belong to a document that no longer exists. The folder made next is the opposite case, a
    // cache with no entry.
    ns::FileManager::defaultManager()->removeItemAtPath(tree("/Gone.dorvo"));
    makeCache(kGuidA);
    system->initiate();
    KPXFileSystem::operationQueue()->waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(exists(caches() + "/" + kGuidA));
    EXPECT_FALSE(exists(goneCache));
    EXPECT_EQ(registry()->entryForPath("/Gone.dorvo"), nullptr);
    ASSERT_NE(registry()->entryForPath("/Kept.dorvo"), nullptr);
    EXPECT_TRUE(exists(registry()->entryForPath("/Kept.dorvo")->cachePath));
}

}  // namespace
}  // namespace kpx::testing
