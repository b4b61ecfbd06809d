/*
 * Checks ns::Cache from single operations up to concurrent use. Item carries a discard flag that a
 * test can flip after insertion, because test and cache hold the same shared object. Fixed
 * scenarios pin down replacement, eviction order and the lookup of discarded content; a randomised
 * run then compares the cache with a recency-ordered list that restates those rules. The last two
 * tests cover locking: a destructor that calls back into the cache, and four threads sharing one
 * limit.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <list>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/cache.h"

namespace {

struct Item : ns::DiscardableContent {
    explicit Item(int value) : value(value) {}
    bool isContentDiscarded() const override { return discarded; }
    int value;
    bool discarded = false;
};

using ItemCache = ns::Cache<std::string, Item>;

std::shared_ptr<Item> MakeItem(int value) { return std::make_shared<Item>(value); }

TEST(CacheTest, StoresReplacesAndRemoves) {
    ItemCache cache;
    EXPECT_EQ(cache.countLimit(), 0u);
    EXPECT_TRUE(cache.evictsObjectsWithDiscardedContent());
    EXPECT_EQ(cache.objectForKey("a"), nullptr);
    auto a = MakeItem(1);
    cache.setObjectForKey(a, "a");
    EXPECT_EQ(cache.objectForKey("a"), a);
    auto replacement = MakeItem(2);
    cache.setObjectForKey(replacement, "a");
    EXPECT_EQ(cache.objectForKey("a"), replacement);
    EXPECT_EQ(cache.count(), 1u);
    // Storing null under a key must act as a removal, not leave an entry that holds null.
    cache.setObjectForKey(nullptr, "a");
    EXPECT_EQ(cache.objectForKey("a"), nullptr);
    cache.setObjectForKey(MakeItem(3), "b");
    cache.setObjectForKey(MakeItem(4), "c");
    cache.removeObjectForKey("b");
    EXPECT_EQ(cache.count(), 1u);
    cache.removeAllObjects();
    EXPECT_EQ(cache.count(), 0u);
}

TEST(CacheTest, CountLimitEvictsDiscardedContentFirstThenTheLeastRecentlyUsed) {
    ItemCache cache;
    cache.setCountLimit(3);
    auto a = MakeItem(1), b = MakeItem(2), c = MakeItem(3);
    cache.setObjectForKey(a, "a");
    cache.setObjectForKey(b, "b");
    cache.setObjectForKey(c, "c");
    b->discarded = true;
    // The fourth insertion exceeds the limit of 3, so one entry must go: "b", because it is
    // discarded, although "a" is older.
    cache.setObjectForKey(MakeItem(4), "d");
    EXPECT_EQ(cache.count(), 3u);
    EXPECT_EQ(cache.objectForKey("a"), a) << "the discarded entry goes before the oldest";
    EXPECT_EQ(cache.objectForKey("c"), c);
    // "a" and "c" were just used, so "d" is now the least recently used.
    cache.setObjectForKey(MakeItem(5), "e");
    EXPECT_EQ(cache.objectForKey("d"), nullptr);
    EXPECT_EQ(cache.count(), 3u);

    // Lowering the limit evicts at once.
    cache.setCountLimit(1);
    EXPECT_EQ(cache.count(), 1u);
    // "e" was stored after the last lookups of "a" and "c", so it is the most recent entry and
    // outlives the cut to one.
    EXPECT_NE(cache.objectForKey("e"), nullptr);
}

TEST(CacheTest, DiscardedContentIsDroppedOnLookupOnlyWhenAsked) {
    ItemCache cache;
    auto a = MakeItem(1);
    a->discarded = true;
    cache.setEvictsObjectsWithDiscardedContent(false);
    cache.setObjectForKey(a, "a");
    EXPECT_EQ(cache.objectForKey("a"), a);
    cache.setEvictsObjectsWithDiscardedContent(true);
    EXPECT_EQ(cache.objectForKey("a"), nullptr);
    EXPECT_EQ(cache.count(), 0u);
}

// Against a plain model on random operations: same contents after every step.
TEST(CacheTest, MatchesAModelOnRandomOperations) {
    // The fixed seed makes a failure repeatable with the run and step that the assertions print.
    std::mt19937 random(3);
    for (int run = 0; run < 20; ++run) {
        ItemCache cache;
        // Limits run from 0 to 5 against eight possible keys, so evictions are frequent. Zero
        // means no limit, which is why the model's eviction loop tests limit first.
        const std::size_t limit = random() % 6;
        cache.setCountLimit(limit);
        std::list<std::pair<std::string, std::shared_ptr<Item>>> model;  // least recent first
        auto find = [&](const std::string& key) {
            for (auto it = model.begin(); it != model.end(); ++it)
                if (it->first == key) return it;
            return model.end();
        };
        for (int step = 0; step < 300; ++step) {
            const std::string key(1, static_cast<char>('a' + random() % 8));
            switch (random() % 4) {
                case 0:
                case 1: {
                    auto item = MakeItem(step);
                    cache.setObjectForKey(item, key);
                    // Erasing before appending makes a replaced key the most recent one and drops
                    // the old item along with its discard flag.
                    if (auto it = find(key); it != model.end()) model.erase(it);
                    model.emplace_back(key, item);
                    while (limit && model.size() > limit) {
                        // The oldest entry is the default victim; the first discarded one,
                        // searching from the oldest, takes precedence.
                        auto victim = model.begin();
                        for (auto it = model.begin(); it != model.end(); ++it) {
                            if (it->second->discarded) {
                                victim = it;
                                break;
                            }
                        }
                        model.erase(victim);
                    }
                    break;
                }
                case 2: {
                    auto got = cache.objectForKey(key);
                    auto it = find(key);
                    std::shared_ptr<Item> expected;
                    if (it != model.end()) {
                        if (it->second->discarded) {
                            model.erase(it);
                        } else {
                            expected = it->second;
                            // A hit counts as a use: splice moves the node to the most recent end
                            // without copying it.
                            model.splice(model.end(), model, it);
                        }
                    }
                    ASSERT_EQ(got, expected) << "run " << run << " step " << step;
                    break;
                }
                case 3:
                    // Model and cache share the item, so both see the flag. Neither count changes
                    // until a lookup or an eviction meets the entry.
                    if (auto it = find(key); it != model.end()) it->second->discarded = true;
                    break;
            }
            ASSERT_EQ(cache.count(), model.size()) << "run " << run << " step " << step;
        }
    }
}

// An evicted object whose destructor uses the cache does not deadlock it.
TEST(CacheTest, EvictedObjectsAreReleasedOutsideTheLock) {
    struct Reentrant {
        ns::Cache<int, Reentrant>* cache;
        ~Reentrant() { cache->count(); }
    };
    ns::Cache<int, Reentrant> cache;
    cache.setCountLimit(1);
    cache.setObjectForKey(std::make_shared<Reentrant>(Reentrant{&cache}), 1);
    cache.setObjectForKey(std::make_shared<Reentrant>(Reentrant{&cache}), 2);
    // Emptying the cache here also keeps a Reentrant destructor from running while the cache
    // itself is being destroyed.
    cache.removeObjectForKey(2);
    EXPECT_EQ(cache.count(), 0u);
}

TEST(CacheTest, ManyThreadsKeepTheLimit) {
    ns::Cache<int, Item> cache;
    cache.setCountLimit(10);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&cache, t] {
            for (int i = 0; i < 2000; ++i) {
                // 7 and 40 share no factor, so each thread cycles through the 40 keys, four times
                // the limit.
                cache.setObjectForKey(MakeItem(i), (i * 7 + t) % 40);
                cache.objectForKey(i % 40);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_LE(cache.count(), 10u);
}

}  // namespace
