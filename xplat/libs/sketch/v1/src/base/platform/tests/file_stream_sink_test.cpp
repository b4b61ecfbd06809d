/*
 * Drives the file sinks against real files and checks what the destination and its folder hold
 * before close, after close and after a failure. A test gets its destination from path(), may seed
 * it with put(), writes through a sink and reads the result back with read(). others() gives the
 * sizes of the remaining files in the folder, so it shows the temporary file while a sink is open
 * and must be empty once the sink is closed or destroyed. Failures come from a hook on the file
 * operations, which stays set until it is cleared.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_operations.h"
#include "xplat/libs/sketch/v1/src/base/platform/fault.h"
#include "xplat/libs/sketch/v1/src/base/platform/file_stream_sink.h"

namespace base {
namespace {

namespace fs = std::filesystem;

// A folder of its own inside the test's home, and the fault hook reset after each test.
class FileStreamSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // DORVO_HOME must be set before the tests run: getenv() gives null for an unset variable,
        // and a path cannot be built from null.
        folder_ = fs::path(std::getenv("DORVO_HOME")) / "sink";
        fs::create_directories(folder_);
    }
    // The hook in the failure test refers to that test's loop variable, and a failed ASSERT there
    // returns before its own clear(). Clearing here keeps a later test from calling a hook whose
    // variable is gone.
    void TearDown() override { ns::FileFaults::clear(); }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    static std::string read(const std::string& p) {
        // A missing file also reads as an empty string, so a test that expects empty content must
        // check existence separately.
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void put(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

    // Files in the folder other than `except`, with their sizes.
    std::vector<std::uintmax_t> others(const std::string& except) const {
        // Directory order is unspecified. The tests compare against no entry or one entry; with
        // more, the sizes would have to be sorted first.
        std::vector<std::uintmax_t> sizes;
        for (const auto& entry : fs::directory_iterator(folder_))
            if (entry.path().filename() != except) sizes.push_back(entry.file_size());
        return sizes;
    }

    static std::vector<unsigned char> bytes(std::size_t n) {
        std::vector<unsigned char> v(n);
        // The letters repeat every 26 bytes, and 4096 is not a multiple of 26: the second block
        // starts with 'o' (4096 % 26 = 14), so swapped or repeated blocks change the content.
        for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>('a' + i % 26);
        return v;
    }

    fs::path folder_;
};

// Sizes around the 4096-byte capacity. A full block goes to the file at once and the remainder
// waits for close: 10000 bytes are two blocks, 8192 on disk, with 1808 held back.
TEST_F(FileStreamSinkTest, BufferPassesWholeBlocksToTheFile) {
    struct Case {
        std::size_t written, onDiskBeforeClose;
    } cases[] = {{4096, 4096}, {4097, 4096}, {1, 0}, {8192, 8192}, {10000, 8192}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const std::string target = path("drawing.fxg");
        BufferedFileStreamSink sink;
        sink.open(target);
        auto data = bytes(c.written);
        sink.write(data.data(), data.data() + data.size());
        // Comparing with a one-element list also proves that there is exactly one temporary file,
        // present from open() on even when, as with 1 byte, nothing has reached it.
        EXPECT_EQ(others("drawing.fxg"), std::vector<std::uintmax_t>{c.onDiskBeforeClose});
        // From the second round on, the target still holds the previous round's file. The check
        // tells old from new by size alone, so neighbouring cases must have different sizes.
        EXPECT_FALSE(fs::exists(target) && fs::file_size(target) == c.written);
        sink.close();
        EXPECT_EQ(read(target), std::string(data.begin(), data.end()));
        EXPECT_TRUE(others("drawing.fxg").empty());  // nothing left behind
    }
}

TEST_F(FileStreamSinkTest, CloseWithoutWritesMakesAnEmptyFile) {
    const std::string target = path("empty.fxg");
    put(target, "old");
    BufferedFileStreamSink sink;
    sink.open(target);
    sink.close();
    // read() could not tell an empty file from a missing one, hence the separate checks for
    // existence and size.
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(fs::file_size(target), 0u);
}

TEST_F(FileStreamSinkTest, DestructionWithoutCloseLeavesTheDestination) {
    const std::string target = path("kept.fxg");
    put(target, "previous");
    {
        BufferedFileStreamSink sink;
        sink.open(target);
        // 5000 bytes leave 4096 in the temporary file and 904 in the buffer, so the destruction
        // has to discard both.
        auto data = bytes(5000);
        sink.write(data.data(), data.data() + data.size());
    }
    EXPECT_EQ(read(target), "previous");
    EXPECT_TRUE(others("kept.fxg").empty());
}

TEST_F(FileStreamSinkTest, SavingReplacesAnExistingFile) {
    const std::string target = path("replaced.fxg");
    // The old text is longer on purpose: writing "new" over it in place would leave its tail
    // behind.
    put(target, "previous content that is longer");
    BufferedFileStreamSink sink;
    sink.open(target);
    const std::string text = "new";
    sink.write(reinterpret_cast<const unsigned char*>(text.data()),
               reinterpret_cast<const unsigned char*>(text.data()) + text.size());
    sink.close();
    EXPECT_EQ(read(target), "new");
}

TEST_F(FileStreamSinkTest, FailuresKeepTheOldFileAndReportTheError) {
    struct Case {
        const char* name;
        ns::fileops::Op step;
        int err;
        bool failsAtWrite;
    } cases[] = {
        {"rename", ns::fileops::Op::Rename, EXDEV, false},
        {"sync", ns::fileops::Op::Sync, EIO, false},
        {"write", ns::fileops::Op::Write, ENOSPC, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = path("safe.fxg");
        put(target, "precious");
        // A non-zero result makes the named step fail with that error number; zero lets the step
        // go ahead.
        ns::FileFaults::setHook([&](ns::fileops::Op step) { return step == c.step ? c.err : 0; });
        {
            BufferedFileStreamSink sink;
            sink.open(target);
            // 5000 bytes overfill the buffer, so the failing write happens inside write(). 10
            // bytes stay in the buffer, so the sync and rename cases get as far as close() before
            // anything fails.
            auto data = bytes(c.failsAtWrite ? 5000 : 10);
            try {
                sink.write(data.data(), data.data() + data.size());
                sink.close();
                ADD_FAILURE() << "no fault";
            } catch (const Fault& fault) {
                ASSERT_NE(fault.error(), nullptr);
                // A fault that wraps an error keeps its own code at 0; the error number is in the
                // wrapped error.
                EXPECT_EQ(fault.code(), 0);
                EXPECT_EQ(fault.error()->code(), c.err);
            }
            // A second close reports the same failure; it never half-succeeds.
            EXPECT_THROW(sink.close(), Fault);
        }
        // Cleared after the sink's scope has ended, so the temporary file is removed while the
        // fault is still active.
        ns::FileFaults::clear();
        EXPECT_EQ(read(target), "precious");
        EXPECT_TRUE(others("safe.fxg").empty());
    }
}

TEST_F(FileStreamSinkTest, OpenInAMissingFolderFails) {
    BufferedFileStreamSink sink;
    try {
        // The folder "missing" is never created, so the failure comes from open() itself, before a
        // byte is written.
        sink.open(path("missing/drawing.fxg"));
        ADD_FAILURE() << "no fault";
    } catch (const Fault& fault) {
        ASSERT_NE(fault.error(), nullptr);
        EXPECT_EQ(fault.error()->code(), ENOENT);
    }
}

TEST_F(FileStreamSinkTest, MisuseIsALogicError) {
    // The unbuffered sink is used because a single byte given to the buffered one would wait in
    // its buffer and not reach the check.
    FileStreamSink sink;
    const unsigned char byte = 0;
    EXPECT_THROW(sink.write(&byte, &byte + 1), std::logic_error);
    EXPECT_THROW(sink.close(), std::logic_error);
    sink.open(path("twice.fxg"));
    sink.close();
    EXPECT_THROW(sink.write(&byte, &byte + 1), std::logic_error);  // closed: the bytes would be lost
}

// A rename inside one folder stays on one file system, which the replacement in a single step
// relies on. The sink is left unclosed, so its destruction removes the file.
TEST_F(FileStreamSinkTest, TemporaryFileLivesBesideTheDestination) {
    FileStreamSink sink;
    sink.open(path("beside.fxg"));
    EXPECT_EQ(fs::path(sink.temporaryPath()).parent_path(), folder_);
    EXPECT_NE(sink.temporaryPath(), path("beside.fxg"));
}

}  // namespace
}  // namespace base
