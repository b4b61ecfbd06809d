/*
 * Keeps a tile's picture, sync indicators and title matched to the file held as its identifier.
 * File system and file observers both feed observedChange(), which draws sync state only while
 * synchronisation is on. Thumbnails are asked of the shared cache and may arrive later through a
 * registered selector, so the tile must be init()ed before it is given a file. Title edits go
 * through the rename command, whose result decides both the label and whether editing may end.
 */
#include "framework/Classes/view/kpx_organizer_document_tile.h"

#include "framework/Classes/control/kpx_rename_document_command.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/kpx_organizer_model.h"
#include "framework/Classes/model/kpx_thumbnail_cache.h"
#include "framework/Classes/view/kpx_organizer_view.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/strings.h"
#include "platform/uikit/application.h"
#include "platform/uikit/image.h"

namespace {

const char* const kSynchronizingOn = "synchronizingOn";
const char* const kIsSynchronized = "identifier.isSynchronized";
const char* const kPercentSynchronized = "identifier.percentSynchronized";

// Cuts at the last dot only, so "plan.v2.txt" gives "plan.v2"; a name whose only dot is its first
// character, such as ".notes", stays whole.
std::string titleOf(const std::string& name) {
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Blanks are spaces and tabs only, as the title editor sees them.
std::string trimmedTitle(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    // Text made only of blanks gives an empty title, not a failed substr.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

ui::ImagePtr uiImage(const cg::ImagePtr& image) {
    return image ? std::make_shared<const ui::Image>(image) : nullptr;
}

}  // namespace

std::shared_ptr<KPXOrganizerDocumentTile> KPXOrganizerDocumentTile::make() {
    auto tile = std::make_shared<KPXOrganizerDocumentTile>();
    tile->init();
    return tile;
}

void KPXOrganizerDocumentTile::init() {
    KPXOrganizerViewTile::init();
    thumbnailRequest_ = nullptr;
    document_ = nullptr;
    auto model = KPXModel::instance();
    // The file system is looked up once, here. A tile made before the model has its organizer data
    // keeps none, and observedChange() then hides its sync badging.
    if (model && model->organizerData()) fileSystem_ = model->organizerData()->fileSystem();
    registerSelector("updateThumbnailFromRequest:", [this](const ns::Variant& request) {
        updateThumbnailFromRequest(request.objectAs<KPXThumbnailRequest>());
    });
    // The observers hold the tile weakly, so they neither keep it alive nor call into one that is
    // gone.
    std::weak_ptr<ns::Object> weak = weakSelf();
    if (fileSystem_) {
        observers_.push_back(ns::observeKeyPath(fileSystem_, kSynchronizingOn, 0, [weak](const ns::KeyValueChange&) {
            if (auto s = std::static_pointer_cast<KPXOrganizerDocumentTile>(weak.lock())) s->observedChange(kSynchronizingOn);
        }));
    }
    observers_.push_back(ns::NotificationCenter::defaultCenter()->addObserver(
        ui::ApplicationWillEnterForegroundNotification, nullptr, [weak](const ns::Notification&) {
            if (auto s = std::static_pointer_cast<KPXOrganizerDocumentTile>(weak.lock())) s->applicationWillEnterForeground();
        }));
}

void KPXOrganizerDocumentTile::setFile(const std::shared_ptr<KPXFile>& file) {
    setIdentifier(ns::Variant(std::static_pointer_cast<ns::Object>(file)));
    // Observers move to the new file before the change is reported, so the previous file can no
    // longer drive this tile.
    observeFile();
    observedChange("identifier");
}

void KPXOrganizerDocumentTile::observeFile() {
    // Cleared before the null check, so a tile whose file is taken away also stops listening to
    // the old one.
    fileObservers_.clear();
    auto f = file();
    if (!f) return;
    std::weak_ptr<ns::Object> weak = weakSelf();
    for (const char* keyPath : {kIsSynchronized, kPercentSynchronized}) {
        // The key path's tail on the file itself: "isSynchronized", "percentSynchronized".
        const std::string key = std::string(keyPath).substr(std::string("identifier.").size());
        fileObservers_.push_back(ns::observeKeyPath(f, key, 0, [weak, keyPath](const ns::KeyValueChange&) {
            if (auto s = std::static_pointer_cast<KPXOrganizerDocumentTile>(weak.lock())) s->observedChange(keyPath);
        }));
    }
}

void KPXOrganizerDocumentTile::observedChange(const std::string& key) {
    // With synchronisation off, file changes are not drawn at all; setHideSyncBadging(false) reads
    // them afresh when it comes back on.
    if (!fileSystem_ || !fileSystem_->isSynchronizingOn()) {
        setHideSyncBadging(true);
        return;
    }
    if (key == kSynchronizingOn) setHideSyncBadging(false);
    auto f = file();
    if (!f) return;
    if (key == kIsSynchronized) {
        setSynchronizedStateIsFolder(f->isSynchronized(), f->isFolder());
        deselectIfSynchronizing(f);
    } else if (key == kPercentSynchronized) {
        setProgress(f->percentSynchronized().value_or(0));
        deselectIfSynchronizing(f);
    }
}

void KPXOrganizerDocumentTile::setHideSyncBadging(bool hide) {
    // Repeated calls stop here, so the file's state is redrawn only when badging really goes from
    // hidden to shown.
    if (hide == hideSyncBadging_) return;
    hideSyncBadging_ = hide;
    if (hide) {
        setBadgeHidden(true);
        progressView()->setHidden(true);
        indeterminateProgressView()->setHidden(true);
        indeterminateProgressView()->stopAnimation();
        return;
    }
    if (auto f = file()) {
        setSynchronizedStateIsFolder(f->isSynchronized(), f->isFolder());
        setProgress(f->percentSynchronized().value_or(0));
    }
}

// Exactly one indicator shows: the badge once synchronized, otherwise a progress bar for a
// document or the spinner for a folder.
void KPXOrganizerDocumentTile::setSynchronizedStateIsFolder(bool synchronized, bool isFolder) {
    setBadgeHidden(!synchronized);
    progressView()->setHidden(isFolder || synchronized);
    const bool spinning = isFolder && !synchronized;
    indeterminateProgressView()->setHidden(!spinning);
    if (spinning) indeterminateProgressView()->startAnimation();
    else indeterminateProgressView()->stopAnimation();
}

// The file counts from 0 to 100 and the bar from 0 to 1, so 45 becomes 0.45.
void KPXOrganizerDocumentTile::setProgress(double percent) { progressView()->setProgress(percent / 100); }

void KPXOrganizerDocumentTile::deselectIfSynchronizing(const std::shared_ptr<KPXFile>& f) {
    if (!f) return;
    // A file coming down loses both its selection and its title edit; one going up loses only the
    // title edit and may stay selected.
    if (f->isSynchronizingDown()) {
        if (auto view = organizerView()) view->selectTileSelect(this, false);
        showDocumentTitleEdit(false);
    } else if (f->isSynchronizingUp()) {
        showDocumentTitleEdit(false);
    }
}

void KPXOrganizerDocumentTile::updateThumbnail(bool showNow) {
    auto f = file();
    if (!f) return;
    if (f->isFolder()) {
        auto view = organizerView();
        const bool disabled = view && view->isShowingSelectionConfirmationDialog();
        setThumbnailImage(ui::Image::imageNamed(disabled ? kDisabledFolderImage : kFolderImage));
        return;
    }
    auto model = KPXModel::instance();
    if (!model || !model->thumbnailCache()) return;
    // The request is kept in the tile until tileRecycled() drops it. With showNow false the old
    // picture stays until the cache calls the selector.
    thumbnailRequest_ = model->thumbnailCache()->acquireEntry(f, self(), "updateThumbnailFromRequest:");
    if (showNow && thumbnailRequest_) setThumbnailImage(uiImage(thumbnailRequest_->image()));
}

void KPXOrganizerDocumentTile::updateThumbnailFromRequest(const std::shared_ptr<KPXThumbnailRequest>& request) {
    auto f = file();
    // The tile may have been given a folder, or no file, since the request was made; a late
    // thumbnail must not replace the folder picture.
    if (!request || !f || f->isFolder()) return;
    setThumbnailImage(uiImage(request->image()));
}

void KPXOrganizerDocumentTile::applicationWillEnterForeground() { updateThumbnail(false); }

bool KPXOrganizerDocumentTile::commitDocumentEditTitleRenameWithNewName(const std::string& name) {
    auto f = file();
    if (!f) return true;
    const std::string current = titleOf(f->name());
    const std::string wanted = trimmedTitle(name);
    // Compared without extension and outer blanks: " Plan " typed over "Plan.txt" renames nothing,
    // and the label is reset to drop the blanks.
    if (wanted == current) {
        setLabelText(current);
        return true;
    }
    const int result = KPXRenameDocumentCommand::performForDocumentAtPathNewName(f->path(), wanted);
    // Every result but 0 puts the old title back, but only 2 keeps the editor open for another
    // try.
    if (result != 0) setLabelText(current);
    return result != 2;
}
