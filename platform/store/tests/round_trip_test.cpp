/*
 * Checks that objects saved through a context come back with the same values, identity and links.
 * Most tests open a store with openStore(), insert and save, then open the same path again with a
 * new coordinator, so that what they read must come from the file and not from objects still in
 * memory. Others stay within one context to check its rules on identity, insertion, observing and
 * refused values. Class names known to the unarchiver are shared by the whole process, so a test
 * that remaps one puts the earlier mapping back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/foundation/key_value_observing.h"
#include "platform/store/fetch_request.h"
#include "platform/store/store_errors.h"
#include "store_test_support.h"

namespace {

using namespace store_test;
using store::AttributeType;
using store::FetchRequest;
using store::ManagedObjectPtr;

class RoundTripTest : public ::testing::Test {
protected:
    // Reading "color" decodes an archive by class name, so TestColor must be known to the
    // unarchiver before a test reads one.
    void SetUp() override { TestColor::registerForDecoding(); }

    // Fetches the sole record of an entity. It uses EXPECT because ASSERT can't be used in a
    // function that returns a value. After a failed fetch or an empty result the caller gets null;
    // with several records the test is marked failed and the first is returned.
    ManagedObjectPtr fetchOnly(store::ManagedObjectContext& context, const std::string& entity) {
        auto objects = context.executeFetchRequest(FetchRequest(entity), nullptr);
        EXPECT_TRUE(objects && objects->size() == 1);
        return objects && !objects->empty() ? objects->front() : nullptr;
    }
};

TEST_F(RoundTripTest, EveryAttributeKindSurvivesClosingAndReopeningTheFile) {
    const ns::Date when{123456789.123456};
    // Zero bytes at the start and the end would be lost if the data were handled as text ending at
    // the first zero.
    const ns::Data blob{0, 1, 2, 255, 0};
    {
        auto open = openStore(itemModel(), storePath());
        ASSERT_TRUE(open.context) << open.error->localizedDescription();
        auto item = open.context->insertNewObjectForEntityForName("Item");
        // The non-ASCII letter checks the text encoding, and the two kinds of quotes would upset a
        // statement that had the text pasted into it.
        item->setValueForKey("name", "Zoë's \"item\"");
        // The integers sit at or near the limits of their widths: -32768 is the lowest 16-bit
        // value, 2147483647 the highest 32-bit one, and "big" is one above the lowest 64-bit
        // value.
        item->setValueForKey("small", -32768);
        item->setValueForKey("medium", std::numeric_limits<std::int32_t>::max());
        item->setValueForKey("big", std::numeric_limits<std::int64_t>::min() + 1);
        // 0.1 has no exact binary form, so the exact comparison below passes only if the same
        // double comes back, not one rounded through short text.
        item->setValueForKey("ratio", 0.1);
        item->setValueForKey("flag", true);
        item->setValueForKey("when", when);
        item->setValueForKey("blob", blob);
        // 0.25, 0.5 and 1 are exact as floats, so the components can be compared with EXPECT_EQ.
        item->setValueForKey("color", ns::Variant(TestColor::make(0.25f, 0.5f, 1.0f)));
        auto owner = open.context->insertNewObjectForEntityForName("Owner");
        owner->setValueForKey("name", "Ann");
        item->setValueForKey("owner", ns::Variant(owner));
        auto t1 = open.context->insertNewObjectForEntityForName("Tag");
        // The labels are given in the order b, a on purpose. Reading back b before a shows that
        // the order of assignment is kept and not replaced by a sorted one.
        t1->setValueForKey("label", "b");
        auto t2 = open.context->insertNewObjectForEntityForName("Tag");
        t2->setValueForKey("label", "a");
        item->setObjectsForKey("tags", {t1, t2});
        open.context->insertNewObjectForEntityForName("Item");  // every value nil
        ns::ErrorPtr error;
        ASSERT_TRUE(open.context->save(&error)) << error->localizedDescription();
        EXPECT_FALSE(open.context->hasChanges());
    }
    auto open = openStore(itemModel(), storePath());
    ASSERT_TRUE(open.context);
    FetchRequest request("Item");
    // In ascending order the item with a nil name comes before the named one, which is why index 0
    // is taken as the empty item below.
    request.setSortDescriptors({{"name", true}});
    auto items = open.context->executeFetchRequest(request, nullptr);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2u);
    auto empty = (*items)[0];
    auto item = (*items)[1];
    // Walks the entity's own attribute list, so an attribute added to itemModel() later is covered
    // without a change here.
    for (const auto& attribute : empty->entity()->attributes())
        EXPECT_TRUE(empty->valueForKey(attribute.name).isNil()) << attribute.name;
    EXPECT_EQ(empty->objectForKey("owner"), nullptr);
    EXPECT_TRUE(empty->objectsForKey("tags").empty());

    EXPECT_EQ(item->valueForKey("name").stringValue(), "Zoë's \"item\"");
    EXPECT_EQ(item->valueForKey("small").integerValue(), -32768);
    EXPECT_EQ(item->valueForKey("medium").integerValue(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(item->valueForKey("big").integerValue(), std::numeric_limits<std::int64_t>::min() + 1);
    EXPECT_EQ(item->valueForKey("ratio").realValue(), 0.1);
    // Checks the kind as well as the value: the flag must come back as a boolean, not as the
    // integer 1.
    EXPECT_TRUE(item->valueForKey("flag").value().isBool());
    EXPECT_TRUE(item->valueForKey("flag").boolValue());
    EXPECT_EQ(item->valueForKey("when").value().dateValue(), when);
    EXPECT_EQ(item->valueForKey("blob").value().dataValue(), blob);
    auto color = item->valueForKey("color").objectAs<TestColor>();
    ASSERT_TRUE(color);
    EXPECT_EQ(color->r, 0.25f);
    EXPECT_EQ(color->g, 0.5f);
    EXPECT_EQ(color->b, 1.0f);
    auto owner = item->objectForKey("owner");
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->valueForKey("name").stringValue(), "Ann");
    EXPECT_EQ(item->valueForKeyPath("owner.name").stringValue(), "Ann");
    auto tags = item->objectsForKey("tags");
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0]->valueForKey("label").stringValue(), "b");
    EXPECT_EQ(tags[1]->valueForKey("label").stringValue(), "a");
    // Read by key, a to-many relationship gives a set object, whereas objectsForKey() above gives
    // the plain list.
    auto set = item->valueForKey("tags").objectAs<store::ManagedObjectSet>();
    ASSERT_TRUE(set);
    EXPECT_EQ(set->count(), 2u);
}

// The EXPECT_EQ calls on objects compare pointers. While the test holds owner, a fetch, the
// relationship and a lookup by primary key must all lead to that same object, or changes made
// through one would be missed by the others.
TEST_F(RoundTripTest, OneObjectPerRecordWhileItIsHeld) {
    auto open = openStore(itemModel(), storePath());
    auto owner = open.context->insertNewObjectForEntityForName("Owner");
    auto item = open.context->insertNewObjectForEntityForName("Item");
    item->setValueForKey("owner", ns::Variant(owner));
    ASSERT_TRUE(open.context->save(nullptr));
    // The save replaces the temporary ID with a permanent one. The primary key used for the lookup
    // below is read after that point.
    EXPECT_FALSE(owner->objectID().isTemporaryID());
    EXPECT_EQ(fetchOnly(*open.context, "Owner"), owner);
    EXPECT_EQ(item->objectForKey("owner"), owner);
    EXPECT_EQ(open.context->objectWithPrimaryKey(owner->entity(), owner->objectID().primaryKey), owner);
}

TEST_F(RoundTripTest, RelationshipsAreReadOnFirstAccessAndFollowDeletions) {
    {
        auto open = openStore(itemModel(), storePath());
        auto item = open.context->insertNewObjectForEntityForName("Item");
        auto owner = open.context->insertNewObjectForEntityForName("Owner");
        auto tag = open.context->insertNewObjectForEntityForName("Tag");
        item->setValueForKey("owner", ns::Variant(owner));
        item->setObjectsForKey("tags", {tag});
        ASSERT_TRUE(open.context->save(nullptr));
    }
    auto open = openStore(itemModel(), storePath());
    // The item is fetched before the deletions, but its "owner" and "tags" aren't read, so its
    // links haven't been accessed when their targets go.
    auto item = fetchOnly(*open.context, "Item");
    auto owner = fetchOnly(*open.context, "Owner");
    auto tag = fetchOnly(*open.context, "Tag");
    open.context->deleteObject(owner);
    open.context->deleteObject(tag);
    ASSERT_TRUE(open.context->save(nullptr));
    // Once its deletion is saved, an object no longer belongs to a context, even though the test
    // still holds a pointer to it.
    EXPECT_EQ(owner->managedObjectContext(), nullptr);
    // The references to the deleted records were nullified in the file.
    auto reopened = openStore(itemModel(), storePath());
    // Reads through a coordinator of its own, so the emptied links must come from the file and not
    // from the first context's objects.
    auto again = fetchOnly(*reopened.context, "Item");
    EXPECT_EQ(again->objectForKey("owner"), nullptr);
    EXPECT_TRUE(again->objectsForKey("tags").empty());
}

// An entity class with an insert hook. The hook sets three of the four attributes of the test's
// model and counts its own runs, so a test can tell an inserted object from a fetched one.
class Stamped : public store::ManagedObject {
public:
    void awakeFromInsert() override {
        setValueForKey("guid", "new-guid");
        setValueForKey("creationDate", ns::Date{42});
        setValueForKey("isDeletePending", 0);
        ++awakenings;
    }
    int awakenings = 0;
};

TEST_F(RoundTripTest, TheInsertHookGivesNewObjectsTheirFirstValuesAfterTheDefaults) {
    auto model = std::make_shared<store::ManagedObjectModel>();
    // The factory decides which C++ class the context creates for this entity. Without it the
    // casts to Stamped below would give null.
    store::EntityDescription theme("ColorTheme", [] { return std::make_shared<Stamped>(); }, "Stamped");
    // The defaults differ from what the hook sets: "default" against "new-guid" and 7 against 0.
    // Finding the hook's values shows that it ran after the defaults, and "themeID", which the
    // hook leaves alone, shows that the defaults were applied, as it keeps its 3.
    theme.addAttribute("guid", AttributeType::String, "default")
        .addAttribute("creationDate", AttributeType::Date)
        .addAttribute("isDeletePending", AttributeType::Integer32, 7)
        .addAttribute("themeID", AttributeType::Integer32, 3);
    model->addEntity(std::move(theme));
    auto open = openStore(model, storePath());
    auto object = std::dynamic_pointer_cast<Stamped>(open.context->insertNewObjectForEntityForName("ColorTheme"));
    ASSERT_TRUE(object);
    EXPECT_EQ(object->awakenings, 1);
    EXPECT_EQ(object->valueForKey("guid").stringValue(), "new-guid");
    EXPECT_EQ(object->valueForKey("creationDate").value().dateValue(), ns::Date{42});
    EXPECT_EQ(object->valueForKey("isDeletePending").integerValue(-1), 0);
    EXPECT_EQ(object->valueForKey("themeID").integerValue(), 3);
    EXPECT_TRUE(object->isInserted());
    ASSERT_TRUE(open.context->save(nullptr));
    // Fetched objects are of the entity's class and are not awoken again.
    object.reset();
    // The test let go of its reference first because a held object would be returned again with
    // its count of 1. The newly made one starts at 0 and stays there, since fetching doesn't run
    // the hook.
    auto fetched = std::dynamic_pointer_cast<Stamped>(fetchOnly(*open.context, "ColorTheme"));
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->awakenings, 0);
    EXPECT_EQ(fetched->valueForKey("guid").stringValue(), "new-guid");
}

TEST_F(RoundTripTest, ObserversHearEverySet) {
    auto open = openStore(itemModel(), storePath());
    auto item = open.context->insertNewObjectForEntityForName("Item");
    // Declared before the token because the callback captures it by reference. Locals are
    // destroyed in reverse order, so the list outlives the observation.
    std::vector<std::string> heard;
    auto token = ns::observeKeyPath(item, "name", ns::NSKeyValueObservingOptionNew,
                                    [&](const ns::KeyValueChange& change) { heard.push_back(change.newValue.stringValue()); });
    item->setValueForKey("name", "a");
    // The second set stores an equal value and must still be reported: observers are told of the
    // act of setting, not just of a difference.
    item->setValueForKey("name", "a");
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "a"}));
}

TEST_F(RoundTripTest, WrongValuesAreRefusedWhenSet) {
    auto open = openStore(itemModel(), storePath());
    auto item = open.context->insertNewObjectForEntityForName("Item");
    auto tag = open.context->insertNewObjectForEntityForName("Tag");
    // Kinds are checked at the set, without conversion: the text "5" isn't taken as a number, nor
    // 5.0 as a date. The same goes for an unknown key, an object of the wrong entity, and a single
    // object given to a to-many relationship.
    EXPECT_THROW(item->setValueForKey("name", 5), std::invalid_argument);
    EXPECT_THROW(item->setValueForKey("small", "5"), std::invalid_argument);
    EXPECT_THROW(item->setValueForKey("when", 5.0), std::invalid_argument);
    EXPECT_THROW(item->setValueForKey("nothing", 5), std::invalid_argument);
    EXPECT_THROW(item->setValueForKey("owner", ns::Variant(tag)), std::invalid_argument);
    EXPECT_THROW(item->setValueForKey("tags", ns::Variant(tag)), std::invalid_argument);
    EXPECT_THROW(open.context->insertNewObjectForEntityForName("Nothing"), std::invalid_argument);
    // Out of range for its width: the save says so and writes nothing.
    item->setValueForKey("small", 40000);
    ns::ErrorPtr error;
    EXPECT_FALSE(open.context->save(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), store::NSValidationNumberTooLargeError);
    // Replaces the pending 40000, which was above the 16-bit maximum of 32767, with a value below
    // the minimum of -32768. The different code shows that the second save reported its own error.
    item->setValueForKey("small", -40000);
    EXPECT_FALSE(open.context->save(&error));
    EXPECT_EQ(error->code(), store::NSValidationNumberTooSmallError);
}

TEST_F(RoundTripTest, ATransformableIsDecodedWhenReadSoAClassWideMappingInPlaceThenApplies) {
    // A legacy archive: the value is archived under a class name nothing here registers.
    class LegacyImage : public ns::Object, public ns::Coding {
    public:
        std::vector<std::string> classHierarchyForArchiver() const override { return {"UIImage", "NSObject"}; }
        // "UIImage" is the key of the encoded bytes here, while in the class hierarchy above it is
        // the class name. The decoder below reads the same key.
        void encodeWithCoder(ns::KeyedArchiver& coder) const override { coder.encodeObject(ns::Data{1, 2, 3}, "UIImage"); }
    };
    // Registered under another name, so an archive that says "UIImage" reaches this decoder only
    // while the class-wide mapping is in place. It returns a dictionary, so the test can look at
    // the bytes without needing the old class.
    ns::KeyedUnarchiver::registerClass("StoreTestImage", [](ns::KeyedUnarchiver& coder) {
        return ns::Variant(ns::Dictionary{{"bytes", coder.decodeObjectForKey("UIImage").value()}});
    });
    {
        auto open = openStore(itemModel(), storePath());
        auto item = open.context->insertNewObjectForEntityForName("Item");
        item->setValueForKey("color", ns::Variant(std::make_shared<LegacyImage>()));
        ASSERT_TRUE(open.context->save(nullptr));
    }
    auto open = openStore(itemModel(), storePath());
    auto item = fetchOnly(*open.context, "Item");
    // Keeps the present mapping so that it can be put back. The setting is class-wide and would
    // otherwise carry over into later reads and tests.
    auto before = ns::KeyedUnarchiver::classWideClassName("UIImage");
    ns::KeyedUnarchiver::setClassWideClassName(std::string("StoreTestImage"), "UIImage");
    // The item was fetched before the mapping was set, so this works only because decoding waits
    // until the value is read. The mapping must stay until this line is done.
    auto value = item->valueForKey("color");
    ns::KeyedUnarchiver::setClassWideClassName(before, "UIImage");
    EXPECT_EQ(value.value()["bytes"].dataValue(), (ns::Data{1, 2, 3}));

    // Without the mapping the value reads as nil, and a save of other changes keeps its archive.
    auto reopened = openStore(itemModel(), storePath());
    auto unread = fetchOnly(*reopened.context, "Item");
    // Changes another attribute while "color" hasn't been read. The save must leave the stored
    // archive as it is and not write nil over a value that can't be decoded at the moment.
    unread->setValueForKey("name", "renamed");
    ASSERT_TRUE(reopened.context->save(nullptr));
    EXPECT_TRUE(unread->valueForKey("color").isNil());
    auto last = openStore(itemModel(), storePath());
    auto kept = fetchOnly(*last.context, "Item");
    ns::KeyedUnarchiver::setClassWideClassName(std::string("StoreTestImage"), "UIImage");
    // A further opening with the mapping back in place still decodes the bytes 1, 2, 3, so the
    // archive survived the save of the new name.
    auto still = kept->valueForKey("color");
    ns::KeyedUnarchiver::setClassWideClassName(before, "UIImage");
    EXPECT_EQ(still.value()["bytes"].dataValue(), (ns::Data{1, 2, 3}));
}

TEST_F(RoundTripTest, AnInMemoryStoreWorksLikeAFileAndWritesNothing) {
    auto open = openStore(itemModel(), "", {}, store::NSInMemoryStoreType);
    ASSERT_TRUE(open.context);
    auto item = open.context->insertNewObjectForEntityForName("Item");
    item->setValueForKey("name", "x");
    ASSERT_TRUE(open.context->save(nullptr));
    // The saved item can be counted through the same context, just as with a file. The store's
    // metadata below names the in-memory type.
    EXPECT_EQ(open.context->countForFetchRequest(FetchRequest("Item"), nullptr), 1);
    EXPECT_TRUE(open.store->path().empty());
    EXPECT_EQ(open.store->metadata().at(store::NSStoreTypeKey).stringValue(), store::NSInMemoryStoreType);
}

}  // namespace
