/*
 * Answers existence from a set of path strings and touches no disk. The file system remembers the
 * files it hands out by weak pointer, and each file points back weakly, so neither keeps the other
 * alive. A file asks its file system again on every `exists()` call, so a change to `existing`
 * shows at once in files already handed out.
 */
#pragma once
// A small in-memory file system for tests of the code that only names and tests files: a set of
// existing paths, one object per path while held, and a record of the paths looked up.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/Classes/model/kpx_file.h"
#include "framework/Classes/model/kpx_file_system.h"
#include "framework/Classes/model/kpx_folder_index.h"

namespace kpx::testing {

class FakeFileSystem;

class FakeFolderIndex : public KPXFolderIndex {
public:
    explicit FakeFolderIndex(std::shared_ptr<KPXFile> folder) : folder_(std::move(folder)) {}
    std::shared_ptr<KPXFile> folder() const override { return folder_; }

private:
    std::shared_ptr<KPXFile> folder_;
};

class FakeFile : public KPXFile {
public:
    FakeFile(std::weak_ptr<FakeFileSystem> fileSystem, std::string path)
        : fileSystem_(std::move(fileSystem)), path_(std::move(path)) {}
    std::shared_ptr<KPXFileSystem> fileSystem() const override;
    std::string path() const override { return path_; }
    bool exists() const override;
    // Whatever exists also counts as a folder, so tests need not mark folders separately.
    bool isFolder() const override { return exists(); }
    std::shared_ptr<KPXFolderIndex> folderIndex() const override {
        // Inside a const method `shared_from_this()` yields a pointer to const, so the const is
        // cast away to fit the index. Each call makes a new index, which keeps this file alive.
        return std::make_shared<FakeFolderIndex>(std::const_pointer_cast<KPXFile>(
            std::static_pointer_cast<const KPXFile>(shared_from_this())));
    }

private:
    std::weak_ptr<FakeFileSystem> fileSystem_;
    std::string path_;
};

class FakeFileSystem : public KPXFileSystem {
public:
    // Every path exists: for tests where every title is taken.
    bool everythingExists = false;
    // Paths are compared as exact strings, so "/a" and "/a/" are two different entries.
    std::set<std::string> existing{"/"};
    std::vector<std::string> lookedUp;
    int terminateCount = 0;

    static std::shared_ptr<FakeFileSystem> make() { return std::make_shared<FakeFileSystem>(); }

    void terminate() override { ++terminateCount; }
    std::shared_ptr<KPXFile> rootFile() override { return fileAtPath("/"); }
    std::shared_ptr<KPXFile> fileAtPath(const std::string& path) override {
        // Recorded before the search for a live object, so repeated lookups and calls of
        // `rootFile()` each add an entry, while `exists()` adds none.
        lookedUp.push_back(path);
        // For a new path `operator[]` inserts an empty weak pointer, whose `lock()` gives null.
        // Unknown paths and paths whose file was released therefore both go on to make a new
        // object.
        if (auto live = files_[path].lock()) return live;
        auto file = std::make_shared<FakeFile>(
            std::static_pointer_cast<FakeFileSystem>(shared_from_this()), path);
        files_[path] = file;
        return file;
    }
    bool exists(const std::string& path) const { return everythingExists || existing.count(path) > 0; }

private:
    std::map<std::string, std::weak_ptr<FakeFile>> files_;
};

inline std::shared_ptr<KPXFileSystem> FakeFile::fileSystem() const { return fileSystem_.lock(); }
inline bool FakeFile::exists() const {
    auto fileSystem = fileSystem_.lock();
    // Once the file system is gone the file reports that it does not exist, even if
    // `everythingExists` was set.
    return fileSystem && fileSystem->exists(path_);
}

}  // namespace kpx::testing
