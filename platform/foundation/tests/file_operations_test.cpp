/*
 * Checks file calls by making chosen ones fail or end the process. A fault set through FileFaults
 * is shared by the calls that go through ns::fileops, so it is set just before the calls under
 * test and cleared after them. The sweep helpers take a prepare step, an action and a check, and
 * repeat them with the fault at call 1, 2, 3 and so on. Each check then reads the folder back to
 * see what the interrupted action left on disk.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_errors.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/file_operations.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/strings.h"
#include "testing/crash_sweep.h"

namespace fs = std::filesystem;

namespace {

// Gives the tests one working folder and short helpers to write and read files in it. The folder
// is not emptied between tests, so the table test and the sweeps remove it themselves before each
// run.
class FileOperationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // DORVO_HOME must be set before the tests run, because a std::string cannot be built from
        // a null pointer.
        folder_ = std::string(std::getenv("DORVO_HOME")) + "/ops";
        fs::create_directories(folder_);
    }
    // The fault lives outside the fixture, so one left set by a test that stopped early would hit
    // the file calls of the next test.
    void TearDown() override { ns::FileFaults::clear(); }

    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    // A file that cannot be read gives a marker text instead of an empty optional, so a comparison
    // fails with a readable message and an empty file still differs from a missing one.
    static std::string text(const std::string& file) {
        auto bytes = ns::readFile(file);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
    }
    // ASSERT_TRUE returns from this helper only; the calling test is marked as failed but goes on.
    static void put(const std::string& file, const std::string& contents) {
        ASSERT_TRUE(ns::writeFileAtomically(file, ns::Data(contents.begin(), contents.end())));
    }

    std::string folder_;
};

// Calls of each kind, made one after another; the fault picks the Nth that matches.
TEST_F(FileOperationsTest, TheNthMatchingCallFailsWithTheGivenErrorAndNoOther) {
    // An empty op matches calls of any kind. With {Mkdir, 2, true, EROFS} the five results are 0,
    // EROFS, EROFS, EROFS, EROFS; with {Unlink, 1, false, EIO} nothing matches and all five
    // folders are made.
    const struct {
        std::optional<ns::fileops::Op> op;
        std::size_t at;
        bool andLater;
        int error;
    } cases[] = {
        {ns::fileops::Op::Mkdir, 1, false, ENOSPC}, {ns::fileops::Op::Mkdir, 3, false, EIO},
        {ns::fileops::Op::Mkdir, 2, true, EROFS},   {std::nullopt, 4, false, EACCES},
        {ns::fileops::Op::Unlink, 1, false, EIO},
    };
    for (const auto& c : cases) {
        // Folders left from the previous case would make mkdir fail with EEXIST, so each case
        // starts from an empty folder.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        auto fault = ns::FileFault::failing(c.at, c.error, c.andLater);
        if (c.op) fault = fault.of(*c.op);
        ns::FileFaults::set(fault);
        std::vector<int> results;
        for (int i = 0; i < 5; ++i) {
            const int made = ns::fileops::mkdir(path("f" + std::to_string(i)).c_str(), 0700);
            // errno has a meaning only after a failed call, and is read at once, before another
            // call can change it.
            results.push_back(made == 0 ? 0 : errno);
        }
        // Read before clear(), while the count still belongs to this case's fault.
        const std::size_t calls = ns::FileFaults::matchedCalls();
        ns::FileFaults::clear();
        // The oracle: the i-th mkdir is call i+1 of its kind (no other kind was made).
        for (std::size_t i = 0; i < 5; ++i) {
            const std::size_t n = i + 1;
            const bool kindMatches = !c.op || *c.op == ns::fileops::Op::Mkdir;
            // For at = 3 without andLater only n = 3 fails; for at = 2 with andLater, n = 2 to 5
            // fail.
            const bool fails = kindMatches && (n == c.at || (c.andLater && n > c.at));
            EXPECT_EQ(results[i], fails ? c.error : 0) << "call " << n;
            EXPECT_EQ(fs::is_directory(path("f" + std::to_string(i))), !fails) << "call " << n;
        }
        // Calls go on being counted after the fault has fired, and failed ones count too, hence 5
        // even when the first call fails.
        EXPECT_EQ(calls, (!c.op || *c.op == ns::fileops::Op::Mkdir) ? 5u : 0u);
    }
}

TEST_F(FileOperationsTest, FaultsCanBeAimedAtOnePath) {
    // Only a rename whose path ends in "/b" matches, so the write to "a" goes through while the
    // fault is set.
    ns::FileFaults::set(ns::FileFault::failing(1, EIO, true).of(ns::fileops::Op::Rename).where([](const std::string& p) {
        return ns::hasSuffix(p, "/b");
    }));
    put(path("a"), "new a");
    EXPECT_EQ(text(path("a")), "new a");
    ns::ErrorPtr error;
    // The failed rename must surface as a false result with the injected errno inside the error,
    // and leave nothing at the destination.
    EXPECT_FALSE(ns::writeFileAtomically(path("b"), ns::Data{1, 2}, &error));
    EXPECT_EQ(ns::posixErrorOf(error), EIO);
    EXPECT_FALSE(fs::exists(path("b")));
}

TEST_F(FileOperationsTest, AnExitFaultEndsTheProcessBeforeTheCall) {
    std::size_t runs = 0;
    dorvo::testing::crashSweep([&] { fs::remove_all(folder_); fs::create_directories(folder_); },
                               [&] {
                                   for (int i = 0; i < 4; ++i) ns::fileops::mkdir(path(std::to_string(i)).c_str(), 0700);
                               },
                               [&](std::size_t n, bool completed) {
                                   ++runs;
                                   // Exactly the calls before N were made.
                                   for (std::size_t i = 0; i < 4; ++i) {
                                       // With n = 3 the process ends at the third mkdir, so
                                       // folders 0 and 1 exist while 2 and 3 do not.
                                       EXPECT_EQ(fs::exists(path(std::to_string(i))), completed || i + 1 < n) << n;
                                   }
                               });
    // Four runs stop at calls 1 to 4, and in the fifth the fault lies beyond the last call, so the
    // action completes.
    EXPECT_EQ(runs, 5u);
}

// Replacing a file or a folder: at every point of a crash, and of a failure, the destination holds
// the old item or the new one, whole.
TEST_F(FileOperationsTest, ReplacingAnItemLeavesTheOldOrTheNewWholeAtEveryCallOfACrashOrFailure) {
    for (bool folders : {false, true}) {
        const std::string target = path("doc");
        const std::string source = path("incoming");
        // Each run needs the old and the new item in place again, since the run before may have
        // replaced one and used up the other.
        auto prepare = [&] {
            fs::remove_all(folder_);
            fs::create_directories(folder_);
            if (folders) {
                fs::create_directories(target);
                fs::create_directories(source);
                put(target + "/a", "old a");
                // Only the old folder holds "b". Copying the new files into the old folder would
                // give "new a|old b", which is neither allowed state.
                put(target + "/b", "old b");
                put(source + "/a", "new a");
            } else {
                put(target, "old");
                put(source, "new");
            }
        };
        auto state = [&] {
            if (!folders) return text(target);
            if (!fs::is_directory(target)) return std::string("<no folder>");
            return text(target + "/a") + "|" + (fs::exists(target + "/b") ? text(target + "/b") : "-");
        };
        const std::string oldState = folders ? "old a|old b" : "old";
        const std::string newState = folders ? "new a|-" : "new";
        auto replace = [&] { return ns::FileManager::defaultManager()->replaceItemAtPath(target, source); };
        dorvo::testing::crashSweep(prepare, [&] { replace(); }, [&](std::size_t n, bool completed) {
            const std::string now = state();
            // A crash may fall on either side of the moment of replacement, so both states are
            // accepted here; only a completed run must show the new one.
            EXPECT_TRUE(now == oldState || now == newState) << "crash at " << n << ": " << now;
            if (completed) {
                EXPECT_EQ(now, newState);
            }
        });
        for (int error : {ENOSPC, EIO}) {
            dorvo::testing::failureSweep(error, true, prepare, replace, [&](std::size_t n, bool succeeded) {
                // Stricter than after a crash: the process is still running and can report the
                // outcome, so a run that failed must have kept the old item.
                EXPECT_EQ(state(), succeeded ? newState : oldState) << "failure at " << n;
                if (!succeeded) {
                    // The source must survive a failure, or the caller could not try again.
                    EXPECT_TRUE(fs::exists(source)) << "the new item was lost at " << n;
                }
            });
        }
    }
}

}  // namespace
