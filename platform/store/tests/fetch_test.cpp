/*
 * Checks fetch requests in two ways. A fixture saves five known rows and compares requests with
 * answers worked out by hand, including text full of SQL characters and requests that cannot be
 * answered. A second test makes random rows, unsaved changes and requests, and compares each fetch
 * with a plain evaluation in memory. RandomCondition links the two sides there: one tree gives
 * both the predicate to fetch with and the rule that picks the expected records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

#include "platform/store/fetch_request.h"
#include "platform/store/predicate.h"
#include "platform/store/store_errors.h"
#include "store_test_support.h"

namespace {

using namespace store_test;
using store::AttributeType;
using store::FetchRequest;
using store::Predicate;
using Op = store::Predicate::Operator;

std::shared_ptr<store::ManagedObjectModel> themeModel() {
    auto model = std::make_shared<store::ManagedObjectModel>();
    model->addEntity(std::move(store::EntityDescription("ColorTheme")
                                   .addAttribute("guid", AttributeType::String)
                                   .addAttribute("creationDate", AttributeType::Date)
                                   .addAttribute("isDeletePending", AttributeType::Integer32)
                                   .addAttribute("themeID", AttributeType::Integer32)));
    return model;
}

struct ThemeRow {
    const char* guid;
    double created;
    int pending;
    std::optional<int> themeID;
};

// An unsorted fetch is expected in this order. B and D tie on 30, and A and E on themeID 5, to
// show how ties are kept. C has no themeID while B has 0, so nil and zero can be told apart.
const ThemeRow kThemes[] = {
    {"A", 10, 0, 5}, {"B", 30, 1, 0}, {"C", 20, 0, std::nullopt}, {"D", 30, 0, 7}, {"E", 5, 1, 5},
};

class FetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        open_ = openStore(themeModel(), storePath());
        ASSERT_TRUE(open_.context);
        for (const auto& row : kThemes) {
            auto theme = open_.context->insertNewObjectForEntityForName("ColorTheme");
            theme->setValueForKey("guid", row.guid);
            theme->setValueForKey("creationDate", ns::Date{row.created});
            theme->setValueForKey("isDeletePending", row.pending);
            if (row.themeID) theme->setValueForKey("themeID", *row.themeID);
        }
        ASSERT_TRUE(open_.context->save(nullptr));
    }

    // Joins the guids in fetch order, so one short string states both which rows came back and
    // their order. An error comes back as text, which matches no expected answer and shows its
    // reason in the failure.
    std::string guids(const FetchRequest& request) {
        ns::ErrorPtr error;
        auto objects = open_.context->executeFetchRequest(request, &error);
        if (!objects) return "error: " + error->localizedDescription();
        std::string result;
        for (const auto& object : *objects) result += object->valueForKey("guid").stringValue();
        return result;
    }

    OpenStore open_;
};

TEST_F(FetchTest, PredicatesSortsAndLimits) {
    struct Case {
        std::optional<Predicate> predicate;
        std::vector<store::SortDescriptor> sort;
        std::size_t limit;
        std::string expected;
    };
    // A comparison with nil is plainly true or false: for C, themeID > 0 is false, so its negation
    // is true and gives B (0) and C (nil). SQL's own NOT would leave C out. An empty "and" accepts
    // each row, an empty "or" none. In the 5.5 case B (0) comes first, then A and E, which tie on
    // 5 and keep the saved order.
    const Case cases[] = {
        {std::nullopt, {}, 0, "ABCDE"},
        {Predicate::equal("isDeletePending", 0), {{"creationDate", false}}, 0, "DCA"},
        {std::nullopt, {{"creationDate", false}}, 0, "BDCAE"},  // a tie keeps the saved order
        {std::nullopt, {{"creationDate", false}, {"guid", false}}, 0, "DBCAE"},
        {std::nullopt, {{"creationDate", true}}, 1, "E"},
        {std::nullopt, {{"creationDate", false}}, 2, "BD"},
        {Predicate::equal("guid", "C"), {}, 0, "C"},
        {Predicate::notEqual("themeID", 5), {}, 0, "BCD"},  // nil differs from 5
        {Predicate::equal("themeID", ns::Value()), {}, 0, "C"},
        {Predicate::compare("themeID", Op::Greater, 0), {{"guid", true}}, 0, "ADE"},  // nil is never > 0
        {Predicate::compare("themeID", Op::LessOrEqual, 5), {}, 0, "ABE"},
        {!Predicate::compare("themeID", Op::Greater, 0), {}, 0, "BC"},
        {Predicate::compare("creationDate", Op::GreaterOrEqual, ns::Date{20}), {{"guid", true}}, 0, "BCD"},
        {Predicate::compare("creationDate", Op::Less, ns::Date{20}), {}, 0, "AE"},
        {Predicate::equal("isDeletePending", 0) && Predicate::equal("themeID", 5), {}, 0, "A"},
        {Predicate::equal("guid", "E") || Predicate::equal("guid", "B"), {{"guid", true}}, 0, "BE"},
        {Predicate::andPredicate({}), {}, 0, "ABCDE"},
        {Predicate::orPredicate({}), {}, 0, ""},
        {Predicate::compare("themeID", Op::Less, 5.5), {{"themeID", true}}, 0, "BAE"},
        {std::nullopt, {{"themeID", true}}, 0, "CBAED"},  // nil first, then numbers
    };
    for (const auto& c : cases) {
        FetchRequest request("ColorTheme");
        request.setPredicate(c.predicate);
        request.setSortDescriptors(c.sort);
        request.setFetchLimit(c.limit);
        std::string label = c.predicate ? c.predicate->predicateFormat() : "all";
        EXPECT_EQ(guids(request), c.expected) << label;
        // Each guid is one letter, so the length of the string is the number of rows. The count
        // has to respect the limit too: the case that expects "BD" with limit 2 must count 2.
        std::size_t expectedCount = c.expected.size();
        EXPECT_EQ(open_.context->countForFetchRequest(request, nullptr), static_cast<std::int64_t>(expectedCount)) << label;
    }
}

TEST_F(FetchTest, ATextFromOutsideIsMatchedLiterallyAndChangesNothing) {
    // Some of these would match rows if they were pasted into the SQL or taken as patterns: as a
    // LIKE pattern, _ fits any one-letter guid. The last one is given its length because a zero
    // byte sits inside it; cut at that byte it would equal A.
    const std::string hostile[] = {"x' OR '1'='1", "'; DROP TABLE \"ColorTheme\"; --", "\"", "%", "_", std::string("A\0B", 3)};
    auto theme = open_.context->insertNewObjectForEntityForName("ColorTheme");
    // One row really holds such a text, so the loop also shows that it is found by equality.
    theme->setValueForKey("guid", "'; DROP TABLE \"ColorTheme\"; --");
    ASSERT_TRUE(open_.context->save(nullptr));
    auto before = fileBytes(storePath());
    for (const auto& guid : hostile) {
        FetchRequest request("ColorTheme");
        request.setPredicate(Predicate::equal("guid", guid));
        auto expected = guid == "'; DROP TABLE \"ColorTheme\"; --" ? guid : std::string();
        EXPECT_EQ(guids(request), expected) << guid;
    }
    EXPECT_EQ(open_.context->countForFetchRequest(FetchRequest("ColorTheme"), nullptr), 6);
    EXPECT_EQ(fileBytes(storePath()), before);
}

TEST_F(FetchTest, ABadRequestIsAnError) {
    struct Case {
        FetchRequest request;
        const char* why;
    };
    FetchRequest unknownEntity("Nothing");
    FetchRequest unknownKey("ColorTheme");
    unknownKey.setPredicate(Predicate::equal("nothing", 1));
    FetchRequest wrongKind("ColorTheme");
    wrongKind.setPredicate(Predicate::equal("themeID", "five"));
    FetchRequest unknownSort("ColorTheme");
    unknownSort.setSortDescriptors({{"nothing", true}});
    // Each request has one mistake: an unknown entity, an unknown key, a text compared with an
    // integer attribute, or an unknown sort key. Fetch and count must both report it.
    for (const auto& request : {unknownEntity, unknownKey, wrongKind, unknownSort}) {
        ns::ErrorPtr error;
        EXPECT_FALSE(open_.context->executeFetchRequest(request, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), ns::NSCocoaErrorDomain);
        error.reset();
        EXPECT_EQ(open_.context->countForFetchRequest(request, &error), store::NSNotFound);
        EXPECT_TRUE(error);
    }
}

// Random records, random unsaved changes and random requests, against a plain evaluation written here.
struct Record {
    std::int64_t id = 0;
    std::optional<std::int64_t> number;
    std::optional<std::string> text;
    std::optional<double> real;
};

// SQLite's order as this test understands it: nil first, numbers by value, texts by bytes.
template <class T>
int compareOptional(const std::optional<T>& a, const std::optional<T>& b) {
    // Two nils are equal and nil is less than any value: (nil, 3) gives -1 and (3, nil) gives 1.
    if (!a || !b) return a ? 1 : b ? -1 : 0;
    // std::string compares its characters as unsigned bytes, so "B" comes before "a" and bytes
    // above ASCII come last.
    return *a < *b ? -1 : *b < *a ? 1 : 0;
}

// One node of a condition tree. Compare uses field, op and constant; the other kinds use only
// children. predicate() and holds() read the same tree, so a new kind or operator has to be added
// to both.
struct RandomCondition {
    enum Kind { Compare, And, Or, Not } kind = Compare;
    int field = 0;  // 0 number, 1 text, 2 real
    Op op = Op::Equal;
    ns::Value constant;
    std::vector<RandomCondition> children;

    Predicate predicate() const {
        static const char* keys[] = {"number", "text", "real"};
        std::vector<Predicate> subs;
        for (const auto& child : children) subs.push_back(child.predicate());
        switch (kind) {
            case Compare: return Predicate::compare(keys[field], op, constant);
            case And: return Predicate::andPredicate(subs);
            case Or: return Predicate::orPredicate(subs);
            case Not: return Predicate::notPredicate(subs.front());
        }
        return {};
    }

    bool holds(const Record& r) const {
        switch (kind) {
            // all_of over no children is true and any_of is false, the same as the empty
            // predicates in the table test.
            case And: return std::all_of(children.begin(), children.end(), [&](const auto& c) { return c.holds(r); });
            case Or: return std::any_of(children.begin(), children.end(), [&](const auto& c) { return c.holds(r); });
            case Not: return !children.front().holds(r);
            case Compare: break;
        }
        int order = 0;
        // order alone would let nil pass as a small value, since nil against 5 gives -1; this flag
        // makes the four ordering operators false for nil.
        bool eitherNil = false;
        if (field == 0 || field == 2) {
            // Both numeric fields are compared as doubles, so an integer field can meet a constant
            // such as 0.5: number 0 is less than it, number 1 greater.
            std::optional<double> value = field == 0 ? (r.number ? std::optional<double>(double(*r.number)) : std::nullopt) : r.real;
            std::optional<double> c = constant.isNull() ? std::nullopt : std::optional<double>(constant.realValue());
            order = compareOptional(value, c);
            eitherNil = !value || !c;
        } else {
            std::optional<std::string> c = constant.isNull() ? std::nullopt : std::optional<std::string>(constant.stringValue());
            order = compareOptional(r.text, c);
            eitherNil = !r.text || !c;
        }
        // Equal and NotEqual treat nil like a value: nil equals nil, and nil differs from 5. With
        // nil on both sides order is 0, yet LessOrEqual is false.
        switch (op) {
            case Op::Equal: return order == 0;
            case Op::NotEqual: return order != 0;
            case Op::Less: return !eitherNil && order < 0;
            case Op::LessOrEqual: return !eitherNil && order <= 0;
            case Op::Greater: return !eitherNil && order > 0;
            case Op::GreaterOrEqual: return !eitherNil && order >= 0;
        }
        return false;
    }
};

// All draws come from one generator through pick, so with the same standard library a seed repeats
// the same run. Adding or moving a draw changes what a seed produces from there on.
class RandomFetch {
public:
    explicit RandomFetch(unsigned seed) : random_(seed) {}

    // One draw in four is nil; the others lie between -2 and 2, a range small enough to make equal
    // values common. The cast to int comes before the subtraction, which would wrap in the
    // unsigned type.
    std::optional<std::int64_t> number() { return pick(4) ? std::optional<std::int64_t>(int(pick(5)) - 2) : std::nullopt; }
    std::optional<std::string> text() {
        static const char* texts[] = {"", "a", "ab", "b", "B", "\xc3\xa9"};
        return pick(4) ? std::optional<std::string>(texts[pick(6)]) : std::nullopt;
    }
    std::optional<double> real() {
        static const double reals[] = {-1, 0, 0.5, 1, 2};
        return pick(4) ? std::optional<double>(reals[pick(5)]) : std::nullopt;
    }
    // One constant in five is nil. For the integer field a third of the others are 0.5, so that
    // integers are also compared with a fraction.
    ns::Value constantFor(int field) {
        if (!pick(5)) return {};
        if (field == 0) return pick(3) ? ns::Value(number().value_or(0)) : ns::Value(0.5);
        if (field == 1) return text().value_or("a");
        return real().value_or(0.5);
    }
    // At depth 0 only a comparison is made, so the recursion ends. Above that, six equally likely
    // draws give three comparisons, one And, one Or and one Not.
    RandomCondition condition(int depth) {
        RandomCondition c;
        int kind = depth > 0 ? int(pick(6)) : 0;
        if (kind <= 2) {
            c.kind = RandomCondition::Compare;
            c.field = int(pick(3));
            // The cast needs the six operators that holds() handles to be numbered 0 to 5.
            c.op = static_cast<Op>(pick(6));
            c.constant = constantFor(c.field);
            return c;
        }
        c.kind = kind == 3 ? RandomCondition::And : kind == 4 ? RandomCondition::Or : RandomCondition::Not;
        // A Not needs exactly one child, because predicate() and holds() read only the first. And
        // and Or get none, one or two, so empty groups are tried as well.
        std::size_t n = c.kind == RandomCondition::Not ? 1 : pick(3);
        for (std::size_t i = 0; i < n; ++i) c.children.push_back(condition(depth - 1));
        return c;
    }
    // Gives 0 to n - 1. n must not be 0, as n - 1 would wrap to the largest size_t; the loops that
    // pick an index therefore test records.empty() first.
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

private:
    std::mt19937 random_;
};

// Writes nil as well as values, so rewriting an object clears what the old record had.
void write(const store::ManagedObjectPtr& object, const Record& r) {
    object->setValueForKey("id", r.id);
    object->setValueForKey("number", r.number ? ns::Variant(*r.number) : ns::Variant());
    object->setValueForKey("text", r.text ? ns::Variant(*r.text) : ns::Variant());
    object->setValueForKey("real", r.real ? ns::Variant(*r.real) : ns::Variant());
}

TEST(FetchOracleTest, RandomRecordsChangesAndRequestsMatchAPlainEvaluation) {
    auto model = std::make_shared<store::ManagedObjectModel>();
    model->addEntity(std::move(store::EntityDescription("Row")
                                   .addAttribute("id", AttributeType::Integer64)
                                   .addAttribute("number", AttributeType::Integer32)
                                   .addAttribute("text", AttributeType::String)
                                   .addAttribute("real", AttributeType::Double)));
    for (unsigned seed = 1; seed <= 300; ++seed) {
        RandomFetch random(seed);
        auto open = openStore(model, "", {}, store::NSInMemoryStoreType);
        std::vector<Record> records;
        std::vector<store::ManagedObjectPtr> objects;
        std::int64_t nextId = 1;
        // records[i] and objects[i] stand for the same row, so each later change is made to both
        // lists at the same index.
        auto insert = [&] {
            Record r{nextId++, random.number(), random.text(), random.real()};
            auto object = open.context->insertNewObjectForEntityForName("Row");
            write(object, r);
            records.push_back(r);
            objects.push_back(object);
        };
        for (std::size_t n = random.pick(12); n > 0; --n) insert();
        ASSERT_TRUE(open.context->save(nullptr));
        // Two runs in three, on average, go on to update, delete and insert without saving, so the
        // fetch has to combine the context's changes with the saved rows.
        if (random.pick(3)) {
            for (std::size_t n = random.pick(5); n > 0 && !records.empty(); --n) {
                auto i = random.pick(records.size());
                Record changed{records[i].id, random.number(), random.text(), random.real()};
                write(objects[i], changed);
                records[i] = changed;
            }
            for (std::size_t n = random.pick(3); n > 0 && !records.empty(); --n) {
                auto i = random.pick(records.size());
                open.context->deleteObject(objects[i]);
                records.erase(records.begin() + long(i));
                objects.erase(objects.begin() + long(i));
            }
            for (std::size_t n = random.pick(4); n > 0; --n) insert();
        }
        auto condition = random.condition(2);
        std::vector<store::SortDescriptor> sort;
        std::vector<std::pair<int, bool>> sortFields;
        static const char* keys[] = {"number", "text", "real"};
        // A field may be drawn twice; the second key then has no effect, since it is reached only
        // when the first one ties.
        for (std::size_t n = random.pick(3); n > 0; --n) {
            int field = int(random.pick(3));
            bool ascending = random.pick(2) == 0;
            sort.push_back({keys[field], ascending});
            sortFields.emplace_back(field, ascending);
        }
        // About a third of the runs draw a limit from 0 to 4, where 0 again means none.
        std::size_t limit = random.pick(3) ? 0 : random.pick(5);

        std::vector<Record> expected;
        for (const auto& r : records)
            if (condition.holds(r)) expected.push_back(r);
        std::sort(expected.begin(), expected.end(), [&](const Record& a, const Record& b) {
            for (auto [field, ascending] : sortFields) {
                int order = field == 0 ? compareOptional(a.number, b.number)
                            : field == 1 ? compareOptional(a.text, b.text)
                                         : compareOptional(a.real, b.real);
                if (order != 0) return ascending ? order < 0 : order > 0;
            }
            // Ids differ, so this gives one fixed order even though std::sort is not stable. It
            // also sets a rule for the fetch: rows that tie come in the order of insertion,
            // unsaved ones included.
            return a.id < b.id;
        });
        if (limit && expected.size() > limit) expected.resize(limit);

        FetchRequest request("Row");
        request.setPredicate(condition.predicate());
        request.setSortDescriptors(sort);
        request.setFetchLimit(limit);
        ns::ErrorPtr error;
        auto fetched = open.context->executeFetchRequest(request, &error);
        ASSERT_TRUE(fetched) << error->localizedDescription();
        std::vector<std::int64_t> got, want;
        for (const auto& object : *fetched) got.push_back(object->valueForKey("id").integerValue());
        for (const auto& r : expected) want.push_back(r.id);
        ASSERT_EQ(got, want) << "seed " << seed << ": " << request.predicate()->predicateFormat();
        ASSERT_EQ(open.context->countForFetchRequest(request, nullptr), static_cast<std::int64_t>(want.size()))
            << "seed " << seed;
    }
}

}  // namespace
