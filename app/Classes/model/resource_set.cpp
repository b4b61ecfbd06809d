/*
 * Keeps a state for each file name of a folder and carries the pending changes out on the disk
 * when asked. Editing calls change only the contents_ and rename_ maps; commit() then applies the
 * renames, syncs the folders they touched and deletes the files marked removed, in that order.
 * abort() deletes the added files instead. beginGroup() pushes both maps on parallel stacks and
 * endGroup() merges the group into the level below or drops it, so the two stacks must grow and
 * shrink together.
 */
#include "app/Classes/model/resource_set.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <utility>

#include "app/Classes/base/model_center.h"
#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "platform/foundation/file_errors.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/file_operations.h"
#include "platform/foundation/strings.h"

namespace {

bool isRemovedState(const std::string& state) {
    return state == ResourceSet::kRemoved || state == ResourceSet::kAddedAndRemoved;
}

const ns::FileManager& files() { return *ns::FileManager::defaultManager(); }

// 0 or the errno of making the file's content durable.
int syncFile(const std::string& path) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, so only
    // the file itself is synced.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno;
    // errno is saved before close(), which may overwrite it.
    int err = ns::fileops::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return err;
}

}  // namespace

ResourceSet::ResourceSet(std::string path) : base_(std::move(path)) {}

ResourceSet::~ResourceSet() = default;

ns::ErrorPtr ResourceSet::refresh() {
    contents_.clear();
    contentsStack_.clear();
    rename_.clear();
    renameStack_.clear();
    auto enumerator = files().enumeratorAtPath(base_);
    while (auto name = enumerator->nextObject()) {
        if (enumerator->fileType() == ns::FileType::Regular) contents_[*name] = kUnchanged;
    }
    return nullptr;
}

std::string ResourceSet::addResource(const std::string& extension) {
    // The name is a fresh GUID plus the extension, so the extension is passed without its dot.
    std::string name = kpx::GuidString() + "." + extension;
    addResource(name, contents_);
    return name;
}

void ResourceSet::addResource(const std::string& name, Contents& contents) { contents[name] = kAdded; }

void ResourceSet::removeResource(const std::string& name) { removeResource(name, contents_); }

void ResourceSet::removeResource(const std::string& name, Contents& contents) {
    auto found = contents.find(name);
    if (found == contents.end()) return;
    // The two removed states are kept apart because abort() treats them differently: a file that
    // was "Unchanged" is kept, an added one is deleted.
    if (found->second == kAdded) {
        found->second = kAddedAndRemoved;
    } else if (found->second == kUnchanged) {
        found->second = kRemoved;
    }
}

void ResourceSet::removeResourcesWithPrefix(const std::string& prefix) {
    for (auto& [name, state] : contents_) {
        // Removing only changes the state text and erases no entry, so the loop over contents_
        // stays valid.
        if (ns::hasPrefix(name, prefix)) removeResource(name);
    }
}

void ResourceSet::renameResource(const std::string& temporary, const std::string& target) {
    rename_[temporary] = target;
}

std::string ResourceSet::pathForResource(const std::string& name) const {
    return (std::filesystem::path(base_) / name).string();
}

