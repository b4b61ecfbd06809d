/*
 * Exercises ns::FileManager against real files below the data root, comparing its answers with
 * what std::filesystem and direct system calls see. The fixture supplies a root folder and a small
 * two-level tree, and failures are checked through one helper that expects a Cocoa error wrapping
 * a POSIX one. Copy and move share a case table, while listings, attributes and creation dates
 * have their own tests. Scenarios that need an immutable file, a second mount or user extended
 * attributes set that up first and skip when the system refuses.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/paths.h"

namespace fs = std::filesystem;

namespace {

ns::FileManager& manager() { return *ns::FileManager::defaultManager(); }

// Creates missing parent folders and replaces earlier contents, so a test can name a deep path
// without preparing it.
void write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that can't be opened reads as an empty string, so comparing with non-empty text also
// proves that the file exists.
std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ns::Date dateAt(double secondsSinceReferenceDate) { return ns::Date{secondsSinceReferenceDate}; }

// Answers a default Date when the attributes can't be read; a missing item therefore shows up as a
// wrong date rather than as a crash.
ns::Date creationDate(const std::string& path) {
    auto attributes = manager().attributesOfItemAtPath(path);
    return attributes ? attributes->at(ns::NSFileCreationDate).dateValue() : ns::Date{};
}

ns::Date modificationDate(const std::string& path) {
    auto attributes = manager().attributesOfItemAtPath(path);
    return attributes ? attributes->at(ns::NSFileModificationDate).dateValue() : ns::Date{};
}

// Finds out by trying: it sets a one-byte user attribute on a temporary file in the folder, then
// removes the file. The answer holds for the file system of that folder, so a mounted subfolder
// needs its own probe.
bool supportsUserAttributes(const std::string& folder) {
    std::string probe = folder + "/.xattr-probe";
    write(probe, "");
    bool supported = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    ::unlink(probe.c_str());
    return supported;
}

class FileManagerTest : public testing::Test {
protected:
    void SetUp() override {
        root_ = ns::paths::dataRoot() + "/fm";
        fs::create_directories(root_);
    }
    std::string at(const std::string& relative) const { return root_ + "/" + relative; }

    // A small tree: folder/one.txt, folder/sub/two.txt.
    void makeTree(const std::string& folder) {
        write(folder + "/one.txt", "one");
        write(folder + "/sub/two.txt", "two");
    }
    void expectTree(const std::string& folder) {
        EXPECT_EQ(read(folder + "/one.txt"), "one");
        EXPECT_EQ(read(folder + "/sub/two.txt"), "two");
    }

    std::string root_;
};

// The ASSERT lines stop this helper before a null error is dereferenced, but they return from the
// helper alone; the calling test carries on.
void expectFileError(const ns::ErrorPtr& error, long code, const std::string& path) {
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), ns::NSCocoaErrorDomain);
    EXPECT_EQ(error->code(), code);
    EXPECT_EQ(error->userInfo().at(ns::NSFilePathErrorKey).stringValue(), path);
    ASSERT_TRUE(error->underlyingError());
    EXPECT_EQ(error->underlyingError()->domain(), ns::NSPOSIXErrorDomain);
}

// ---- copy, move and remove

struct OperationCase {
    const char* name;
    bool tree;                  // the source is a folder tree rather than a file
    bool sourceExists;
    const char* destination;    // relative to the root
    bool destinationExists;     // something is already at the destination
    long expectedCode;          // 0: success
    // Read only for rows that expect a failure; successful rows leave it false.
    bool errorAtDestination;    // NSFilePathErrorKey names the destination rather than the source
};

// Each row runs once as a copy and once as a move, so both must report the same code and path. A
// missing parent or a taken name is blamed on the destination, a missing source on the source.
const OperationCase kTransferCases[] = {
    {"file to a new name", false, true, "copy.txt", false, 0, false},
    {"tree to a new name", true, true, "copy", false, 0, false},
    {"file into a missing parent", false, true, "missing/copy.txt", false, ns::NSFileNoSuchFileError, true},
    {"tree into a missing parent", true, true, "missing/copy", false, ns::NSFileNoSuchFileError, true},
    {"file onto an existing item", false, true, "taken", true, ns::NSFileWriteFileExistsError, true},
    {"tree onto an existing item", true, true, "taken", true, ns::NSFileWriteFileExistsError, true},
    {"missing source", false, false, "copy.txt", false, ns::NSFileNoSuchFileError, false},
};

enum class Transfer { Copy, Move };

// Runs each table row in a fresh root and checks the outcome on both sides. The tree helpers are
// protected members of the fixture, so the test bodies pass them in as callables for this free
// function.
void runTransferCases(FileManagerTest& test, const std::string& root, Transfer transfer,
                      const std::function<void(const std::string&)>& makeTree,
                      const std::function<void(const std::string&)>& expectTree) {
    for (const OperationCase& c : kTransferCases) {
        SCOPED_TRACE(c.name);
        // Rows reuse names such as "copy.txt" and "taken", so leftovers from the row before would
        // change the result.
        fs::remove_all(root);
        fs::create_directories(root);
        std::string source = root + (c.tree ? "/source" : "/source.txt");
        if (c.sourceExists) {
            if (c.tree) makeTree(source);
            else write(source, "contents");
        }
        std::string destination = root + "/" + c.destination;
        if (c.destinationExists) write(destination, "already here");

        ns::ErrorPtr error;
        bool ok = transfer == Transfer::Copy ? manager().copyItemAtPath(source, destination, &error)
                                             : manager().moveItemAtPath(source, destination, &error);
        if (c.expectedCode == 0) {
            ASSERT_TRUE(ok) << (error ? error->localizedDescription() : "");
            if (c.tree) expectTree(destination);
            else EXPECT_EQ(read(destination), "contents");
            // On success the source tells the two operations apart: a copy keeps it and a move
            // takes it away.
            EXPECT_EQ(fs::exists(source), transfer == Transfer::Copy);
        } else {
            EXPECT_FALSE(ok);
            expectFileError(error, c.expectedCode, c.errorAtDestination ? destination : source);
            if (c.sourceExists) {
                // A failed transfer never harms the source, and leaves the destination as it was.
                if (c.tree) expectTree(source);
                else EXPECT_EQ(read(source), "contents");
            }
            // symlink_status looks at the name itself, so even a dangling link left at the
            // destination would count as existing.
            if (c.destinationExists) EXPECT_EQ(read(destination), "already here");
            else EXPECT_FALSE(fs::exists(fs::symlink_status(destination)));
        }
    }
}

TEST_F(FileManagerTest, CopyTable) {
    runTransferCases(*this, at("copy-cases"), Transfer::Copy, [&](auto& f) { makeTree(f); },
                     [&](auto& f) { expectTree(f); });
}

TEST_F(FileManagerTest, MoveTable) {
    runTransferCases(*this, at("move-cases"), Transfer::Move, [&](auto& f) { makeTree(f); },
                     [&](auto& f) { expectTree(f); });
}

TEST_F(FileManagerTest, RemoveTable) {
    // Each case builds its own victim through a callable. The missing item builds nothing, so
    // removal must fail and name the requested path.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        long expectedCode;
    } cases[] = {
        {"file", [](const std::string& p) { write(p, "x"); }, 0},
        {"empty folder", [](const std::string& p) { fs::create_directories(p); }, 0},
        {"tree", [&](const std::string& p) { makeTree(p); }, 0},
        {"missing item", [](const std::string&) {}, ns::NSFileNoSuchFileError},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = at("victim");
        // Clears the shared path first, so that a victim left by a failed case can't affect the
        // next one.
        fs::remove_all(path);
        c.make(path);
        ns::ErrorPtr error;
        bool ok = manager().removeItemAtPath(path, &error);
        if (c.expectedCode == 0) {
            EXPECT_TRUE(ok);
            EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
        } else {
            EXPECT_FALSE(ok);
            expectFileError(error, c.expectedCode, path);
        }
    }
}

// An immutable file refuses removal even to root (EPERM), where folder permissions would not.
class ImmutableFlag {
public:
    // Reads the current flags and adds the immutable bit to them, because the set call replaces
    // the whole flag word. set_ becomes true only if the file opened and both calls succeeded;
    // otherwise the test learns through isSet() that it has to skip.
    explicit ImmutableFlag(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        long flags = 0;
        if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            set_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
        }
    }
    // Takes the bit off again through the descriptor kept since construction, and only if this
    // object put it on. The file could not be deleted while the bit stays set.
    ~ImmutableFlag() {
        long flags = 0;
        if (set_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~static_cast<long>(FS_IMMUTABLE_FL);
            ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
        }
        if (fd_ >= 0) ::close(fd_);
    }
    bool isSet() const { return set_; }

private:
    int fd_;
    bool set_ = false;
};

TEST_F(FileManagerTest, RemovalWithoutPermissionIsError513) {
    write(at("locked/file.txt"), "x");
    std::unique_ptr<ImmutableFlag> immutable;
    if (::geteuid() == 0) {
        immutable = std::make_unique<ImmutableFlag>(at("locked/file.txt"));
        if (!immutable->isSet()) GTEST_SKIP() << "running as root on a file system without immutable files";
    } else {
        // Without write permission on the folder its entries can still be listed and reached, but
        // not unlinked.
        fs::permissions(at("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    }
    ns::ErrorPtr error;
    EXPECT_FALSE(manager().removeItemAtPath(at("locked/file.txt"), &error));
    // Removing the folder fails on the file inside it. This call reuses error, so the check below
    // sees the child's path and not that of the folder.
    EXPECT_FALSE(manager().removeItemAtPath(at("locked"), &error));
    // The flag and the permissions are restored before the remaining checks, so the tree is
    // removable again whatever they find.
    immutable.reset();
    fs::permissions(at("locked"), fs::perms::owner_all);
    expectFileError(error, ns::NSFileWriteNoPermissionError, at("locked/file.txt"));
    EXPECT_EQ(read(at("locked/file.txt")), "x");
}

TEST_F(FileManagerTest, RemovalNeverFollowsLinksOutOfTheTree) {
    write(at("outside/keep.txt"), "keep");
    makeTree(at("tree"));
    // Links are placed at two depths and also passed directly as the item to remove, to a folder
    // as well as to a file. In each case the link must go and its target stay.
    fs::create_directory_symlink(at("outside"), at("tree/sub/link-to-folder"));
    fs::create_symlink(at("outside/keep.txt"), at("tree/link-to-file"));
    fs::create_directory_symlink(at("outside"), at("link-itself"));

    ASSERT_TRUE(manager().removeItemAtPath(at("tree")));
    ASSERT_TRUE(manager().removeItemAtPath(at("link-itself")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(at("tree"))));
    EXPECT_FALSE(fs::exists(fs::symlink_status(at("link-itself"))));
    EXPECT_EQ(read(at("outside/keep.txt")), "keep");
}

TEST_F(FileManagerTest, CopyKeepsModesDatesAttributesAndLinks) {
    makeTree(at("source"));
    fs::create_symlink("one.txt", at("source/alias"));
    ::chmod(at("source/one.txt").c_str(), 0640);
    ::chmod(at("source/sub").c_str(), 0750);
    ASSERT_TRUE(manager().setAttributes({{ns::NSFileModificationDate, dateAt(100000.5)}}, at("source/one.txt")));
    // The folder's date is set after its contents exist, since creating an entry in a folder
    // updates the folder's modification time.
    ASSERT_TRUE(manager().setAttributes({{ns::NSFileModificationDate, dateAt(200000)}}, at("source/sub")));
    bool attributes = supportsUserAttributes(root_);
    if (attributes) {
        ASSERT_TRUE(manager().setAttributes({{ns::NSFileCreationDate, dateAt(50000)}}, at("source/one.txt")));
        ASSERT_EQ(::setxattr(at("source/sub/two.txt").c_str(), "user.note", "n", 1, 0), 0);
    }
    // Read before copying, so it records what the source answers without a stored creation date;
    // the copy must answer the same.
    ns::Date twoCreated = creationDate(at("source/sub/two.txt"));

    ASSERT_TRUE(manager().copyItemAtPath(at("source"), at("copy")));
    expectTree(at("copy"));
    struct stat info {};
    ASSERT_EQ(::stat(at("copy/one.txt").c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions together with the setuid, setgid
    // and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    ASSERT_EQ(::stat(at("copy/sub").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0750u);
    // The half second shows that fractions survive the copy; the tolerance allows for rounding
    // between a double and a file timestamp.
    EXPECT_NEAR(modificationDate(at("copy/one.txt")).secondsSinceReferenceDate, 100000.5, 1e-6);
    EXPECT_NEAR(modificationDate(at("copy/sub")).secondsSinceReferenceDate, 200000, 1e-6);
    EXPECT_TRUE(fs::is_symlink(at("copy/alias")));
    // The link text is relative and must be carried over unchanged, so the copied alias points to
    // the copied one.txt.
    EXPECT_EQ(fs::read_symlink(at("copy/alias")), "one.txt");
    // The skip comes this late so that modes, dates and links are still checked on file systems
    // without user attributes.
    if (!attributes) GTEST_SKIP() << "this file system has no user extended attributes";
    EXPECT_EQ(creationDate(at("copy/one.txt")), dateAt(50000));
    // A source that stores no date hands on the date it answers.
    EXPECT_NEAR(creationDate(at("copy/sub/two.txt")).secondsSinceReferenceDate, twoCreated.secondsSinceReferenceDate,
                1e-6);
    char note[4] = {};
    // getxattr returns the length of the value, so 1 means that the single byte "n" arrived with
    // the copy.
    EXPECT_EQ(::getxattr(at("copy/sub/two.txt").c_str(), "user.note", note, sizeof note), 1);
}

// ---- moves across file systems

// A tmpfs of 64 KiB, or a ramfs (which keeps no user extended attributes).
class SmallFileSystem {
public:
    // The size option goes to tmpfs alone; ramfs gets just the mode. Mounting needs privileges, so
    // a refusal is recorded in mounted_ for the test to skip on, rather than treated as a failure.
    explicit SmallFileSystem(const std::string& where, const char* type = "tmpfs") : where_(where) {
        fs::create_directories(where);
        mounted_ = ::mount(type, where.c_str(), type, 0, std::string(type) == "tmpfs" ? "size=64k,mode=0700" : "mode=0700") == 0;
    }
    ~SmallFileSystem() {
        // A lazy unmount detaches the mount point at once, even if something still holds a file
        // open below it.
        if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    std::string where_;
    bool mounted_ = false;
};

TEST_F(FileManagerTest, MoveAcrossFileSystems) {
    SmallFileSystem small(at("small"));
    if (!small.mounted()) GTEST_SKIP() << "no small tmpfs can be mounted here (needs CAP_SYS_ADMIN)";
    makeTree(at("tree"));
    ASSERT_TRUE(manager().setAttributes({{ns::NSFileModificationDate, dateAt(300000)}}, at("tree/one.txt")));

    // A plain rename can't cross a mount point, so this move has to copy the tree and then remove
    // the source. The modification date set above must survive that route too.
    ASSERT_TRUE(manager().moveItemAtPath(at("tree"), at("small/tree")));
    expectTree(at("small/tree"));
    EXPECT_FALSE(fs::exists(at("tree")));
    EXPECT_NEAR(modificationDate(at("small/tree/one.txt")).secondsSinceReferenceDate, 300000, 1e-6);

    // The way back checks the same with the small file system as the source.
    ASSERT_TRUE(manager().moveItemAtPath(at("small/tree"), at("back")));
    expectTree(at("back"));
    EXPECT_FALSE(fs::exists(at("small/tree")));
}

TEST_F(FileManagerTest, MoveAcrossFileSystemsThatFailsHalfwayLeavesTheSourceWhole) {
    SmallFileSystem small(at("small"));
    if (!small.mounted()) GTEST_SKIP() << "no small tmpfs can be mounted here (needs CAP_SYS_ADMIN)";
    makeTree(at("tree"));
    // 256 KiB can't fit into the 64 KiB file system, so the copy is certain to run out of space.
    std::string big(256 * 1024, 'b');
    write(at("tree/sub/zz-big.bin"), big);  // copied after the small files: the copy fails halfway

    ns::ErrorPtr error;
    EXPECT_FALSE(manager().moveItemAtPath(at("tree"), at("small/tree"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ns::NSFileWriteOutOfSpaceError);
    // The source may be removed only after a complete copy, so both the small files and the big
    // one must still be intact.
    expectTree(at("tree"));
    EXPECT_EQ(read(at("tree/sub/zz-big.bin")), big);
    EXPECT_FALSE(fs::exists(at("small/tree"))) << "a partial copy was left behind";
}

// ---- listings

TEST_F(FileManagerTest, ContentsOfDirectoryIsOneLevel) {
    makeTree(at("folder"));
    write(at("folder/a.txt"), "a");
    auto names = manager().contentsOfDirectoryAtPath(at("folder"));
    ASSERT_TRUE(names);
    // The names are compared without sorting them here, so the listing itself must return them in
    // order; "sub" appears without its contents.
    EXPECT_EQ(*names, (std::vector<std::string>{"a.txt", "one.txt", "sub"}));

    ns::ErrorPtr error;
    EXPECT_FALSE(manager().contentsOfDirectoryAtPath(at("nothing"), &error));
    expectFileError(error, ns::NSFileNoSuchFileError, at("nothing"));
    fs::create_directories(at("empty"));
    // The fallback holds one name, so a failed listing gives size 1 and can't pass for an empty
    // folder.
    EXPECT_EQ(manager().contentsOfDirectoryAtPath(at("empty")).value_or(std::vector<std::string>{"x"}).size(), 0u);
}

struct Visited {
    std::string path;
    ns::FileType type;
    std::size_t level;
    // The defaulted comparison covers path, type and level, which lets a whole walk be compared as
    // one vector.
    bool operator==(const Visited&) const = default;
};

// Collects a walk in the order the enumerator gives it. fileType(), level() and skipDescendants()
// refer to the item returned last, so they must be used before the next call to nextObject().
std::vector<Visited> walk(const std::string& folder, const std::set<std::string>& skip = {}) {
    std::vector<Visited> visited;
    auto enumerator = manager().enumeratorAtPath(folder);
    while (auto path = enumerator->nextObject()) {
        visited.push_back({*path, enumerator->fileType(), enumerator->level()});
        if (skip.count(*path)) enumerator->skipDescendants();
    }
    return visited;
}

TEST_F(FileManagerTest, EnumeratorWalksTheTreeWithRelativePaths) {
    using T = ns::FileType;
    write(at("outside/secret.txt"), "s");
    write(at("tree/a/b.txt"), "b");
    write(at("tree/a/c/d.txt"), "d");
    write(at("tree/e.txt"), "e");
    fs::create_directories(at("tree/f"));
    // The link leads to a folder with a file in it. The expected walks list the link as an item of
    // its own and nothing from behind it.
    fs::create_directory_symlink(at("outside"), at("tree/a/link"));

    // A folder comes before its contents and siblings come in name order: "a/c" is followed by
    // "a/c/d.txt" at level 3, then the walk returns to "a/link" at level 2.
    EXPECT_EQ(walk(at("tree")), (std::vector<Visited>{{"a", T::Directory, 1},
                                                      {"a/b.txt", T::Regular, 2},
                                                      {"a/c", T::Directory, 2},
                                                      {"a/c/d.txt", T::Regular, 3},
                                                      {"a/link", T::SymbolicLink, 2},
                                                      {"e.txt", T::Regular, 1},
                                                      {"f", T::Directory, 1}}));
    EXPECT_EQ(walk(at("tree"), {"a/c"}), (std::vector<Visited>{{"a", T::Directory, 1},
                                                               {"a/b.txt", T::Regular, 2},
                                                               {"a/c", T::Directory, 2},
                                                               {"a/link", T::SymbolicLink, 2},
                                                               {"e.txt", T::Regular, 1},
                                                               {"f", T::Directory, 1}}));
    // Skipping every folder met gives the one-level listing.
    EXPECT_EQ(walk(at("tree"), {"a", "f"}).size(), 3u);
    // A missing folder still yields an enumerator that can be called; it just has no items.
    EXPECT_TRUE(walk(at("missing")).empty());

    auto enumerator = manager().enumeratorAtPath(at("tree"));
    // Steps over "a", so that the next item is a regular file whose size is known to be one byte.
    enumerator->nextObject();
    ASSERT_EQ(enumerator->nextObject(), "a/b.txt");
    EXPECT_EQ(enumerator->fileAttributes().at(ns::NSFileSize).integerValue(), 1);
}

// ---- folders, attributes and files

TEST_F(FileManagerTest, CreateDirectory) {
    ns::ErrorPtr error;
    EXPECT_TRUE(manager().createDirectoryAtPath(at("x/y/z"), true));
    EXPECT_TRUE(fs::is_directory(at("x/y/z")));
    EXPECT_TRUE(manager().createDirectoryAtPath(at("x/y/z"), true)) << "an existing folder is fine";
    // With the intermediate flag off, an existing folder is an error, and so is a missing parent
    // in the next case.
    EXPECT_FALSE(manager().createDirectoryAtPath(at("x/y/z"), false, {}, &error));
    expectFileError(error, ns::NSFileWriteFileExistsError, at("x/y/z"));
    EXPECT_FALSE(manager().createDirectoryAtPath(at("p/q"), false, {}, &error));
    expectFileError(error, ns::NSFileNoSuchFileError, at("p/q"));
    write(at("plain"), "file");
    EXPECT_FALSE(manager().createDirectoryAtPath(at("plain/sub"), true, {}, &error));
    // The error names "plain", the file that stands in the way, and not the requested "plain/sub".
    expectFileError(error, ns::NSFileWriteUnknownError, at("plain"));

    ASSERT_TRUE(manager().createDirectoryAtPath(at("private/inner"), true, {{ns::NSFilePosixPermissions, 0700}}));
    struct stat info {};
    ASSERT_EQ(::stat(at("private/inner").c_str(), &info), 0);
    // Only the group and other bits are checked; 0700 must leave them clear.
    EXPECT_EQ(info.st_mode & 077, 0u);
}

TEST_F(FileManagerTest, FileExistsFollowsLinks) {
    write(at("file"), "x");
    fs::create_directories(at("folder"));
    fs::create_symlink(at("folder"), at("link"));
    fs::create_symlink(at("gone"), at("dangling"));
    struct Case {
        const char* name;
        bool exists, isDirectory;
    } cases[] = {{"file", true, false}, {"folder", true, true}, {"link", true, true},
                 {"dangling", false, false}, {"nothing", false, false}};
    for (auto& c : cases) {
        // Starts with the opposite of the expected value, so the call has to write the result
        // itself, even for a path that doesn't exist.
        bool isDirectory = !c.isDirectory;
        EXPECT_EQ(manager().fileExistsAtPath(at(c.name), &isDirectory), c.exists) << c.name;
        EXPECT_EQ(isDirectory, c.isDirectory) << c.name;
    }
}

TEST_F(FileManagerTest, AttributesOfItems) {
    write(at("file"), "12345");
    fs::create_directories(at("folder"));
    fs::create_symlink(at("file"), at("link"));
    auto file = manager().attributesOfItemAtPath(at("file"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->at(ns::NSFileType).stringValue(), ns::NSFileTypeRegular);
    EXPECT_EQ(file->at(ns::NSFileSize).integerValue(), 5);
    EXPECT_EQ(manager().attributesOfItemAtPath(at("folder"))->at(ns::NSFileType).stringValue(), ns::NSFileTypeDirectory);
    // Attributes describe the link itself, whereas fileExistsAtPath follows it to the target.
    EXPECT_EQ(manager().attributesOfItemAtPath(at("link"))->at(ns::NSFileType).stringValue(),
              ns::NSFileTypeSymbolicLink);
    ns::ErrorPtr error;
    EXPECT_FALSE(manager().attributesOfItemAtPath(at("nothing"), &error));
    expectFileError(error, ns::NSFileNoSuchFileError, at("nothing"));
    EXPECT_FALSE(manager().setAttributes({{ns::NSFileModificationDate, dateAt(1)}}, at("nothing"), &error));
    expectFileError(error, ns::NSFileNoSuchFileError, at("nothing"));

    // A negative value is a date before the reference date. The quarter second checks that the
    // fraction keeps its sign: -12345.25 must not come back as -12344.75.
    ASSERT_TRUE(manager().setAttributes({{ns::NSFileModificationDate, dateAt(-12345.25)}}, at("file")));
    EXPECT_NEAR(modificationDate(at("file")).secondsSinceReferenceDate, -12345.25, 1e-6);
}

TEST_F(FileManagerTest, CreateFileWithAttributes) {
    // Contents and attributes go in through one call, and the modification date must hold although
    // the file has just been written.
    EXPECT_TRUE(manager().createFileAtPath(at("made"), ns::Data{'h', 'i'},
                                           {{ns::NSFilePosixPermissions, 0600},
                                            {ns::NSFileModificationDate, dateAt(4000)}}));
    EXPECT_EQ(read(at("made")), "hi");
    struct stat info {};
    ASSERT_EQ(::stat(at("made").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_NEAR(modificationDate(at("made")).secondsSinceReferenceDate, 4000, 1e-6);
    // Creating over an existing file replaces its contents, and the call after it shows that a
    // missing parent folder is not created.
    EXPECT_TRUE(manager().createFileAtPath(at("made"), ns::Data{'n', 'e', 'w'}));
    EXPECT_EQ(read(at("made")), "new");
    EXPECT_FALSE(manager().createFileAtPath(at("missing/made"), ns::Data{}));
}

// ---- creation dates

class CreationDateTest : public FileManagerTest {
protected:
    void SetUp() override {
        // The base set-up has to come first because the probe writes into root_. Skipping here
        // keeps the test body from running.
        FileManagerTest::SetUp();
        if (!supportsUserAttributes(root_)) GTEST_SKIP() << "this file system has no user extended attributes";
    }
};

TEST_F(CreationDateTest, SetAndReadBack) {
    write(at("file"), "x");
    fs::create_directories(at("folder"));
    for (const char* name : {"file", "folder"}) {
        // The values cover the reference date itself, a fraction, a date before the reference and
        // a large number with microseconds. The comparison is exact, so the stored form must not
        // round the double.
        for (double seconds : {0.0, 1.5, -86400.125, 787574400.123456}) {
            ASSERT_TRUE(manager().setAttributes({{ns::NSFileCreationDate, dateAt(seconds)}}, at(name)));
            EXPECT_EQ(creationDate(at(name)), dateAt(seconds)) << name << " " << seconds;
        }
    }
    // Setting the creation date leaves the modification date alone.
    ns::Date modified = modificationDate(at("file"));
    // Writing the attribute must not disturb the modification time captured just before.
    ASSERT_TRUE(manager().setAttributes({{ns::NSFileCreationDate, dateAt(7)}}, at("file")));
    EXPECT_EQ(modificationDate(at("file")), modified);
}

TEST_F(CreationDateTest, KeptByRenameAndByAnAtomicReplace) {
    write(at("document"), "v1");
    ASSERT_TRUE(manager().setAttributes({{ns::NSFileCreationDate, dateAt(1000)}}, at("document")));
    ASSERT_TRUE(manager().moveItemAtPath(at("document"), at("renamed")));
    EXPECT_EQ(creationDate(at("renamed")), dateAt(1000));

    // A save: the new contents go to a temporary file that is given the old creation date and renamed over.
    auto file = ns::AtomicFile::create(at("renamed"));
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write("v2", 2));
    // This has to happen between create and commit: the old date is still readable at "renamed",
    // and commit replaces that file with the temporary one. Without it the saved document would
    // lose the date 1000.
    ASSERT_TRUE(manager().setAttributes({{ns::NSFileCreationDate, creationDate(at("renamed"))}},
                                        file->temporaryPath()));
    ASSERT_TRUE(file->commit());
    EXPECT_EQ(read(at("renamed")), "v2");
    EXPECT_EQ(creationDate(at("renamed")), dateAt(1000));

    EXPECT_TRUE(manager().createFileAtPath(at("given"), ns::Data{}, {{ns::NSFileCreationDate, dateAt(2000)}}));
    EXPECT_EQ(creationDate(at("given")), dateAt(2000));
}

TEST_F(FileManagerTest, WithoutTheAttributeTheBirthOrModificationTimeIsAnswered) {
    ns::Date before = ns::Date::now();
    write(at("plain"), "x");
    ns::Date after = ns::Date::now();
    // Moves the modification time far from the moment of creation, so the two permitted answers
    // can be told apart.
    ASSERT_TRUE(manager().setAttributes({{ns::NSFileModificationDate, dateAt(1234)}}, at("plain")));
    ns::Date created = creationDate(at("plain"));
    // A file system that keeps birth times answers it; one that does not, the modification time.
    bool birth = created.secondsSinceReferenceDate >= before.secondsSinceReferenceDate - 1 &&
                 created.secondsSinceReferenceDate <= after.secondsSinceReferenceDate + 1;
    EXPECT_TRUE(birth || created == modificationDate(at("plain"))) << created.secondsSinceReferenceDate;
}

TEST_F(FileManagerTest, WithoutUserAttributesSettingTheCreationDateSucceedsWithoutEffect) {
    SmallFileSystem small(at("small"), "ramfs");
    if (!small.mounted()) GTEST_SKIP() << "no ramfs can be mounted here (needs CAP_SYS_ADMIN)";
    // The test needs a file system that refuses user attributes, so it probes the mount instead of
    // relying on its type.
    if (supportsUserAttributes(at("small"))) GTEST_SKIP() << "this kernel's ramfs keeps user extended attributes";
    write(at("small/file"), "x");
    // Records the answer before the call; afterwards success must be reported while the date stays
    // the same.
    ns::Date answered = creationDate(at("small/file"));
    EXPECT_TRUE(manager().setAttributes({{ns::NSFileCreationDate, dateAt(99)}}, at("small/file")));
    EXPECT_EQ(creationDate(at("small/file")), answered);
}

// ---- names in one normalisation form

TEST(FileSystemRepresentationTest, ComposedAndDecomposedNamesReachOneFile) {
    std::string composed = "Caf\u00E9 \uD55C";             // é and the Hangul syllable HAN as one code point each
    std::string decomposed = "Cafe\u0301 \u1112\u1161\u11AB";  // e + acute accent, and HAN as its three jamo
    // Makes sure the two spellings really differ as bytes, since otherwise the checks below would
    // prove nothing.
    ASSERT_NE(composed, decomposed);
    auto& fm = manager();
    EXPECT_EQ(fm.fileSystemRepresentationWithPath(decomposed), composed);
    EXPECT_EQ(fm.fileSystemRepresentationWithPath(composed), composed);

    std::string folder = ns::paths::documentsDirectory();
    // The file is created through the decomposed spelling and looked up through the composed one.
    // The final count of one requires that the documents folder was empty before the test.
    ASSERT_TRUE(fm.createFileAtPath(fm.fileSystemRepresentationWithPath(folder + "/" + decomposed), ns::Data{'1'}));
    EXPECT_TRUE(fm.fileExistsAtPath(fm.fileSystemRepresentationWithPath(folder + "/" + composed)));
    EXPECT_EQ(fm.contentsOfDirectoryAtPath(folder)->size(), 1u);
}

TEST(FileSystemRepresentationTest, Cases) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"/plain/ascii.dorvo", "/plain/ascii.dorvo"},
        {"A\u030A", "\u00C5"},                        // A + ring above
        {"\u212B", "\u00C5"},                         // the Angstrom sign is canonically Å
        {"o\u0308\u0301", "\u00F6\u0301"},            // composes what it can
        {"\xFF\xFE/e\xCC\x81", "\xFF\xFE/e\xCC\x81"}, // not UTF-8: left as given
    };
    for (auto& c : cases) EXPECT_EQ(manager().fileSystemRepresentationWithPath(c.in), c.out);
    // The explicit length of 3 keeps the zero byte inside the string. A C path would end there and
    // name "a" instead, so the call must throw.
    EXPECT_THROW(manager().fileSystemRepresentationWithPath(std::string("a\0b", 3)), std::invalid_argument);
    // The length decides how much is taken: two bytes of "abc" give "ab".
    EXPECT_EQ(manager().stringWithFileSystemRepresentation("abc", 2), "ab");
}

}  // namespace
