/*
 * Answers the organizer's questions from the current folder and file system of the shared model,
 * and turns its actions into commands on them. News travels the other way by key-value
 * observation: a change of folder, contents or error state reaches observedChange, which refreshes
 * the organizer or goes on to applyAlertRules. The pending title and message and the three
 * shouldShow flags carry the alert state from one notification to the next. Nothing is observed
 * until init has run. The model is looked up again whenever it is needed, so a missing part gives
 * an empty answer.
 */
#include "framework/Classes/view/kpx_organizer_data_model_mediator.h"

#include <cstring>

#include "framework/Classes/control/kpx_command_responder.h"
#include "framework/Classes/control/kpx_delete_file_command.h"
#include "framework/Classes/control/kpx_duplicate_file_command.h"
#include "framework/Classes/control/kpx_organizer_command.h"
#include "framework/Classes/model/kpx_account_model.h"
#include "framework/Classes/model/kpx_file_system.h"
#include "framework/Classes/model/kpx_folder_index.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/kpx_organizer_model.h"
#include "framework/Classes/services/kpx_host_strings.h"
#include "framework/Classes/uikit/kpx_alert_view.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "framework/Classes/view/kpx_authentication_seams.h"
#include "framework/Classes/view/kpx_navigation_application_delegate.h"
#include "framework/Classes/view/kpx_organizer_document_tile.h"
#include "framework/Classes/view/kpx_organizer_sample_tile.h"
#include "framework/Classes/view/kpx_organizer_view_controller.h"
#include "platform/foundation/format.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/paths.h"
#include "platform/quartz/transition.h"
#include "platform/uikit/application.h"

