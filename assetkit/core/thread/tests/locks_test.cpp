/*
 * Runs several threads against one guarded counter and one atomic pointer cell to show that no
 * update is lost and no torn pointer is read. A last test checks on a single thread that a weak
 * cell does not keep its object alive. The threaded tests join before they compare totals, so
 * those final reads need no lock.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "assetkit/core/thread/atomic_shared_ptr.h"
#include "assetkit/core/thread/lockable.h"

namespace {

using assetra::thread::atomic_shared_ptr_base;
using assetra::thread::Lockable;
using assetra::thread::LockGuard;

class Counter : public Lockable {
public:
    long value = 0;
};

TEST(LockableTest, GuardedIncrementsFromManyThreadsAreNeverLost) {
    Counter counter;
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                LockGuard<Counter> guard(counter);
                // Read and write are two separate steps, so without the guard two threads could
                // both see 5 and both store 6, losing an increment.
                long seen = counter.value;
                counter.value = seen + 1;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(counter.value, kThreads * kRounds);
}

TEST(AtomicSharedPtrTest, ReadersSeeOnlyWholePointersThatWereStored) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 5000;
    std::vector<std::shared_ptr<int>> values;
    for (int t = 0; t < kThreads; ++t) values.push_back(std::make_shared<int>(t));
    atomic_shared_ptr_base<std::shared_ptr<int>> cell(values[0]);
    std::vector<std::set<int>> seen(kThreads);

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                cell.store(values[t]);
                std::shared_ptr<int> read = cell.load();
                ASSERT_TRUE(read);
                // Each thread writes to its own set, and the vector keeps its size, so this needs
                // no lock.
                seen[t].insert(*read);
            }
        });
    for (auto& thread : threads) thread.join();

    for (const auto& values_seen : seen)
        for (int v : values_seen) EXPECT_TRUE(v >= 0 && v < kThreads);
    std::shared_ptr<int> last = cell.load();
    long held = 0;
    for (const auto& value : values) held += value.use_count();
    // Each value is held by the vector; the one in the cell also by the cell and by `last`.
    EXPECT_EQ(held, kThreads + 2);
    cell.reset();
    EXPECT_FALSE(cell.load());
    // The vector and `last` remain; the cell's share went with the reset.
    EXPECT_EQ(last.use_count(), 2);
}

TEST(AtomicSharedPtrTest, AWeakCellLoadsWhatWasStored) {
    auto object = std::make_shared<int>(5);
    atomic_shared_ptr_base<std::weak_ptr<int>> cell;
    EXPECT_FALSE(cell.load().lock());
    cell.store(object);
    EXPECT_EQ(cell.load().lock(), object);
    // Drops the one strong reference; the weak cell holds none, so its pointer expires.
    object.reset();
    EXPECT_TRUE(cell.load().expired());
}

}  // namespace