// Only the last path component is kept: "thumbs/768.png" gives "768.png", which is not the name
// the set holds for a file in a subfolder.
std::string ResourceSet::nameForResource(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

const ResourceSet::Contents& ResourceSet::committedContents() const {
    // The bottom of the stack is the level that gets committed. The upper levels cannot tell what
    // is on record, since beginGroup() enters even names added since the last commit as
    // "Unchanged".
    return contentsStack_.empty() ? contents_ : contentsStack_.front();
}

bool ResourceSet::didResourceExist(const std::string& name) const {
    const Contents& committed = committedContents();
    auto found = committed.find(name);
    return found != committed.end() && (found->second == kUnchanged || found->second == kRemoved);
}

std::string ResourceSet::stateOfResource(const std::string& name) const {
    auto found = contents_.find(name);
    return found == contents_.end() ? std::string() : found->second;
}

// The number of names that would remain after a commit, not counting the effect of pending
// renames. With one "Unchanged", two "Added", one "Removed" and one "AddedAndRemoved" it is 3,
// while abortCount() gives 2.
int ResourceSet::commitCount() const {
    int n = 0;
    for (const auto& [name, state] : contents_) n += isRemovedState(state) ? 0 : 1;
    return n;
}

int ResourceSet::abortCount() const {
    int n = 0;
    for (const auto& [name, state] : contents_) n += (state == kAdded || state == kAddedAndRemoved) ? 0 : 1;
    return n;
}

std::string ResourceSet::pendingReplacementOf(const std::string& target) const {
    for (const auto& [temporary, renamed] : rename_) {
        if (renamed == target) return temporary;
    }
    return {};
}

void ResourceSet::withdrawReplacement(const std::string& temporary) {
    auto pending = rename_.find(temporary);
    if (pending == rename_.end()) return;
    // Copied because the next line erases the entry that holds it.
    const std::string target = pending->second;
    rename_.erase(pending);
    files().removeItemAtPath(pathForResource(temporary));
    contents_.erase(temporary);
    // While another replacement of the target is pending, its removed mark still has a purpose and
    // stays.
    if (!pendingReplacementOf(target).empty()) return;
    auto state = contents_.find(target);
    if (state == contents_.end()) return;
    if (state->second == kRemoved) {
        state->second = kUnchanged;
    } else if (state->second == kAddedAndRemoved) {
        state->second = kAdded;
    }
}

void ResourceSet::post(const char* name, const std::string& path) {
    // lock() gives a null object when no shared_ptr owns the set, where shared_from_this() would
    // throw.
    modelCenter()->post(name, weak_from_this().lock(), ns::Dictionary{{kResourcePathNotificationKey, path}});
}

ns::ErrorPtr ResourceSet::commitDeleteResource(const std::string& name) {
    const std::string path = pathForResource(name);
    // is_symlink looks at the link itself, so a link whose target is gone is still removed. If
    // nothing is there, the deletion counts as done and is announced all the same.
    if (files().fileExistsAtPath(path) || std::filesystem::is_symlink(path)) {
        ns::ErrorPtr error;
        if (!files().removeItemAtPath(path, &error)) return error;
    }
    post(kResourceDeletedNotification, path);
    return nullptr;
}

void ResourceSet::deleteResourceFile(const std::string& name, ns::ErrorPtr& last) {
    if (auto error = commitDeleteResource(name)) {
        // The name keeps its removed state, so a later commit tries the deletion again.
        last = error;
    } else {
        contents_.erase(name);
    }
}

ns::ErrorPtr ResourceSet::commitRenameResource(const std::string& temporary, const std::string& target) {
    const std::string source = pathForResource(temporary);
    const std::string destination = pathForResource(target);
    // A missing source counts as success here. commit() therefore withdraws such replacements
    // beforehand; otherwise it would record a target as replaced when nothing was moved.
    if (!files().fileExistsAtPath(source)) return nullptr;
    const std::string folder = std::filesystem::path(destination).parent_path().string();
    // Only a folder below the base is created, such as "thumbs" for "thumbs/768.png"; a missing
    // base makes the rename fail.
    if (folder != std::filesystem::path(base_).string() && !files().fileExistsAtPath(folder)) {
        ns::ErrorPtr error;
        if (!files().createDirectoryAtPath(folder, true, {}, &error)) {
            files().removeItemAtPath(source);
            return error;
        }
    }
    // The new content is on the disk before its name is, and then one rename over the target: the target
    // holds its old content or the new, never nothing and never a part.
    if (int fault = syncFile(source)) return ns::fileError(fault, source, "moved");
    if (ns::fileops::rename(source.c_str(), destination.c_str()) != 0) return ns::fileError(errno, source, "moved");
    post(kResourceReplacedNotification, destination);
    return nullptr;
}

ns::ErrorPtr ResourceSet::commit() {
    ns::ErrorPtr last;
    // A replacement whose temporary file is gone cannot be applied; it must not cost its target.
    std::vector<std::string> missing;
    // The names are collected first because withdrawReplacement() erases from rename_, which would
    // invalidate this loop's iterator.
    for (const auto& [temporary, target] : rename_) {
        if (!files().fileExistsAtPath(pathForResource(temporary))) missing.push_back(temporary);
    }
    for (const auto& temporary : missing) withdrawReplacement(temporary);

    // The replacements go in first and are made durable; only then do the removed files go, so that a
    // crash in between leaves stale files rather than a page without its drawing (a legacy drawing file
    // outlives its replacement by one commit at worst, never the other way round).
    std::set<std::string> syncedFolders;
    bool replacementFailed = false;
    Renames renames;
    // rename_ is empty from here on, so a replacement that fails is dropped and not tried again by
    // the next commit.
    std::swap(renames, rename_);
    for (const auto& [temporary, target] : renames) {
        if (auto error = commitRenameResource(temporary, target)) {
            last = error;
            replacementFailed = true;
            // The target keeps its old content; the replacement is dropped.
            files().removeItemAtPath(pathForResource(temporary));
            contents_.erase(temporary);
            auto state = contents_.find(target);
            if (state != contents_.end()) {
                if (files().fileExistsAtPath(pathForResource(target))) {
                    // This clears a removed mark set for the replacement; without it the deletion
                    // loop of a later commit would take the old content that was just kept.
                    state->second = kUnchanged;
                } else {
                    contents_.erase(state);
                }
            }
        } else {
            syncedFolders.insert(ns::fileops::folderOf(pathForResource(target)));
            contents_.erase(temporary);
            // The target may have been marked removed when its replacement was made. It must be
            // "Unchanged" before the loop below, or the file just moved into place would be
            // deleted.
            contents_[target] = kUnchanged;
        }
    }
    // Syncing a file does not make its new directory entry durable; the folder has to be synced
    // for that. The set makes this one sync per folder, however many files moved there.
    for (const std::string& folder : syncedFolders) {
        if (ns::fileops::syncFolder(folder) != 0) {
            last = ns::fileError(errno, folder, "saved");
            replacementFailed = true;
        }
    }

    // Deleting erases entries from contents_, so the loop runs over a copy.
    std::vector<std::pair<std::string, std::string>> snapshot(contents_.begin(), contents_.end());
    for (const auto& [name, state] : snapshot) {
        // A file removed for a replacement that did not land, or is not durable yet, may be all that is
        // left of what the replacement stood for (a legacy drawing, say): it waits for the next commit.
        if (state == kRemoved && replacementFailed) continue;
        // "AddedAndRemoved" files are deleted even after a failed replacement, since they were
        // never part of a committed state.
        if (isRemovedState(state)) {
            deleteResourceFile(name, last);
        } else {
            contents_[name] = kUnchanged;
        }
    }
    return last;
}

ns::ErrorPtr ResourceSet::abort() {
    ns::ErrorPtr last;
    std::vector<std::pair<std::string, std::string>> snapshot(contents_.begin(), contents_.end());
    for (const auto& [name, state] : snapshot) {
        if (state == kAdded || state == kAddedAndRemoved) {
            deleteResourceFile(name, last);
        } else {
            contents_[name] = kUnchanged;
        }
    }
    // The temporary files need no step of their own here: those entered as "Added" were deleted by
    // the loop above.
    rename_.clear();
    return last;
}

// Deletes early the files that neither commit() nor abort() would keep; the other states and the
// pending renames stay as they are.
ns::ErrorPtr ResourceSet::clean() {
    ns::ErrorPtr last;
    std::vector<std::pair<std::string, std::string>> snapshot(contents_.begin(), contents_.end());
    for (const auto& [name, state] : snapshot) {
        if (state != kAddedAndRemoved) continue;
        deleteResourceFile(name, last);
    }
    return last;
}

void ResourceSet::beginGroup() {
    Contents group;
    // The group starts with every name as "Unchanged", so its states record only what happens
    // inside it and endGroup() can replay them on the outer level.
    for (const auto& [name, state] : contents_) group[name] = kUnchanged;
    contentsStack_.push_back(std::move(contents_));
    contents_ = std::move(group);
    renameStack_.push_back(std::move(rename_));
    rename_.clear();
}

ns::ErrorPtr ResourceSet::endGroup(bool keep) {
    if (contentsStack_.empty()) return nullptr;
    ns::ErrorPtr last;
    Contents outer = std::move(contentsStack_.back());
    contentsStack_.pop_back();
    Renames outerRenames = std::move(renameStack_.back());
    renameStack_.pop_back();

    for (const auto& [name, state] : contents_) {
        if (keep && state == kAdded) {
            addResource(name, outer);
        } else if (keep && state == kRemoved) {
            // The outer state decides the result: "Unchanged" becomes "Removed", but a file added
            // before the group becomes "AddedAndRemoved".
            removeResource(name, outer);
        } else if (state == kAdded || state == kAddedAndRemoved) {
            // Lived and died inside the group, or the group is dropped.
            if (auto error = commitDeleteResource(name)) last = error;
        }
    }
    if (keep) {
        for (const auto& [temporary, target] : rename_) {
            // The group's replacement supersedes an older one of the same target.
            for (auto older = outerRenames.begin(); older != outerRenames.end();) {
                // For example, an outer rename of a.png onto page.png is dropped, and a.png
                // deleted, when the group renames b.png onto page.png. The same temporary name is
                // spared, because its file is the one still to be moved.
                if (older->second == target && older->first != temporary) {
                    files().removeItemAtPath(pathForResource(older->first));
                    outer.erase(older->first);
                    older = outerRenames.erase(older);
                } else {
                    ++older;
                }
            }
            outerRenames[temporary] = target;
        }
    }
    // For a dropped group this restores the saved maps unchanged; its removals were only marks, so
    // no file has to be brought back.
    contents_ = std::move(outer);
    rename_ = std::move(outerRenames);
    return last;
}