namespace {

// Observed key paths, recognised by the identity of these strings.
const char* const kCurrentFolder = "instance.organizerData.currentFolder.folder";
const char* const kCurrentFolderChanges = "instance.organizerData.currentFolder.didChangeCount";
const char* const kSyncErrorCode = "instance.organizerData.fileSystem.synchronizationErrorCode";
const char* const kQuotaExceeded = "instance.organizerData.fileSystem.quotaExceeded";
const char* const kFileSystemFull = "instance.organizerData.fileSystem.fileSystemFull";
const char* const kAuthenticationExpired = "instance.accountData.authenticationExpired";
// Unlike the paths above, which start at the model's class object, this one starts at the mediator
// itself and passes through its organizer property.
const char* const kOrganizerVisible = "organizer.visible";

constexpr float kPadAlertBottomOffset = 60;

std::shared_ptr<KPXOrganizerModel> organizerData() {
    auto model = KPXModel::instance();
    return model ? model->organizerData() : nullptr;
}

std::shared_ptr<KPXFileSystem> fileSystem() {
    auto data = organizerData();
    return data ? data->fileSystem() : nullptr;
}

std::shared_ptr<KPXFolderIndex> currentFolder() {
    auto data = organizerData();
    return data ? data->currentFolder() : nullptr;
}

bool authenticationExpired() {
    auto model = KPXModel::instance();
    return model && model->accountData() && model->accountData()->authenticationExpired();
}

// Cuts at the last slash: "/a/b" gives "/a", "/a" gives "/", and a path without a slash gives an
// empty string.
std::string parentPath(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Drops the last extension only: "plan.v2.txt" becomes "plan.v2". A name whose only dot comes
// first, such as ".plan", stays whole, so a label never becomes empty by this.
std::string withoutExtension(const std::string& name) {
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

KPXOrganizerDataModelMediator::KPXOrganizerDataModelMediator() {
    // Publishing the organizer under this key is what lets the mediator observe
    // "organizer.visible" on itself.
    declareProperty("organizer", [this] { return ns::Variant(std::static_pointer_cast<ns::Object>(organizer())); });
    // The alert button sends this selector by name, so the text must match the one given in
    // showSynchAlert.
    registerSelector("dismissSynchAlert:", [this] { dismissSynchAlert(); });
}

KPXOrganizerDataModelMediator::~KPXOrganizerDataModelMediator() { detachObservers(); }

// Starts observing and arms all three warnings. A second call arms them again but adds no second
// set of observers.
void KPXOrganizerDataModelMediator::init() {
    attachObservers();
    shouldShowQuotaExceeded_ = true;
    shouldShowFileSystemFull_ = true;
    shouldShowSynchronizationError_ = true;
}

void KPXOrganizerDataModelMediator::setOrganizer(const std::shared_ptr<KPXOrganizerViewController>& organizer) {
    // The assignment is announced as a key change, so the observation of organizer.visible follows
    // the new organizer.
    changeValueForKey("organizer", [&] { organizer_ = organizer; });
}

// --- Observation ------------------------------------------------------------------------------------

void KPXOrganizerDataModelMediator::attachObservers() {
    if (isObserving_) return;
    // The observer blocks hold the mediator weakly; a strong reference would let its own observer
    // list keep it alive.
    std::weak_ptr<ns::Object> weak = weakSelf();
    auto observe = [&](const ns::ObjectPtr& root, const char* keyPath) {
        // The block captures the pointer, not a copy of the text, because observedChange compares
        // addresses with the constants above.
        observers_.push_back(ns::observeKeyPath(root, keyPath, 0, [weak, keyPath](const ns::KeyValueChange&) {
            if (auto self = std::static_pointer_cast<KPXOrganizerDataModelMediator>(weak.lock()))
                self->observedChange(keyPath);
        }));
    };
    for (const char* keyPath :
         {kCurrentFolder, kCurrentFolderChanges, kSyncErrorCode, kQuotaExceeded, kFileSystemFull, kAuthenticationExpired})
        observe(KPXModel::classObject(), keyPath);
    observe(self(), kOrganizerVisible);
    isObserving_ = true;
}

void KPXOrganizerDataModelMediator::detachObservers() {
    if (!isObserving_) return;
    observers_.clear();
    isObserving_ = false;
}

void KPXOrganizerDataModelMediator::observedChange(const char* keyPath) {
    // Keeps the mediator alive to the end, in case a call made below drops the last other
    // reference to it.
    auto keep = self();
    auto folder = currentFolder();
    auto files = fileSystem();
    if (folder && files) {
        auto file = folder->folder();
        // Whichever key changed, a current folder that is gone is first replaced by the root,
        // animated as leaving a folder. The change that was reported is still handled afterwards.
        if (!file || !file->exists()) {
            if (auto root = files->rootFile()) animateFolderTransition(false, files->fileAtPath(root->path()));
        }
    }
    if (keyPath == kCurrentFolder) {
        if (auto o = organizer()) o->notifyHeaderDidChange();
    } else if (keyPath == kCurrentFolderChanges) {
        if (auto o = organizer()) o->notifyItemsDidChange();
    } else {
        // A change of organizer.visible lands here as well. It matches none of the error keys, but
        // it lets a waiting message appear once the organizer is visible.
        applyAlertRules(keyPath);
    }
}

// Each flag allows one alert per episode: raising an alert clears the flag, and only a report that
// the condition has ended sets it again. Without the flags each repeated report would raise the
// alert anew. The stored message is then shown if the organizer is visible.
void KPXOrganizerDataModelMediator::applyAlertRules(const char* keyPath) {
    auto files = fileSystem();
    auto strings = kpx::HostStrings();
    if (files && strings) {
        if (keyPath == kQuotaExceeded) {
            if (!files->isQuotaExceeded()) {
                shouldShowQuotaExceeded_ = true;
            } else if (shouldShowQuotaExceeded_) {
                alertTitle_ = strings->quotaExceededTitleString();
                alertMessage_ = strings->quotaExceededString();
                shouldShowQuotaExceeded_ = false;
                // Also silences the synchronisation error, so that a full quota does not lead to a
                // second alert.
                shouldShowSynchronizationError_ = false;
            }
        } else if (keyPath == kFileSystemFull) {
            if (!files->isFileSystemFull()) {
                shouldShowFileSystemFull_ = true;
            } else if (shouldShowFileSystemFull_) {
                alertTitle_ = strings->quotaExceededTitleString();
                alertMessage_ = strings->fileSystemFullString();
                shouldShowFileSystemFull_ = false;
                shouldShowSynchronizationError_ = false;
            }
        } else if (keyPath == kSyncErrorCode) {
            const int code = files->synchronizationErrorCode();
            if (code < 1) {
                // Codes below 1 mean no error, but they arm the warning again only when neither
                // storage warning is in force. Say the quota alert was raised: code 5 then shows
                // nothing. Once the quota has recovered, a report of code 0 arms the warning and
                // the next code 5 is shown.
                if (shouldShowQuotaExceeded_ && shouldShowFileSystemFull_) shouldShowSynchronizationError_ = true;
            } else if (shouldShowSynchronizationError_) {
                // A change from code 5 straight to 7 raises nothing new, as no code below 1 came
                // between.
                alertTitle_ = strings->synchronizationErrorDialogMessageString();
                alertMessage_ = ns::format(strings->synchronizationErrorString(), code);
                shouldShowSynchronizationError_ = false;
            }
        }
    }
    auto o = organizer();
    // Leaving here keeps the title and message stored, so an error that arose behind another
    // screen is shown later.
    if (!o || !o->isVisible()) return;
    // The stored message goes first. If the sign-in has expired too, dismissSynchAlert brings up
    // that alert afterwards.
    if (alertMessage_) showSynchAlert();
    else if (authenticationExpired()) showAuthenticationExpiredAlert();
}

void KPXOrganizerDataModelMediator::showSynchAlert() {
    auto strings = kpx::HostStrings();
    const bool pad = KPXViewConstants::layoutType() == 1;
    // On a pad the alert stands 60 points above the bottom edge, otherwise directly on it.
    KPXAlertView::showFromBottom(KPXAlertView::standardAlertSize(), pad ? kPadAlertBottomOffset : 0);
    KPXAlertView::setActionTarget(weakSelf());
    KPXAlertView::setNumberOfButtons(1);
    KPXAlertView::setButtonLabel(strings ? strings->synchronizationErrorDialogOkString() : "OK", 1,
                                 "dismissSynchAlert:");
    KPXAlertView::showMessageWithTitle(alertMessage_.value_or(""), alertTitle_.value_or(""));
}

void KPXOrganizerDataModelMediator::dismissSynchAlert() {
    // A message left in place would be shown again at the next change that reaches
    // applyAlertRules.
    alertMessage_.reset();
    alertTitle_.reset();
    if (authenticationExpired()) showAuthenticationExpiredAlert();
}

void KPXOrganizerDataModelMediator::showAuthenticationExpiredAlert() {
    auto o = organizer();
    auto delegate =
        std::dynamic_pointer_cast<KPXNavigationApplicationDelegate>(ui::Application::sharedApplication()->delegate());
    if (!o || !delegate || !delegate->navigationController()) return;
    // The organizer must be the very screen the navigation controller shows; behind another one,
    // no alert appears.
    if (delegate->navigationController()->visibleViewController() != o) return;
    KPXAuthenticationExpiredAlert::show();
}

// --- Items ------------------------------------------------------------------------------------------

bool KPXOrganizerDataModelMediator::atRoot() const {
    auto folder = currentFolder();
    auto files = fileSystem();
    // With no folder or file system the answer is no, so callers add no samples and
    // popFolderAction goes on to its own null checks.
    if (!folder || !files) return false;
    auto file = folder->folder();
    auto root = files->rootFile();
    // Paths are compared, so two file objects for the same folder count as equal.
    return file && root && file->path() == root->path();
}

std::int32_t KPXOrganizerDataModelMediator::getNumberOfItems() {
    auto folder = currentFolder();
    std::int32_t count = folder ? folder->count() : 0;
    // Samples appear at the root only and come before the files, an order getTileViewForItem
    // depends on.
    if (atRoot()) count += getNumberOfSampleTiles();
    return count;
}

std::optional<std::string> KPXOrganizerDataModelMediator::folderName() {
    auto folder = currentFolder();
    auto file = folder ? folder->folder() : nullptr;
    if (!file || !file->exists() || atRoot()) return std::nullopt;
    return file->name();
}

// Maps a grid index to a tile, samples first. With 2 samples and 3 files at the root, indexes 0
// and 1 are samples, 2 to 4 are files 0 to 2, and 5 gives null. Inside a folder the samples count
// as 0, so the index is the file's own.
std::shared_ptr<KPXOrganizerViewTile> KPXOrganizerDataModelMediator::getTileViewForItem(std::int32_t index) {
    if (index < 0 || index >= getNumberOfItems()) return nullptr;
    const bool root = atRoot();
    const std::int32_t samples = root ? getNumberOfSampleTiles() : 0;
    if (index < samples) {
        auto tile = KPXOrganizerSampleTile::make();
        ui::ImagePtr image;
        std::optional<std::string> label;
        getSampleTileAt(index, image, label);
        // A sample is identified by its number instead of a file; editItemAction tells the two
        // apart by that.
        tile->setIdentifier(ns::Variant(static_cast<std::int64_t>(index)));
        tile->setLabelText(label.value_or(""));
        tile->setThumbnailImage(image);
        return tile;
    }
    std::shared_ptr<KPXOrganizerDocumentTile> tile;
    if (auto o = organizer())
        tile = std::dynamic_pointer_cast<KPXOrganizerDocumentTile>(o->dequeueReusableTileWithIdentifier(kDocumentTileIdentifier));
    // A reused tile is reset before it is filled, so that nothing of its former file remains.
    if (tile) tile->tileRecycled();
    else tile = KPXOrganizerDocumentTile::make();

    auto folder = currentFolder();
    auto files = fileSystem();
    auto path = folder ? folder->pathForItemAtIndex(index - samples) : std::nullopt;
    auto file = path && files ? files->fileAtPath(*path) : nullptr;
    // The index is in range, so the grid still gets a tile, only without a file, label or
    // document.
    if (!file) return tile;
    auto data = organizerData();
    tile->setFile(file);
    // Folders keep their full name, since a dot in it does not start an extension.
    tile->setLabelText(file->isFolder() ? file->name() : withoutExtension(file->name()));
    tile->setDocument(KPXDocument::documentForFile(file, data ? data->documentType() : nullptr));
    tile->refreshThumbnail();
    return tile;
}

namespace {

std::shared_ptr<KPXFile> fileOf(const ns::Variant& identifier) { return identifier.objectAs<KPXFile>(); }

// Samples are refused because their identifier holds no file; folders and files still being
// downloaded are refused too.
bool selectableFile(KPXOrganizerViewTile& tile) {
    auto file = fileOf(tile.identifier());
    return file && !file->isSynchronizingDown() && !file->isFolder();
}

}  // namespace

bool KPXOrganizerDataModelMediator::allowSelection(KPXOrganizerViewTile& tile) { return selectableFile(tile); }

bool KPXOrganizerDataModelMediator::allowRenaming(KPXOrganizerViewTile& tile) { return selectableFile(tile); }

bool KPXOrganizerDataModelMediator::showEmptyFolderMessage() {
    auto folder = currentFolder();
    // Folder entries alone are counted here, and the root never shows the message.
    return folder && folder->count() == 0 && !atRoot();
}

void KPXOrganizerDataModelMediator::validateTileSelectionSet(KPXOrganizerItemSet& selectedTiles) {
    // A sample's number holds no file either, so it is dropped along with deleted files.
    std::erase_if(selectedTiles, [](const ns::Variant& identifier) {
        auto file = fileOf(identifier);
        return !file || !file->exists();
    });
}

// Keeps the order of the selection and skips identifiers that hold no file, so the result can be
// shorter than the input or empty.
std::vector<std::shared_ptr<KPXFile>> KPXOrganizerDataModelMediator::filesOf(const KPXOrganizerItemSet& items) {
    std::vector<std::shared_ptr<KPXFile>> files;
    for (const auto& item : items)
        if (auto file = fileOf(item)) files.push_back(file);
    return files;
}

// --- Actions ------------------------------------------------------------------------------------------

void KPXOrganizerDataModelMediator::newItemAction() {
    if (auto model = KPXModel::instance()) {
        if (auto document = model->createDocument()) createNewDocument(document);
    }
}

void KPXOrganizerDataModelMediator::editItemAction(const ns::Variant& identifier) {
    auto file = fileOf(identifier);
    if (!file) {
        // An identifier without a file is taken for a sample's number, as set in
        // getTileViewForItem.
        showSampleContentAction(static_cast<std::int32_t>(identifier.integerValue()));
        return;
    }
    // A file still on its way down is not opened; the action has no effect.
    if (file->isSynchronizingDown()) return;
    if (file->isFolder()) {
        pushFolder(file);
        return;
    }
    auto data = organizerData();
    if (auto document = KPXDocument::documentForFile(file, data ? data->documentType() : nullptr))
        editExistingDocument(document);
}

void KPXOrganizerDataModelMediator::deleteItemsAction(const KPXOrganizerItemSet& items) {
    KPXDeleteFileCommand::performWithFiles(filesOf(items));
    // Sent as soon as the command returns, whereas duplication leaves its finish call to the
    // responder.
    if (auto o = organizer()) o->deleteItemsFinished();
}

void KPXOrganizerDataModelMediator::duplicateItemsAction(const KPXOrganizerItemSet& items) {
    auto o = organizer();
    const auto files = filesOf(items);
    // The command does nothing for no files, and then nothing would tell the organizer it is done.
    if (files.empty()) {
        if (o) o->duplicateItemsFinished();
        return;
    }
    // The same finish call is named for both of the responder's selectors, so the organizer is
    // released from waiting whichever one is sent.
    auto responder = KPXCommandResponder::withTarget(o, "duplicateItemsFinished", "duplicateItemsFinished");
    KPXDuplicateFileCommand::performWithFilesResponderAsync(files, std::move(responder), true);
}

void KPXOrganizerDataModelMediator::saveItemsAction(const KPXOrganizerItemSet&) {
    if (auto o = organizer()) o->saveItemsFinished();
}

void KPXOrganizerDataModelMediator::shareItemsViaEmailActionFormatType(const KPXOrganizerItemSet&, std::int32_t) {
    if (auto o = organizer()) o->shareItemsFinished();
}

void KPXOrganizerDataModelMediator::shareItemsViaOthersActionFormatType(const KPXOrganizerItemSet&, std::int32_t) {
    if (auto o = organizer()) o->shareItemsFinished();
}

// --- Folders ------------------------------------------------------------------------------------------

void KPXOrganizerDataModelMediator::pushFolder(const std::shared_ptr<KPXFile>& folder) {
    animateFolderTransition(true, folder);
}

void KPXOrganizerDataModelMediator::popFolderAction() {
    // At the root there is nothing above to go to.
    if (atRoot()) return;
    auto folder = currentFolder();
    auto files = fileSystem();
    auto current = folder ? folder->folder() : nullptr;
    if (!current || !files) return;
    // From "/a/b" this goes to "/a". If the file system has no file for the parent path, the
    // folder stays as it is.
    if (auto parent = files->fileAtPath(parentPath(current->path()))) animateFolderTransition(false, parent);
}

// Single route for entering, leaving and falling back to the root; push only chooses the direction
// of the slide. A null folder changes nothing.
void KPXOrganizerDataModelMediator::animateFolderTransition(bool push, const std::shared_ptr<KPXFile>& folder) {
    if (!folder) return;
    auto keep = self();
    auto transition = ca::Transition::make();
    transition->type = ca::kTransitionReveal;
    transition->timingFunction = ca::MediaTimingFunction::easeIn();
    // The model changes even when there is no organizer to animate; the transition is handed over
    // only after the new folder is set.
    KPXOrganizerCommand::setCurrentFolder(folder);
    // The old folder's items slide away to the left when entering, to the right when leaving.
    transition->subtype = push ? ca::kTransitionFromRight : ca::kTransitionFromLeft;
    if (auto o = organizer()) o->animateFolderTransitionForKey(transition, ca::kTransitionReveal);
}
