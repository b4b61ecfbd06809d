/*
 * Serves a folder's paths by position from a list that is rebuilt on demand. Creation registers
 * two observations, one for file moves and one for the folder's change count. A change only drops
 * the list and raises the index's own count; the next count() or pathForItemAtIndex() fetches the
 * listing and sorts it again. A move of the folder swaps the folder object and renews the second
 * observation.
 */
#include "framework/Classes/model/kpx_sync_folder_index.h"

#include <algorithm>

#include "framework/Classes/model/kpx_file_moved_notification.h"
#include "framework/Classes/model/kpx_sync_file.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/notification_center.h"
#include "sync/tse_sync_file.h"

KPXSyncFolderIndex::KPXSyncFolderIndex() = default;

std::shared_ptr<KPXSyncFolderIndex> KPXSyncFolderIndex::createFor(const std::shared_ptr<KPXSyncFile>& folder) {
    auto index = std::make_shared<KPXSyncFolderIndex>();
    // Kept out of the constructor because shared_from_this() works only once a shared_ptr owns the
    // index.
    index->initWithFolder(folder);
    return index;
}

KPXSyncFolderIndex::~KPXSyncFolderIndex() = default;

void KPXSyncFolderIndex::initWithFolder(const std::shared_ptr<KPXSyncFile>& folder) {
    folder_ = folder;
    // The callback holds the index weakly, so the registration does not keep it alive and a late
    // notification does nothing.
    std::weak_ptr<KPXSyncFolderIndex> weak = std::static_pointer_cast<KPXSyncFolderIndex>(shared_from_this());
    movedToken_ = ns::NotificationCenter::defaultCenter()->addObserver(
        KPXFileMovedNotification::kName, nullptr, [weak](const ns::Notification& notification) {
            auto self = weak.lock();
            auto moved = dynamic_cast<const KPXFileMovedNotification*>(&notification);
            if (self && moved) self->updateFileMoved(*moved);
        });
    observeFolder();
}

void KPXSyncFolderIndex::observeFolder() {
    std::weak_ptr<KPXSyncFolderIndex> weak = std::static_pointer_cast<KPXSyncFolderIndex>(shared_from_this());
    folderToken_ = ns::observeKeyPath(folder_, "didChangeCount", 0, [weak](const ns::KeyValueChange&) {
        if (auto self = weak.lock()) self->invalidateIndex();
    });
}

std::shared_ptr<KPXFile> KPXSyncFolderIndex::folder() const { return folder_; }

void KPXSyncFolderIndex::validateIndex() {
    if (index_ || !folder_) return;
    auto listing = folder_->syncFile()->getDirectoryListing();
    // An absent or empty listing leaves index_ unset: count() gives 0, and the next call asks for
    // the listing again.
    if (!listing || listing->empty()) return;
    struct Item {
        ns::Date created;
        std::string name;
        std::string path;
    };
    std::vector<Item> items;
    items.reserve(listing->size());
    for (const auto& file : *listing) {
        items.push_back({file->creationDate().value_or(ns::Date{}), file->name(), file->path()});
    }
    // The name breaks ties because std::sort may reorder equal items. With dates 5, 5 and 9 for
    // "b", "a" and "c", the order is "c", "a", "b".
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.created != b.created) return a.created > b.created;
        return a.name < b.name;
    });
    std::vector<std::string> paths;
    paths.reserve(items.size());
    for (auto& item : items) paths.push_back(std::move(item.path));
    index_ = std::move(paths);
}

void KPXSyncFolderIndex::invalidateIndex() {
    // Dropped before the count is announced, so an observer that reads the index during the notice
    // gets a fresh listing.
    index_.reset();
    changeValueForKey("didChangeCount", [&] { ++didChangeCount_; });
}

std::int32_t KPXSyncFolderIndex::count() {
    validateIndex();
    return index_ ? static_cast<std::int32_t>(index_->size()) : 0;
}

std::optional<std::string> KPXSyncFolderIndex::pathForItemAtIndex(std::int32_t index) {
    validateIndex();
    if (!index_ || index < 0 || static_cast<std::size_t>(index) >= index_->size()) return std::nullopt;
    return (*index_)[static_cast<std::size_t>(index)];
}

void KPXSyncFolderIndex::updateFileMoved(const KPXFileMovedNotification& notification) {
    if (notification.oldFile() != folder_ || !notification.newFile()) return;
    // The old folder's observation ends before folder_ changes; observeFolder() then attaches to
    // whatever folder_ holds, so it must come last.
    folderToken_.remove();
    changeValueForKey("folder", [&] { folder_ = notification.newFile(); });
    observeFolder();
}
