// The cloud browser's upload mode: Add checks each file's name against the destination, the name-conflict
// panel asks about each clash in turn, then the new files are copied and the replaced assets overwritten
// with the progress panel up; the caller hears once how the save ended.
#include <algorithm>

#include "assetkit/source/core/device_idiom.h"
#include "assetkit/source/core/session.h"
#include "assetkit/source/skyvault/tavex_assetra_svb_controller.h"
#include "platform/uikit/file_url.h"
#include "platform/uikit/orientation.h"
#include "platform/uikit/text_field.h"
#include "platform/uikit/view_controller.h"

using assetra::mui::Session;
namespace cloud = assetra::mui::cloud;

namespace {

constexpr double kPanelSlideDistance = 400;
constexpr double kPanelSlideDuration = 0.3;

ns::Value KeyboardInfo(const ns::Notification& notification, const char* key) {
    const auto found = notification.userInfo().find(key);
    return found == notification.userInfo().end() ? ns::Value() : found->second;
}

double KeyboardDuration(const ns::Notification& notification) {
    return KeyboardInfo(notification, ui::KeyboardAnimationDurationUserInfoKey).realValue(0);
}

}  // namespace

std::vector<TavexAssetraSVBItemIdentifierPtr> TavexAssetraSVBController::destinationMembers() const {
    std::vector<TavexAssetraSVBItemIdentifierPtr> members = itemList_;
    members.insert(members.end(), hiddenMembers_.begin(), hiddenMembers_.end());
    return members;
}

void TavexAssetraSVBController::uploadAddButtonClicked() {
    if (dataView_) dataView_->CancelAllPendingTasks();
    if (collectionIDList_.empty()) return;
    upload_list_.clear();
    update_list_.clear();
    nextAssetToProcess_ = 0;
    processAssetForUpload();
}

void TavexAssetraSVBController::processAssetForUpload() {
    const auto& files = options_->upload_asset_list;
    for (auto i = static_cast<std::size_t>(nextAssetToProcess_); i < files.size(); ++i) {
        nextAssetToProcess_ = static_cast<std::uint32_t>(i);
        if (files[i] && !placeForUpload(files[i])) return;
    }
    nextAssetToProcess_ = static_cast<std::uint32_t>(files.size());
    uploadAssets();
}

bool TavexAssetraSVBController::placeForUpload(const TavexAssetraUploadAssetSpecificationPtr& spec) {
    const std::string name = spec->getName();
    const auto members = destinationMembers();
    const bool clash = std::any_of(members.begin(), members.end(),
                                   [&](const TavexAssetraSVBItemIdentifierPtr& m) { return m->getName() == name; });
    // A name this save already gives would send two files to one place: the second would replace the first.
    if (clash || nameTakenBySave(name)) {
        showResolveUploadView(spec);
        return false;
    }
    upload_list_.push_back(spec);
    return true;
}

std::vector<std::string> TavexAssetraSVBController::namesTakenBySave() const {
    std::vector<std::string> names;
    for (const auto& spec : upload_list_) names.push_back(spec->getName());
    for (const auto& spec : update_list_) {
        names.push_back(spec->getName());
        // The asset it replaces keeps its own name, which may differ in letter case.
        for (const auto& member : destinationMembers())
            if (spec->assetToReplace && member->getItemPtr() == spec->assetToReplace) names.push_back(member->getName());
    }
    return names;
}

