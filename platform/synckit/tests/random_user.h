#pragma once
// A user who keeps saving, deleting and renaming files on both sides of a sync job, at random, between jobs
// and while one runs; and the ledger of every version saved, against which a job's result is checked: each
// version exists at the end on one side or the other (under any name), unless a later save or deletion of
// the same file on the same side replaced it. The ledger knows nothing of how jobs work.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/synckit/inet_file_sys.h"
#include "platform/synckit/kit_temporary.h"
#include "platform/synckit/tests/sync_test_support.h"

namespace synckit_test {

using Tree = std::map<std::string, std::string>;

// One side as the user reaches it.
class UserSide {
public:
    virtual ~UserSide() = default;
    // Files ("/a" -> content) and folders ("/a/" -> "").
    virtual Tree tree() const = 0;
    virtual void write(const std::string& path, const std::string& content, std::int64_t modTime) = 0;
    virtual void erase(const std::string& path) = 0;
    // False where the user does not rename on this side.
    virtual bool rename(const std::string& from, const std::string& to) { return false; }
    // Names that differ only in case are one name on this side.
    virtual bool foldsCase() const { return false; }
};

class LocalUserSide : public UserSide {
public:
    explicit LocalUserSide(std::string root) : root_(std::move(root)) {}
    Tree tree() const override { return readTree(root_); }
    void write(const std::string& path, const std::string& content, std::int64_t modTime) override {
        writeText(root_, path, content, modTime);
    }
    void erase(const std::string& path) override { removeItem(root_, path); }
    bool rename(const std::string& from, const std::string& to) override {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(root_ + to).parent_path(), error);
        std::filesystem::rename(root_ + from, root_ + to, error);
        return !error;
    }

private:
    std::string root_;
};

// How many rounds a random test runs: its size in CI, times DORVO_SYNC_RANDOM_ROUNDS when set (a long hunt).
inline int randomRounds(int inCI) {
    const char* more = std::getenv("DORVO_SYNC_RANDOM_ROUNDS");
    const int factor = more ? std::atoi(more) : 0;
    return factor > 0 ? inCI * factor : inCI;
}

// The first seed of a random test: DORVO_SYNC_RANDOM_SEED when set, so that a hunt can go on where another
// stopped.
inline std::uint32_t randomSeed(std::uint32_t inCI) {
    const char* seed = std::getenv("DORVO_SYNC_RANDOM_SEED");
    return seed ? static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10)) : inCI;
}

class VersionLedger {
public:
    explicit VersionLedger(std::uint32_t seed) : random_(seed) {}

    std::mt19937& random() { return random_; }
    std::size_t pick(std::size_t count) { return count == 0 ? 0 : random_() % count; }

    // The names the user works with: pairs that differ only in case among them.
    static const std::vector<std::string>& names() {
        static const std::vector<std::string> pool = {"/Page.dorvo", "/page.dorvo", "/Note.txt", "/b.dorvo",
                                                      "/sub/Draw.dorvo", "/sub/draw.dorvo", "/sub/c.dorvo"};
        return pool;
    }

    // A new version at `path`, or where a side that folds case already keeps a name like it; the path saved
    // at. What stood there is replaced by the user. A folder's path is no file to save ("" then).
    std::string save(UserSide& side, std::string path) {
        const Tree now = side.tree();
        if (now.count(path + "/")) return {};
        if (side.foldsCase()) path = nameOnSide(now, path);
        replaceAt(now, path);
        const std::string content = nextContent();
        saved_.insert(content);
        side.write(path, content, nextTime());
        return path;
    }

    // A save in the middle of a job, at a path the job is at: on `side`, unless either side keeps a folder
    // under that path.
    void saveWhileSyncing(UserSide& side, const UserSide& other, const std::string& path) {
        if (!other.tree().count(path + "/")) save(side, path);
    }

    void erase(UserSide& side, const std::string& path) {
        replaceAt(side.tree(), path);
        side.erase(path);
    }

    // One random step of the user's on that side: a save, a deletion or a rename.
    void act(UserSide& side) {
        const Tree now = side.tree();
        std::vector<std::string> files;
        for (const auto& [path, content] : now) {
            if (!path.ends_with("/")) files.push_back(path);
        }
        const int what = static_cast<int>(random_() % 10);
        if (files.empty() || what < 6) {
            save(side, names()[pick(names().size())]);
        } else if (what < 8) {
            erase(side, files[pick(files.size())]);
        } else {
            const std::string from = files[pick(files.size())];
            const std::string to = names()[pick(names().size())];
            if (!now.count(to)) side.rename(from, to);
        }
    }

    // The versions neither side holds that no later step of the user's replaced.
    std::vector<std::string> lost(const Tree& one, const Tree& other) const {
        std::set<std::string> held;
        for (const Tree* tree : {&one, &other}) {
            for (const auto& [path, content] : *tree) held.insert(content);
        }
        std::vector<std::string> missing;
        for (const auto& version : saved_) {
            if (!replaced_.count(version) && !held.count(version)) missing.push_back(version.substr(0, version.find('|')));
        }
        return missing;
    }

    // Files of a tree named as the kit names its temporaries, or as a cloud download's part.
    static std::vector<std::string> temporaries(const Tree& tree) {
        std::vector<std::string> found;
        for (const auto& [path, content] : tree) {
            const std::string name = synckit::GsPathName(path.ends_with("/") ? path.substr(0, path.size() - 1) : path);
            if (synckit::GsIsKitTemporaryName(name) || name.ends_with(".tavex-part")) found.push_back(path);
        }
        return found;
    }

private:
    static std::string nameOnSide(const Tree& tree, const std::string& path) {
        for (const auto& [existing, content] : tree) {
            if (!existing.ends_with("/") && synckit::GsPathFolder(existing) == synckit::GsPathFolder(path) &&
                synckit::GsFoldedName(synckit::GsPathName(existing)) == synckit::GsFoldedName(synckit::GsPathName(path))) {
                return existing;
            }
        }
        return path;
    }

    void replaceAt(const Tree& tree, const std::string& path) {
        if (auto found = tree.find(path); found != tree.end()) replaced_.insert(found->second);
    }

    // Unique, of varied length.
    std::string nextContent() {
        return "v" + std::to_string(++count_) + "|" + std::string(random_() % 48, static_cast<char>('a' + random_() % 26));
    }
    // Ten seconds apart: no two versions share a second, nor the second a service may run ahead.
    std::int64_t nextTime() { return 1'700'000'000 + 10 * static_cast<std::int64_t>(++times_); }

    std::mt19937 random_;
    std::set<std::string> saved_;
    std::set<std::string> replaced_;
    int count_ = 0;
    int times_ = 0;
};

}  // namespace synckit_test
