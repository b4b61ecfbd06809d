/*
 * Checks how settings are written and read back through the base, standard and memory storages,
 * and how text is turned into numbers and booleans. The standard storage works on the process-wide
 * user defaults, so several tests look there directly to see the stored form. It keeps floats as
 * rounded text, whereas the memory storage keeps the numbers themselves. A default is returned
 * only when the key is absent; a value of the wrong kind gives zero or no string instead.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>

#include "app/Classes/model/model_settings_storage.h"
#include "platform/foundation/user_defaults.h"

namespace {

class SettingsStorageTest : public ::testing::Test {
protected:
    // Each test starts and ends with a new standard defaults instance. This does not erase
    // synchronized values, which the persistence test reads back after the same call.
    void SetUp() override { ns::UserDefaults::resetStandardUserDefaults(); }
    void TearDown() override { ns::UserDefaults::resetStandardUserDefaults(); }

    // The base storage and both concrete ones.
    std::vector<std::shared_ptr<ModelSettingsStorage>> allStorages() {
        return {std::make_shared<ModelSettingsStorage>(), ModelSettingsStorage::standardSettingsStorage(),
                ModelSettingsStorage::memorySettingsStorage()};
    }
};

// Defaults must come back untouched: 0.37 would turn into 0.4 if it went through the text format
// used for storing. No test here writes "k" to the standard or memory storage, and this one
// depends on that.
TEST_F(SettingsStorageTest, AbsentKeysGiveTheExactDefault) {
    for (const auto& storage : allStorages()) {
        EXPECT_FALSE(storage->hasKey("k"));
        EXPECT_EQ(storage->stringForKeyDefaultValue("k", "fallback"), "fallback");
        EXPECT_EQ(storage->stringForKeyDefaultValue("k", std::nullopt), std::nullopt);
        EXPECT_EQ(storage->integerForKeyDefaultValue("k", -7), -7);
        EXPECT_EQ(storage->floatForKeyDefaultValue("k", 0.37f), 0.37f);
        EXPECT_EQ(storage->doubleForKeyDefaultValue("k", 0.123456789), 0.123456789);
        EXPECT_TRUE(storage->boolForKeyDefaultValue("k", true));
        EXPECT_TRUE(storage->objectForKey("k").isNull());
    }
}

// Setters of the base class accept a value and drop it, which is also what a subclass gets for any
// setter it does not override.
TEST_F(SettingsStorageTest, TheBaseStorageKeepsNothing) {
    ModelSettingsStorage base;
    base.setIntegerForKey(5, "k");
    base.setStringForKey("t", "k");
    base.setObjectForKey(ns::Value(1), "k");
    EXPECT_FALSE(base.hasKey("k"));
    EXPECT_EQ(base.integerForKeyDefaultValue("k", 3), 3);
}

// Each row writes a number, checks the exact text in the defaults, then reads that text back as
// float and double. Rounding is therefore permanent: 0.37 is stored as "0.4" and returns as 0.4.
TEST_F(SettingsStorageTest, StandardFloatsAreStoredAsText) {
    auto storage = ModelSettingsStorage::standardSettingsStorage();
    auto defaults = ns::UserDefaults::standard();
    struct Case {
        std::function<void()> write;
        const char* key;
        const char* text;
        double read;
    };
    // 12.25 and -1.5 are exact in binary and lie halfway, so they round to the even digit, giving
    // "12.2" and "-2". The width in "%3.0f" pads 3 to "  3", and reading has to skip those blanks.
    const Case cases[] = {
        {[&] { storage->setFloatForKey(0.37f, "a"); }, "a", "0.4", 0.4},
        {[&] { storage->setFloatForKey(0.6f, "b"); }, "b", "0.6", 0.6},
        {[&] { storage->setFloatForKeyFormatSpecifier(0.333f, "c", "%4.2f"); }, "c", "0.33", 0.33},
        {[&] { storage->setDoubleForKey(12.25, "d"); }, "d", "12.2", 12.2},
        {[&] { storage->setDoubleForKeyFormatSpecifier(3.0, "e", "%3.0f"); }, "e", "  3", 3},
        {[&] { storage->setFloatForKeyFormatSpecifier(-1.5f, "f", "%2.0f"); }, "f", "-2", -2},
    };
    for (const auto& c : cases) {
        c.write();
        EXPECT_EQ(defaults->objectForKey(c.key), ns::Value(c.text)) << c.key;
        // The default 99 matches no row, so a missed key can't look like a successful read.
        EXPECT_FLOAT_EQ(storage->floatForKeyDefaultValue(c.key, 99), float(c.read)) << c.key;
        EXPECT_DOUBLE_EQ(storage->doubleForKeyDefaultValue(c.key, 99), c.read) << c.key;
    }
}

TEST_F(SettingsStorageTest, StandardReadsOfOtherKinds) {
    auto storage = ModelSettingsStorage::standardSettingsStorage();
    auto defaults = ns::UserDefaults::standard();
    defaults->setObject(ns::Value(0.75), "number");
    EXPECT_FLOAT_EQ(storage->floatForKeyDefaultValue("number", 9), 0.75f);
    // The key exists, so neither default is used: the float read gives 0, not 9, and the string
    // read gives nothing, not "d".
    defaults->setObject(ns::Value(ns::Dictionary{{"a", 1}}), "dictionary");
    EXPECT_EQ(storage->floatForKeyDefaultValue("dictionary", 9), 0);
    EXPECT_EQ(storage->stringForKeyDefaultValue("dictionary", "d"), std::nullopt);
    // Reading skips the blank, takes 2.5e1 as 25 and stops at the x.
    defaults->setObject(ns::Value(" 2.5e1xyz"), "text");
    EXPECT_DOUBLE_EQ(storage->doubleForKeyDefaultValue("text", 9), 25);
    defaults->setObject(ns::Value("abc"), "letters");
    EXPECT_EQ(storage->doubleForKeyDefaultValue("letters", 9), 0);
}

TEST_F(SettingsStorageTest, StandardValuesPersist) {
    {
        auto storage = ModelSettingsStorage::standardSettingsStorage();
        storage->setStringForKey("brush2", "tool");
        storage->setIntegerForKey(-3, "count");
        storage->setBoolForKey(true, "flag");
        storage->setFloatForKey(2.25f, "size");
        storage->setObjectForKey(ns::Value(ns::Dictionary{{"version", "2.9.2"}}), "versionState");
        // Has to come before the reset below, so that the values are written out before the
        // standard instance is replaced.
        storage->synchronize();
    }
    ns::UserDefaults::resetStandardUserDefaults();
    auto storage = ModelSettingsStorage::standardSettingsStorage();
    EXPECT_EQ(storage->stringForKeyDefaultValue("tool", std::nullopt), "brush2");
    EXPECT_EQ(storage->integerForKeyDefaultValue("count", 0), -3);
    EXPECT_TRUE(storage->boolForKeyDefaultValue("flag", false));
    EXPECT_FLOAT_EQ(storage->floatForKeyDefaultValue("size", 0), 2.2f);  // "%3.1f" of 2.25
    EXPECT_EQ(storage->objectForKey("versionState")["version"].stringValue(), "2.9.2");
    // Storing no string removes the key, so later reads fall back to their default.
    storage->setStringForKey(std::nullopt, "tool");
    EXPECT_FALSE(storage->hasKey("tool"));
}

// Stored text must read the same whatever the user's locale, or a file written with a decimal
// point would be misread under a comma locale.
TEST_F(SettingsStorageTest, TextFormatsIgnoreTheProcessLocale) {
    bool switched = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
        // setlocale returns null for a locale that is not installed. If none of the names works,
        // the test still runs in the current locale.
        if (std::setlocale(LC_ALL, name)) {
            switched = true;
            break;
        }
    }
    auto storage = ModelSettingsStorage::standardSettingsStorage();
    storage->setFloatForKeyFormatSpecifier(0.25f, "f", "%4.2f");
    EXPECT_EQ(ns::UserDefaults::standard()->objectForKey("f"), ns::Value("0.25"));
    EXPECT_FLOAT_EQ(storage->floatForKeyDefaultValue("f", 0), 0.25f);
    ns::UserDefaults::standard()->setObject(ns::Value("1,5"), "comma");
    EXPECT_FLOAT_EQ(storage->floatForKeyDefaultValue("comma", 0), 1.0f);  // a comma is no decimal point
    // The locale belongs to the whole process, so it is put back for later tests. The checks above
    // are EXPECTs, which don't leave the test early and skip this.
    if (switched) std::setlocale(LC_ALL, "C");
}

// Values convert between kinds on reading: the integer 5 reads as 5.0 and as true, and the text
// "12" reads as 12.
TEST_F(SettingsStorageTest, MemoryStorage) {
    auto storage = ModelSettingsStorage::memorySettingsStorage();
    storage->setIntegerForKey(5, "i");
    EXPECT_TRUE(storage->hasKey("i"));
    EXPECT_EQ(storage->floatForKeyDefaultValue("i", 0), 5.0f);
    EXPECT_TRUE(storage->boolForKeyDefaultValue("i", false));
    storage->setFloatForKey(0.37f, "f");
    EXPECT_EQ(storage->floatForKeyDefaultValue("f", 0), 0.37f);  // numbers, not text: nothing is rounded
    storage->setDoubleForKey(0.123456789, "d");
    EXPECT_EQ(storage->doubleForKeyDefaultValue("d", 0), 0.123456789);
    storage->setBoolForKey(false, "b");
    // The default is the opposite of the stored value, so a false that is held can be told from a
    // missing key.
    EXPECT_FALSE(storage->boolForKeyDefaultValue("b", true));
    storage->setStringForKey("12", "s");
    EXPECT_EQ(storage->integerForKeyDefaultValue("s", 0), 12);
    EXPECT_EQ(storage->stringForKeyDefaultValue("s", std::nullopt), "12");
    storage->setStringForKey(std::nullopt, "s");
    EXPECT_FALSE(storage->hasKey("s"));

    // Objects and formatted numbers keep the base behaviour and are not held.
    storage->setObjectForKey(ns::Value(1), "o");
    storage->setFloatForKeyFormatSpecifier(1, "g", "%4.2f");
    EXPECT_FALSE(storage->hasKey("o"));
    EXPECT_FALSE(storage->hasKey("g"));
    // Even a key that is held gives no object here, because object reads keep the base behaviour
    // as well.
    EXPECT_TRUE(storage->objectForKey("i").isNull());
    EXPECT_TRUE(ns::UserDefaults::standard()->objectForKey("i").isNull());
}

// Parsing takes the longest valid number at the front and ignores the rest. An exponent without
// digits is not part of it, so "1e" gives 1, and text with no leading number gives 0.
TEST(SettingsText, LeadingNumbersAndBooleans) {
    const std::pair<const char*, double> numbers[] = {
        {"0.4", 0.4}, {"  -3.5abc", -3.5}, {"+2", 2}, {".5", 0.5}, {"5.", 5}, {"1e3", 1000}, {"1e", 1}, {"", 0}, {"x1", 0}, {"-", 0},
    };
    for (const auto& [text, value] : numbers) EXPECT_DOUBLE_EQ(settings_text::leadingNumber(text), value) << text;
    // Signs and zeros in front don't decide the answer: "-007" is true because of the 7, while
    // "000" has nothing after its zeros and is false.
    const std::pair<const char*, bool> bools[] = {
        {"YES", true}, {"true", true}, {" 1", true}, {"-007", true}, {"0", false}, {"NO", false}, {"", false}, {"000", false},
    };
    for (const auto& [text, value] : bools) EXPECT_EQ(settings_text::leadingBool(text), value) << text;
}

}  // namespace