bool TavexAssetraSVBController::nameTakenBySave(const std::string& name) const {
    const auto names = namesTakenBySave();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// ---- The name-conflict panel ------------------------------------------------------------------------------

void TavexAssetraSVBController::showResolveUploadView(const TavexAssetraUploadAssetSpecificationPtr& spec) {
    if (keyboardObservers_.empty()) {
        const auto& center = ns::NotificationCenter::defaultCenter();
        std::weak_ptr<TavexAssetraSVBController> weak = selfController();
        keyboardObservers_.push_back(center->addObserver(ui::KeyboardWillShowNotification, nullptr,
                                                         [weak](const ns::Notification& n) {
                                                             if (auto self = weak.lock()) self->keyboardWillShow(n);
                                                         }));
        keyboardObservers_.push_back(center->addObserver(ui::KeyboardWillHideNotification, nullptr,
                                                         [weak](const ns::Notification& n) {
                                                             if (auto self = weak.lock()) self->keyboardWillHide(n);
                                                         }));
    }
    showModalBackground();
    if (!resolve_upload_view_)
        resolve_upload_view_ = TavexAssetraResolveUploadViewOwner::createWithOwnerSpecificationList(
            std::weak_ptr<TavexAssetraResolveUploadViewDelegate>(selfController()), spec, destinationMembers(),
            namesTakenBySave());
    const auto& panel = resolve_upload_view_->contentView();
    const cg::Size size = panel->frame().size;
    const cg::Size screen = view()->bounds().size;
    const double footer = footerView() ? footerView()->frame().size.height : 0;
    const double margin = assetra::mui::IsPadIdiom() ? 20 : 10;
    panel->setFrame({(screen.width - size.width) * 0.5, screen.height - size.height - footer - margin, size.width,
                     size.height});
    resolve_upload_view_original_center_ = panel->center();
    panel->setCenter({resolve_upload_view_original_center_.x, resolve_upload_view_original_center_.y + kPanelSlideDistance});
    view()->addSubview(panel);
    const cg::Point resting = resolve_upload_view_original_center_;
    ui::View::animateWithDuration(kPanelSlideDuration * Session::Acquire().AnimationTimeMultiplier(), 0,
                                  ui::ViewAnimationOptionCurveEaseIn, [&] { panel->setCenter(resting); });
}

void TavexAssetraSVBController::hideResolveUploadView() {
    keyboardObservers_.clear();
    hideModalBackground();
    if (resolve_upload_view_) resolve_upload_view_->contentView()->removeFromSuperview();
    resolve_upload_view_.reset();
}

void TavexAssetraSVBController::keyboardWillShow(const ns::Notification& notification) {
    if (!resolve_upload_view_) return;
    // Screen coordinates follow the interface's orientation here, so the keyboard's height on screen is its
    // frame's height whichever way the device is held.
    const cg::Rect keyboard =
        ui::rectFromString(KeyboardInfo(notification, ui::KeyboardFrameBeginUserInfoKey).stringValue());
    const double footer = footerView() ? footerView()->frame().size.height : 0;
    // The keyboard covers the footer first; one no taller than the footer leaves the panel where it is.
    const double lift = std::max(0.0, keyboard.size.height - footer);
    const auto& panel = resolve_upload_view_->contentView();
    const cg::Point raised{resolve_upload_view_original_center_.x, resolve_upload_view_original_center_.y - lift};
    ui::View::animateWithDuration(KeyboardDuration(notification), 0, 0, [&] { panel->setCenter(raised); });
}

void TavexAssetraSVBController::keyboardWillHide(const ns::Notification& notification) {
    if (!resolve_upload_view_) return;
    const auto& panel = resolve_upload_view_->contentView();
    const cg::Point resting = resolve_upload_view_original_center_;
    ui::View::animateWithDuration(KeyboardDuration(notification), 0, 0, [&] { panel->setCenter(resting); });
}

void TavexAssetraSVBController::cancelResolveUploadView(const ns::ObjectPtr&) {
    hideResolveUploadView();
    Session::InvokeCompletionHandlerWithCancelForUpload(options_->upload_completion_handler());
    if (auto d = delegate()) d->DataSourceShouldBeDismissed(self());
}

void TavexAssetraSVBController::renameResolveUploadViewSpec(const ns::ObjectPtr&,
                                                            const TavexAssetraUploadAssetSpecificationPtr& spec) {
    hideResolveUploadView();
    // The new name is checked as the first was: it may be taken too, in the destination or by this save.
    if (spec && !placeForUpload(spec)) return;
    ++nextAssetToProcess_;
    processAssetForUpload();
}

void TavexAssetraSVBController::replaceResolveUploadViewSpec(const ns::ObjectPtr&,
                                                             const TavexAssetraUpdateAssetSpecificationPtr& spec) {
    hideResolveUploadView();
    if (!spec || !spec->assetToReplace) {
        // The name belongs to a folder: there is nothing to overwrite, and no folder or file is touched.
        abandonUpload(cloud::NetworkTask::kResultOther);
        return;
    }
    const auto& files = options_->upload_asset_list;
    const bool replacedAlready = std::any_of(update_list_.begin(), update_list_.end(), [&](const auto& queued) {
        return queued->assetToReplace == spec->assetToReplace;
    });
    if ((replacedAlready || nameTakenBySave(spec->getName())) && nextAssetToProcess_ < files.size()) {
        // One asset is replaced by one file of a save at the most: the user chooses again.
        showResolveUploadView(files[nextAssetToProcess_]);
        return;
    }
    ++nextAssetToProcess_;
    update_list_.push_back(spec);
    processAssetForUpload();
}

// ---- The transfers ----------------------------------------------------------------------------------------

void TavexAssetraSVBController::uploadAssets() {
    if (dataView_) dataView_->CancelAllPendingTasks();
    transfers_.Begin();
    showProgressView(true);
    transfers_.SetExpected(upload_list_.size() + update_list_.size());
    const auto destination =
        collectionIDList_.empty() ? nullptr : cloud::CastToCollection(collectionIDList_.back()->getItemPtr());
    if (!connection_ || (!destination && !upload_list_.empty())) {
        // Nothing could answer: the save ends here rather than waiting for ever.
        abandonUpload(cloud::NetworkTask::kResultOther);
        return;
    }
    if (transfers_.assetsToTransferCount() == 0) {
        finishUpload();
        return;
    }
    const auto path = [](const TavexAssetraAssetSpecification& spec) {
        return ui::pathFromFileURL(spec.file_url()).value_or(std::string());
    };
    for (const auto& spec : upload_list_)
        transfers_.Record(
            connection_->RequestCreateAssetFromFile(destination, spec->getName(), path(*spec), spec->getType()));
    for (const auto& spec : update_list_)
        transfers_.Record(connection_->RequestUpdateAssetFromFile(spec->assetToReplace, spec->getName(), path(*spec),
                                                                  spec->getType()));
}

void TavexAssetraSVBController::handleCreateAssetFromFileResultTypeCollection(unsigned long taskId, ResultType result,
                                                                              std::shared_ptr<Collection>) {
    uploadAnswered(taskId, result);
}

void TavexAssetraSVBController::handleUpdateAssetFromFileResultTypeAsset(unsigned long taskId, ResultType result,
                                                                         std::shared_ptr<Asset>) {
    uploadAnswered(taskId, result);
}

void TavexAssetraSVBController::uploadAnswered(unsigned long taskId, ResultType result) {
    if (result != cloud::NetworkTask::kResultSuccess) {
        // A failed update ends the save as a failed create does: waiting on would keep the panel for ever.
        abandonUpload(result);
        return;
    }
    if (transfers_.Answer(taskId)) finishUpload();
}

void TavexAssetraSVBController::finishUpload() {
    transfers_.Cancel();
    Session::InvokeCompletionHandlerForUpload(options_->upload_completion_handler());
    hideProgressView();
    if (auto d = delegate()) d->DataSourceShouldBeDismissed(self());
}

void TavexAssetraSVBController::abandonUpload(ResultType result) {
    resultTypeSuccess(result);
    cancelProgressView(nullptr);
}
