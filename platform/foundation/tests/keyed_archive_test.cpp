/*
 * Checks that object graphs and property-list values survive keyed archiving, and that damaged or
 * foreign archives fail with an error. TestShape writes its fields under keys, and a factory
 * registered under its class name builds it again, so registration must come before decoding. An
 * archive is a property list with a flat object table whose entries refer to each other by index
 * under CF$UID; some tests inspect that table or write it by hand. Name mappings outlast a single
 * unarchiver unless set on one, so tests use fresh names or undo them.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/object.h"
#include "platform/foundation/property_list.h"

namespace {

// Sample class for the archiver, with a float, a text and a link to another shape. The archived
// class name is a field, so a test can write a shape under a name the unarchiver does not know.
class TestShape : public ns::Object, public ns::Coding {
public:
    static std::shared_ptr<TestShape> make(float x, std::string name, std::shared_ptr<TestShape> next = nullptr) {
        auto shape = std::make_shared<TestShape>();
        shape->x = x;
        shape->name = std::move(name);
        shape->next = std::move(next);
        return shape;
    }
    // The names go from the most specific class to the base, and end up in the archive as
    // "$classes".
    std::vector<std::string> classHierarchyForArchiver() const override { return {archivedName, "NSObject"}; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override {
        coder.encodeFloat(x, "x");
        coder.encodeObject(ns::Variant(name), "name");
        coder.encodeObject(next, "next");
        // The constants 7 and true are written, not the fields. As the fields start as 0 and
        // false, finding 7 and true after decoding proves that they came from the archive.
        coder.encodeInt32(7, "count");
        coder.encodeBool(true, "flag");
    }
    static void registerForDecoding() {
        ns::KeyedUnarchiver::registerClass("TestShape", [](ns::KeyedUnarchiver& coder) {
            auto shape = std::make_shared<TestShape>();
            shape->x = coder.decodeFloatForKey("x");
            shape->name = coder.decodeObjectForKey("name").stringValue();
            // objectAs turns the decoded object back into a shape; for the last shape of a chain
            // next was null when written and is null again here.
            shape->next = coder.decodeObjectForKey("next").objectAs<TestShape>();
            shape->count = coder.decodeInt32ForKey("count");
            shape->flag = coder.decodeBoolForKey("flag");
            return ns::Variant(shape);
        });
    }

    float x = 0;
    std::string name;
    std::shared_ptr<TestShape> next;
    std::int32_t count = 0;
    bool flag = false;
    std::string archivedName = "TestShape";
};

class KeyedArchiveTest : public ::testing::Test {
protected:
    // Runs before each test, so the same class name is registered many times in one process;
    // registering again has to be harmless.
    void SetUp() override { TestShape::registerForDecoding(); }
};

TEST_F(KeyedArchiveTest, WritesThePlatformLayout) {
    auto data = ns::KeyedArchiver::archivedDataWithRootObject(TestShape::make(1.5f, "a"));
    ASSERT_TRUE(data);
    ASSERT_GE(data->size(), 8u);
    EXPECT_EQ(std::string(data->begin(), data->begin() + 6), "bplist");
    auto archive = ns::propertyListFromData(*data);
    ASSERT_TRUE(archive);
    EXPECT_EQ((*archive)["$archiver"].stringValue(), "NSKeyedArchiver");
    EXPECT_EQ((*archive)["$version"].integerValue(), 100000);
    const auto& objects = (*archive)["$objects"].arrayValue();
    ASSERT_GE(objects.size(), 4u);
    EXPECT_EQ(objects[0].stringValue(), "$null");
    // "$top" holds only a reference. The root object itself lies in "$objects" at that index, and
    // so do its name and its class.
    const auto rootUid = (*archive)["$top"]["root"]["CF$UID"].integerValue();
    const auto& root = objects.at(rootUid);
    EXPECT_DOUBLE_EQ(root["x"].realValue(), 1.5);
    // A null pointer is written as a reference to entry 0, the "$null" text.
    EXPECT_EQ(root["next"]["CF$UID"].integerValue(), 0);
    EXPECT_EQ(objects.at(root["name"]["CF$UID"].integerValue()).stringValue(), "a");
    const auto& classEntry = objects.at(root["$class"]["CF$UID"].integerValue());
    EXPECT_EQ(classEntry["$classname"].stringValue(), "TestShape");
    // The whole class chain is stored, so that a reader without the first class can try the next
    // name.
    EXPECT_EQ(classEntry["$classes"], ns::Value(ns::Array{"TestShape", "NSObject"}));
}

TEST_F(KeyedArchiveTest, RoundTripsObjectsAndKeepsSharedOnesShared) {
    auto shared = TestShape::make(3, "shared");
    auto root = TestShape::make(1, "root", TestShape::make(2, "middle", shared));
    root->next->next = shared;
    auto data = ns::KeyedArchiver::archivedDataWithRootObject(root);
    ASSERT_TRUE(data);
    ns::ErrorPtr error;
    auto decoded = ns::KeyedUnarchiver::unarchiveObjectWithData(*data, &error).objectAs<TestShape>();
    ASSERT_TRUE(decoded) << (error ? error->localizedDescription() : "");
    EXPECT_EQ(decoded->x, 1);
    EXPECT_EQ(decoded->name, "root");
    EXPECT_EQ(decoded->count, 7);
    EXPECT_TRUE(decoded->flag);
    ASSERT_TRUE(decoded->next);
    EXPECT_EQ(decoded->next->name, "middle");
    ASSERT_TRUE(decoded->next->next);
    EXPECT_EQ(decoded->next->next->name, "shared");
}

TEST_F(KeyedArchiveTest, RoundTripsPropertyListValues) {
    // Covers text, numbers, a boolean, data and a date, also nested, because these are archived
    // without any registered class.
    const ns::Value value(ns::Dictionary{
        {"text", "t"}, {"number", 4}, {"real", 0.25}, {"yes", true},
        {"list", ns::Array{"a", 1, ns::Data{1, 2}}}, {"when", ns::Date{1000.5}},
    });
    auto data = ns::KeyedArchiver::archivedDataWithRootObject(ns::Variant(value));
    ASSERT_TRUE(data);
    EXPECT_EQ(ns::KeyedUnarchiver::unarchiveObjectWithData(*data).value(), value);
    auto nil = ns::KeyedArchiver::archivedDataWithRootObject(ns::Variant());
    ASSERT_TRUE(nil);
    ns::ErrorPtr error;
    // A nil root is a valid archive. It decodes to nil just like a failure, so only the error
    // tells the two apart.
    EXPECT_TRUE(ns::KeyedUnarchiver::unarchiveObjectWithData(*nil, &error).isNil());
    EXPECT_FALSE(error);
}

TEST_F(KeyedArchiveTest, OlderClassNamesDecodeAsTheirReplacement) {
    // Replacements are for the process's life: each run of the test names a class nobody has replaced yet.
    static int runs = 0;
    // The counter gives LegacyShape1, LegacyShape2 and so on when the test is repeated in one
    // process; a name used twice would already be replaced, and the failure expected first would
    // not occur.
    const std::string legacyName = "LegacyShape" + std::to_string(++runs);
    auto old = TestShape::make(5, "old");
    old->archivedName = legacyName;
    auto data = ns::KeyedArchiver::archivedDataWithRootObject(old);
    ASSERT_TRUE(data);
    ns::ErrorPtr error;
    // Neither the legacy name nor NSObject, the only other name in the chain, leads to a factory,
    // so decoding fails.
    EXPECT_TRUE(ns::KeyedUnarchiver::unarchiveObjectWithData(*data, &error).isNil());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), ns::NSCocoaErrorDomain);
    EXPECT_EQ(error->code(), ns::NSCoderReadCorruptError);

    ns::KeyedUnarchiver::registerClassForKeyedUnarchiver(legacyName, "TestShape");
    // The same bytes now decode: the replacement is looked up when reading, and the archive still
    // holds the old name.
    auto decoded = ns::KeyedUnarchiver::unarchiveObjectWithData(*data).objectAs<TestShape>();
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->x, 5);
}

TEST_F(KeyedArchiveTest, ClassWideAndOwnMappings) {
    auto other = TestShape::make(6, "other");
    other->archivedName = "MappedShape";
    auto data = ns::KeyedArchiver::archivedDataWithRootObject(other);
    ASSERT_TRUE(data);

    EXPECT_EQ(ns::KeyedUnarchiver::classWideClassName("MappedShape"), std::nullopt);
    ns::KeyedUnarchiver::setClassWideClassName(std::string("TestShape"), "MappedShape");
    EXPECT_EQ(ns::KeyedUnarchiver::classWideClassName("MappedShape"), "TestShape");
    EXPECT_TRUE(ns::KeyedUnarchiver::unarchiveObjectWithData(*data).objectAs<TestShape>());
    // Passing nullopt removes the mapping. This shows that decoding really depended on it, leaves
    // the unarchiver below with only its own mapping, and lets the first check hold when the test
    // is repeated.
    ns::KeyedUnarchiver::setClassWideClassName(std::nullopt, "MappedShape");
    EXPECT_TRUE(ns::KeyedUnarchiver::unarchiveObjectWithData(*data).isNil());

    ns::KeyedUnarchiver unarchiver(*data);
    // This mapping belongs to the one unarchiver object and must be set before the root is
    // decoded.
    unarchiver.setClassName("TestShape", "MappedShape");
    EXPECT_TRUE(unarchiver.decodeObjectForKey("root").objectAs<TestShape>());
}

TEST_F(KeyedArchiveTest, ReadsTheXmlFormAsThePlatformWritesIt) {
    // Entry 1 is the shape, 2 its name and 3 its class. The class is "Unknown", but its chain goes
    // on to TestShape, which is registered, so the shape is decoded as that. The keys next, count
    // and flag are left out, which must not be an error.
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>$archiver</key><string>NSKeyedArchiver</string>
<key>$objects</key><array>
  <string>$null</string>
  <dict><key>$class</key><dict><key>CF$UID</key><integer>3</integer></dict>
        <key>x</key><real>2.5</real>
        <key>name</key><dict><key>CF$UID</key><integer>2</integer></dict></dict>
  <string>from xml</string>
  <dict><key>$classname</key><string>Unknown</string>
        <key>$classes</key><array><string>Unknown</string><string>TestShape</string><string>NSObject</string></array></dict>
</array>
<key>$top</key><dict><key>root</key><dict><key>CF$UID</key><integer>1</integer></dict></dict>
<key>$version</key><integer>100000</integer>
</dict></plist>)";
    auto decoded = ns::KeyedUnarchiver::unarchiveObjectWithData(ns::Data(xml.begin(), xml.end())).objectAs<TestShape>();
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->x, 2.5f);
    EXPECT_EQ(decoded->name, "from xml");
}

TEST_F(KeyedArchiveTest, BrokenArchivesAreErrors) {
    // Three kinds of damage are tried: text that is no property list, a sound property list
    // without the archive keys, and an archive whose root refers to entry 9 of a table with one
    // entry.
    const std::string notArchive = R"(<?xml version="1.0"?><plist version="1.0"><dict><key>a</key><string>b</string></dict></plist>)";
    const std::string badReference = R"(<?xml version="1.0"?><plist version="1.0"><dict>
<key>$archiver</key><string>NSKeyedArchiver</string>
<key>$objects</key><array><string>$null</string></array>
<key>$top</key><dict><key>root</key><dict><key>CF$UID</key><integer>9</integer></dict></dict></dict></plist>)";
    for (const std::string& text : {std::string("garbage"), notArchive, badReference}) {
        ns::ErrorPtr error;
        EXPECT_TRUE(ns::KeyedUnarchiver::unarchiveObjectWithData(ns::Data(text.begin(), text.end()), &error).isNil());
        ASSERT_TRUE(error) << text;
        EXPECT_EQ(error->code(), ns::NSCoderReadCorruptError);
    }
}

// An archive whose root is an array holding an array holding ... `depth` arrays deep.
ns::Data nestedArrayArchive(int depth) {
    std::string objects = "<string>$null</string>";
    // Object 1 is the array class; objects 2 .. depth + 1 are the arrays, each holding the next.
    objects += "<dict><key>$classname</key><string>NSArray</string>"
               "<key>$classes</key><array><string>NSArray</string><string>NSObject</string></array></dict>";
    for (int i = 0; i < depth; ++i) {
        // With depth 3 the arrays are entries 2, 3 and 4: entry 2 refers to 3, 3 refers to 4, and
        // 4 is empty. The root refers to entry 2, so depth must be at least 1.
        const int self = i + 2;
        objects += "<dict><key>$class</key><dict><key>CF$UID</key><integer>1</integer></dict><key>NS.objects</key><array>";
        if (i + 1 < depth) objects += "<dict><key>CF$UID</key><integer>" + std::to_string(self + 1) + "</integer></dict>";
        objects += "</array></dict>";
    }
    const std::string text = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                             "<key>$archiver</key><string>NSKeyedArchiver</string>"
                             "<key>$version</key><integer>100000</integer>"
                             "<key>$objects</key><array>" + objects + "</array>"
                             "<key>$top</key><dict><key>root</key><dict><key>CF$UID</key><integer>2</integer></dict></dict>"
                             "</dict></plist>";
    return ns::Data(text.begin(), text.end());
}

TEST_F(KeyedArchiveTest, NestingIsBoundedLikePropertyLists) {
    ns::ErrorPtr error;
    // 100 levels are within the limit and must decode without an error.
    EXPECT_FALSE(ns::KeyedUnarchiver::unarchiveObjectWithData(nestedArrayArchive(100), &error).isNil());
    EXPECT_FALSE(error);
    // The table is flat however large depth is, so the property list itself stays shallow and its
    // own nesting limit does not apply. Only following the references goes deep, and the
    // unarchiver has to bound that itself.
    for (int depth : {513, 5000}) {
        ns::ErrorPtr deepError;
        EXPECT_TRUE(ns::KeyedUnarchiver::unarchiveObjectWithData(nestedArrayArchive(depth), &deepError).isNil()) << depth;
        ASSERT_TRUE(deepError) << depth;
        EXPECT_EQ(deepError->code(), ns::NSCoderReadCorruptError) << depth;
    }
}

TEST_F(KeyedArchiveTest, ObjectsThatCannotBeArchivedAreErrors) {
    ns::ErrorPtr error;
    // A plain ns::Object lacks the Coding part that TestShape adds, so there is no way to write
    // its contents; the archiver reports this instead of producing an archive without them.
    EXPECT_FALSE(ns::KeyedArchiver::archivedDataWithRootObject(std::make_shared<ns::Object>(), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ns::NSCoderInvalidValueError);
}

}  // namespace
