/*
 * Exercises the defaults store against a real property list file: typed reads, saving,
 * notifications, refused values and failed writes. The fixture gives the tests one path and resets
 * shared state around each of them. To see what is on disk, the tests make a second object on the
 * same path, since an object reads its file when it is constructed.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_operations.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"

namespace {

class UserDefaultsTest : public testing::Test {
protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::UserDefaults::resetStandardUserDefaults();
        // The test of the later loop pass expects no file here at its start, so the data root must
        // not carry one over from an earlier test.
        path = ns::paths::dataRoot() + "/settings.plist";
    }
    void TearDown() override {
        // Faults go first, because the reset below writes pending changes and an active hook could
        // make that write fail.
        ns::FileFaults::clear();
        ns::UserDefaults::resetStandardUserDefaults();
        ns::RunLoop::main().resetForTesting();
    }
    std::string path;
};

TEST_F(UserDefaultsTest, TypedReadsOfStoredRegisteredAndMissingKeys) {
    auto defaults = ns::UserDefaults::make(path);
    defaults->registerDefaults({{"size", 12}, {"name", "brush"}, {"enabled", true}});
    defaults->setInteger(7, "size");
    defaults->setDouble(0.25, "opacity");
    defaults->setString("3.5", "text");
    defaults->setObject(ns::Array{1, "two"}, "list");

    struct Case {
        std::string key;
        std::int64_t integer;
        double real;
        bool flag;
        std::optional<std::string> text;
    };
    const std::vector<Case> cases = {
        {"size", 7, 7.0, true, "7"},            // stored wins over registered
        {"name", 0, 0.0, false, "brush"},       // registered
        {"enabled", 1, 1.0, true, "1"},         // registered bool
        {"opacity", 0, 0.25, true, "0.25"},     // a real as text
        {"text", 3, 3.5, true, "3.5"},          // text read as numbers
        {"list", 0, 0.0, false, std::nullopt},  // a container has no number or text form
        {"missing", 0, 0.0, false, std::nullopt},
    };
    // A real is cut to its whole part for the integer read, so 0.25 gives 0, yet it is true as a
    // flag because it is not zero. The text "brush" reads as 0 and false.
    for (const auto& c : cases) {
        EXPECT_EQ(defaults->integerForKey(c.key), c.integer) << c.key;
        EXPECT_DOUBLE_EQ(defaults->doubleForKey(c.key), c.real) << c.key;
        EXPECT_EQ(defaults->boolForKey(c.key), c.flag) << c.key;
        EXPECT_EQ(defaults->stringForKey(c.key), c.text) << c.key;
    }
    EXPECT_EQ(defaults->arrayForKey("list")->size(), 2u);
    EXPECT_FALSE(defaults->dictionaryForKey("list").has_value());
    EXPECT_TRUE(defaults->objectForKey("missing").isNull());

    defaults->removeObjectForKey("size");
    EXPECT_EQ(defaults->integerForKey("size"), 12);  // back to the registered value
    defaults->setObject(ns::Value(), "name");         // null removes; the registered value stays
    EXPECT_EQ(defaults->stringForKey("name"), "brush");
    auto all = defaults->dictionaryRepresentation();
    EXPECT_EQ(all["size"].integerValue(), 12);
    EXPECT_EQ(all["opacity"].realValue(), 0.25);
}

TEST_F(UserDefaultsTest, PersistsAcrossInstances) {
    {
        auto first = ns::UserDefaults::make(path);
        first->registerDefaults({{"registered", "only in memory"}});
        first->setBool(true, "flag");
        first->setObject(ns::Dictionary{{"a", 1.5}}, "dict");
        first->setObject(ns::Data{1, 2, 3}, "bytes");
        ns::ErrorPtr error;
        EXPECT_TRUE(first->synchronize(&error));
        // Still unsaved when the block ends, which drops the last owner, so the destructor writes
        // it. The save posted to the run loop holds a weak pointer and does not keep the object
        // alive.
        first->setInteger(99, "written by the destructor");
    }
    auto second = ns::UserDefaults::make(path);
    EXPECT_TRUE(second->boolForKey("flag"));
    EXPECT_EQ((*second->dictionaryForKey("dict"))["a"].realValue(), 1.5);
    EXPECT_EQ(*second->dataForKey("bytes"), (ns::Data{1, 2, 3}));
    EXPECT_EQ(second->integerForKey("written by the destructor"), 99);
    EXPECT_TRUE(second->objectForKey("registered").isNull());
}

TEST_F(UserDefaultsTest, ChangesReachTheFileOnALaterPassOfTheMainLoop) {
    auto defaults = ns::UserDefaults::make(path);
    defaults->setInteger(1, "a");
    defaults->setInteger(2, "b");
    // Both changes so far are in memory, with one save posted to the main loop.
    EXPECT_FALSE(std::filesystem::exists(path));
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(ns::UserDefaults::make(path)->integerForKey("b"), 2);
}

TEST_F(UserDefaultsTest, StandardDefaultsLiveInLibraryPreferences) {
    auto standard = ns::UserDefaults::standard();
    EXPECT_EQ(standard, ns::UserDefaults::standard());
    EXPECT_EQ(standard->path(), ns::paths::libraryDirectory() + "/Preferences/Dorvo.plist");
    standard->setString("kept", "key");
    ns::UserDefaults::resetStandardUserDefaults();  // writes, then forgets
    EXPECT_TRUE(std::filesystem::exists(ns::paths::libraryDirectory() + "/Preferences/Dorvo.plist"));
    auto reread = ns::UserDefaults::standard();
    // The old pointer is still held, so its address cannot be reused and a different pointer
    // proves a new object.
    EXPECT_NE(reread, standard);
    EXPECT_EQ(reread->stringForKey("key"), "kept");
}

TEST_F(UserDefaultsTest, EveryChangePostsTheChangeNotification) {
    auto defaults = ns::UserDefaults::make(path);
    int posted = 0;
    auto token = ns::NotificationCenter::defaultCenter()->addObserver(
        ns::NSUserDefaultsDidChangeNotification, defaults, [&](const ns::Notification&) { ++posted; });
    defaults->setInteger(1, "a");
    defaults->setInteger(1, "a");
    defaults->removeObjectForKey("a");
    defaults->removeObjectForKey("never there");
    // Storing an equal value still counts as a change, so both calls with 1 post, and the removal
    // makes three. Removing a key that was not stored posts nothing.
    EXPECT_EQ(posted, 3);
}

TEST_F(UserDefaultsTest, RefusesValuesAPropertyListCannotHold) {
    auto defaults = ns::UserDefaults::make(path);
    defaults->setInteger(5, "good");
    // The check descends into containers, so a null beside a good item refuses the whole array.
    EXPECT_FALSE(defaults->setObject(ns::Array{1, ns::Value()}, "bad"));
    EXPECT_TRUE(defaults->objectForKey("bad").isNull());
    EXPECT_TRUE(defaults->synchronize());  // one bad value never blocks saving the others
    EXPECT_EQ(ns::UserDefaults::make(path)->integerForKey("good"), 5);
}

TEST_F(UserDefaultsTest, FailedWriteKeepsTheOldFileAndTheChangesPending) {
    auto defaults = ns::UserDefaults::make(path);
    defaults->setInteger(1, "value");
    ASSERT_TRUE(defaults->synchronize());
    defaults->setInteger(2, "value");
    // The hook fails the rename, the step that would put the new file in place of the old one, and
    // lets the other steps pass.
    ns::FileFaults::setHook([](ns::fileops::Op step) { return step == ns::fileops::Op::Rename ? EIO : 0; });
    ns::ErrorPtr error;
    EXPECT_FALSE(defaults->synchronize(&error));
    EXPECT_TRUE(error != nullptr);
    EXPECT_EQ(ns::UserDefaults::make(path)->integerForKey("value"), 1);
    ns::FileFaults::clear();
    // No setter runs in between: this works because the failed save marked the changes pending
    // again. Otherwise synchronize() would find nothing to do and return true with 1 still on
    // disk.
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_EQ(ns::UserDefaults::make(path)->integerForKey("value"), 2);
}

TEST_F(UserDefaultsTest, UnreadableFileStartsEmpty) {
    ns::writeFileAtomically(path, ns::Data{'n', 'o', 't', ' ', 'a', ' ', 'p', 'l', 'i', 's', 't'});
    auto defaults = ns::UserDefaults::make(path);
    EXPECT_TRUE(defaults->dictionaryRepresentation().empty());
    defaults->setInteger(3, "fresh");
    // The new save replaces the unreadable bytes with a whole property list.
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_EQ(ns::UserDefaults::make(path)->integerForKey("fresh"), 3);
}

}  // namespace
