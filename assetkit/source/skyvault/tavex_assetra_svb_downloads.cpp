// The cloud browser's picking: Add, the metadata round, what is downloaded of each asset, the choosers and
// the downloads with their progress panel.
#include <algorithm>

#include "assetkit/source/core/session.h"
#include "assetkit/source/core/tavex_assetra_mui_asset_instance.h"
#include "assetkit/source/skyvault/multipage_overlay.h"
#include "assetkit/source/skyvault/svb_download_decision.h"
#include "assetkit/source/skyvault/tavex_assetra_svb_controller.h"

using assetra::mui::Session;
namespace cloud = assetra::mui::cloud;

namespace {

// Collects what DecideDownload needs to know of one asset. Facts that can't be had yet keep their
// defaults: all of them without an item, size and download options while the metadata is not
// valid, pages and layers for an item that is no asset.
assetra::mui::RenditionFacts FactsOf(const TavexAssetraSVBItemIdentifier& identifier) {
    assetra::mui::RenditionFacts facts;
    const auto& item = identifier.getItemPtr();
    if (!item) return facts;
    facts.name = item->GetName();
    facts.mimeType = item->GetMimeType();
    // This is why the metadata round runs before the decision: until it has answered, size and
    // download options may be absent here.
    if (item->IsMetadataValid()) {
        const auto& metadata = item->GetMetadata();
        facts.metadata = item->GetDownloadOptionsMetadata();
        facts.width = metadata.GetWidth();
        facts.height = metadata.GetHeight();
        facts.aspectRatio = static_cast<float>(metadata.GetAspectRatio());
    }
    if (const auto asset = cloud::CastToAsset(item)) {
        facts.pageCount = asset->GetPageInfo();
        facts.hasLayers = asset->HasLayerInfoList();
    }
    return facts;
}

}  // namespace

// Reads the selection afresh on each call. The metadata round, the decision, the choosers and the
// downloads each call it, and they agree only while the selection stays the same between them;
// what they decide travels in each identifier's downloadInfo.
std::vector<TavexAssetraSVBItemIdentifierPtr> TavexAssetraSVBController::selectedIdentifiers() const {
    std::vector<TavexAssetraSVBItemIdentifierPtr> selected;
    if (!dataView_) return selected;
    for (const auto& value : dataView_->selectedItems())
        if (auto identifier = value.objectAs<TavexAssetraSVBItemIdentifier>()) selected.push_back(identifier);
    return selected;
}

void TavexAssetraSVBController::footer_add_button_clicked(const ns::ObjectPtr&) {
    if (uploadMode()) return;
    if (dataView_) dataView_->CancelAllPendingTasks();
    // A new pick: nothing of an earlier one is delivered with it.
    transfers_.Cancel();
    // Stays set through the metadata round, the choosers and the downloads, until finishPick() or
    // resetRenditionProcessing() clears it.
    downloading_ = true;
    requestExtendedMetadata();
}

// Starts the metadata round and sets the two counts that extendedMetadataAnswered() compares. With
// three items selected, one of them a collection, the round starts at 1 of 3 and the two answers
// bring it to 3.
void TavexAssetraSVBController::requestExtendedMetadata() {
    const auto selected = selectedIdentifiers();
    metadataToDownloadCount_ = selected.size();
    downloadedMetadataCount_ = 0;
    std::size_t asked = 0;
    for (const auto& identifier : selected) {
        const auto asset = cloud::CastToAsset(identifier->getItemPtr());
        // A request number of 0 means that no request was made.
        if (connection_ && asset && connection_->RequestGetAssetMetadata(asset, 0) != 0) {
            ++asked;
            continue;
        }
        // Nothing will answer for it: it counts at once.
        ++downloadedMetadataCount_;
    }
    // With no answer to wait for, the pick has to move on from here. This covers an empty
    // selection too.
    if (asked == 0) preProcessRenditions();
}

// A failed answer counts like a good one, so one asset without metadata does not hold up the rest.
void TavexAssetraSVBController::extendedMetadataAnswered(ResultType result) {
    resultTypeSuccess(result);
    // Answers beyond the expected number are ignored, so the decision runs once per round.
    if (downloadedMetadataCount_ >= metadataToDownloadCount_) return;
    if (++downloadedMetadataCount_ == metadataToDownloadCount_) preProcessRenditions();
}

void TavexAssetraSVBController::preProcessRenditions() {
    // Starts at 0 so that the decision gets a defined value even if the session leaves it alone.
    float maxEdge = 0;
    Session::Acquire().GetMaxRenditionLongestEdge(&maxEdge);
    for (const auto& identifier : selectedIdentifiers()) {
        auto& info = identifier->downloadInfo;
        if (options_)
            assetra::mui::DecideDownload(*options_, FactsOf(*identifier), maxEdge, info);
        else
            info = DownloadInfo{0, info.renditionSelection, 0, true, info.preferredRenditionWidth,
                                info.preferredRenditionHeight};
    }
    processRenditions();
}

bool TavexAssetraSVBController::isAssetListReadyToDownload() const {
    // An empty selection counts as ready, so it goes on to downloadAssets(), which expects no
    // files and ends the pick.
    const auto selected = selectedIdentifiers();
    return std::all_of(selected.begin(), selected.end(),
                       [](const TavexAssetraSVBItemIdentifierPtr& identifier) { return identifier->isReadyToDownload(); });
}

// The step the pick comes back to after each successful choice: it downloads once every selected
// asset is ready, and otherwise turns to the choosers again.
void TavexAssetraSVBController::processRenditions() {
    if (isAssetListReadyToDownload()) {
        downloadAssets();
        return;
    }
    openRenditionSelector();
}

void TavexAssetraSVBController::renditionSelectorSucceeded(TavexAssetraRenditionSelectorSupport& chooser) {
    // Closed before going on, because processRenditions() may open the same chooser object again
    // and a later Dismiss() would close that one.
    chooser.Dismiss();
    processRenditions();
    if (dataView_) dataView_->RestartTasks();
}

void TavexAssetraSVBController::renditionSelectorWasCancelled(TavexAssetraRenditionSelectorSupport& chooser) {
    chooser.Dismiss();
    resetRenditionProcessing();
    if (dataView_) dataView_->RestartTasks();
}

// Takes back the decisions on the selected assets so that the next Add makes them anew. The chosen
// pages and the preferred size are left as they are.
void TavexAssetraSVBController::resetRenditionProcessing() {
    for (const auto& identifier : selectedIdentifiers()) {
        identifier->downloadInfo.requestResolved = false;
        identifier->downloadInfo.requestedDownloadType = 0;
        identifier->downloadInfo.resultType = 0;
    }
    downloading_ = false;
}

// Asks for one file per asset, or one per chosen page, and keeps the expected count in step with
// the requests. For two assets, one with three chosen pages, it starts at 2, falls to 1 when the
// paged asset's own place is given up, and rises to 4 with its pages.
void TavexAssetraSVBController::downloadAssets() {
    if (dataView_) dataView_->CancelAllPendingTasks();
    const auto selected = selectedIdentifiers();
    transfers_.Begin();
    showProgressView(false);
    transfers_.SetExpected(selected.size());
    for (const auto& identifier : selected) {
        const auto& info = identifier->downloadInfo;
        const auto mime = getMimeTypeFromDownloadType(info.requestedDownloadType).value_or(std::string());
        const cg::Size size(info.preferredRenditionWidth, info.preferredRenditionHeight);
        const auto& item = identifier->getItemPtr();
        // No request will answer for this asset, so its place is given up; otherwise the pick
        // would wait for it forever.
        if (!connection_ || !item) {
            transfers_.LowerExpected();
            continue;
        }
        // Result type 2 means chosen pages, each of which arrives as a file of its own.
        if (info.resultType == 2) {
            transfers_.LowerExpected();
            for (unsigned page : info.renditionSelection) {
                transfers_.Record(connection_->RequestGetPageThumbnailAsFile(item, page, mime, size));
                transfers_.RaiseExpected();
            }
        } else {
            // The service has no rendition of chosen layers: a layer choice downloads the whole rendition.
            transfers_.Record(connection_->RequestGetThumbnailAsFile(item, mime, size));
        }
    }
    // Nothing asked (no connection, or only pages with none chosen): the pick ends here.
    if (transfers_.assetsToTransferCount() == 0) finishPick();
}

// Ends the pick in a fixed order: the files are handed over first, then the progress panel goes,
// and the delegate is asked to dismiss the screen last. A delegate that no longer exists is
// skipped.
void TavexAssetraSVBController::finishPick() {
    transfers_.HandOver(options_ ? options_->completion_handler() : nullptr);
    downloading_ = false;
    hideProgressView();
    if (auto d = delegate()) d->DataSourceShouldBeDismissed(self());
}

void TavexAssetraSVBController::fileAnswered(unsigned long taskId, const std::shared_ptr<Item>& item,
                                             const std::string& fileURL, ResultType result) {
    // A success without a file path has nothing to deliver and is reported below as a failure of
    // kind kResultOther.
    if (result == 0 && !fileURL.empty()) {
        auto record = TavexAssetraMUIAssetInstance::assetWithURL(fileURL);
        // Without an item the file is still delivered, just without asset id and type.
        if (item) {
            record->setSv_asset_id(item->GetGuid().GetGuidString());
            record->setAsset_type(item->GetMimeType());
        }
        transfers_.Deliver(record);
    } else {
        resultTypeSuccess(result == 0 ? cloud::NetworkTask::kResultOther : result);
    }
    // Runs for failures as well, so a failed file can't keep the pick open. It has to follow
    // Deliver(), because the last answer hands the records over at once.
    if (transfers_.Answer(taskId)) finishPick();
}

void TavexAssetraSVBController::handleGetThumbnailAsFileItemFileURLResult(unsigned long taskId,
                                                                          std::shared_ptr<Item>& item,
                                                                          const std::string& fileURL,
                                                                          ResultType result) {
    fileAnswered(taskId, item, fileURL, result);
}

void TavexAssetraSVBController::handleGetPageThumbnailAsFileItemFileURLResult(unsigned long taskId,
                                                                              std::shared_ptr<Item>& item,
                                                                              const std::string& fileURL,
                                                                              ResultType result) {
    fileAnswered(taskId, item, fileURL, result);
}

void TavexAssetraSVBController::handleGetLayerThumbnailAsFileItemFileURLResult(unsigned long taskId,
                                                                               std::shared_ptr<Item>& item,
                                                                               const std::string& fileURL,
                                                                               ResultType result) {
    fileAnswered(taskId, item, fileURL, result);
}

void TavexAssetraSVBController::handleTaskProgressInfoCurrentBytesExpectedBytes(unsigned long taskId,
                                                                               std::uint64_t current,
                                                                               std::uint64_t expected) {
    // The panel moves only when the transfers yield a fraction for this task.
    if (const auto fraction = transfers_.Progress(taskId, current, expected)) updateProgressInProgressView(*fraction);
}

void TavexAssetraSVBController::cancelProgressView(const ns::ObjectPtr&) {
    hideProgressView();
    resetRenditionProcessing();
    // Cancel() forgets the transfers and returns the tasks still outstanding, which the connection
    // is then told to stop.
    const auto tasks = transfers_.Cancel();
    if (connection_)
        for (unsigned long task : tasks) connection_->Cancel(task);
    // In upload mode cancelling ends the whole screen; in a pick it only closes the panel, and the
    // browser stays open with its thumbnails loading again. uploadMode() is true only when
    // options_ is set, so options_ needs no check of its own here.
    if (uploadMode()) {
        Session::InvokeCompletionHandlerWithCancelForUpload(options_->upload_completion_handler());
        if (auto d = delegate()) d->DataSourceShouldBeDismissed(self());
        return;
    }
    if (dataView_) dataView_->RestartTasks();
}

void TavexAssetraSVBController::openRenditionSelector() {
    for (const auto& identifier : selectedIdentifiers()) {
        if (identifier->isReadyToDownload() || identifier->downloadInfo.requestedDownloadType == 0) continue;
        const auto asset = cloud::CastToAsset(identifier->getItemPtr());
        if (!asset) continue;
        // Several pages win over layers.
        if (assetra::mui::HasMultiplePages(*asset)) {
            openPageSelector();
            // One chooser at a time: it is given the whole selection, and processRenditions()
            // returns here if something is still waiting afterwards.
            return;
        }
    }
}

// Builds the chooser on first use and reuses it later. Its thumbnail type is read only when it is
// built, with type 1 standing in when there are no options; delegate, connection and assets are
// set again at each opening.
void TavexAssetraSVBController::openPageSelector() {
    if (!pageSelector_) {
        const auto mime = getMimeTypeFromDownloadType(options_ ? options_->thumbnail_mimetype : 1);
        pageSelector_ = TavexAssetraPageSelectionController::initWithMimeType(mime.value_or(std::string()));
        pageSelector_->view()->setFrame(view()->bounds());
        pageSelector_->view()->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
        view()->addSubview(pageSelector_->view());
    }
    pageSelector_->Show();
    // Passed weakly because the browser owns the chooser: a strong pointer back would keep both
    // alive.
    pageSelector_->setDelegate(std::weak_ptr<TavexAssetraRenditionSelectorDelegate>(selfController()));
    pageSelector_->setMultiselect(multiselect());
    // A plain pointer that gives the chooser no ownership, so it must stop using the connection
    // before the browser drops it.
    pageSelector_->setConnection(connection_.get());
    pageSelector_->setRequestedAssets(selectedIdentifiers());
}

void TavexAssetraSVBController::dismissRenditionSelectors() {
    if (pageSelector_ && pageSelector_->connection()) pageSelector_->Dismiss();
}

void TavexAssetraSVBController::handleGetPageThumbnailResultTypeItemPageNumberKindImage(
    unsigned long taskId, ResultType result, std::shared_ptr<Item>& item, unsigned long page, ClassKind kind,
    const ui::ImagePtr& image) {
    if (!resultTypeSuccess(result)) return;
    // The chooser does not exist until pages have been chosen from once; an image that arrives
    // before then is dropped.
    if (pageSelector_) pageSelector_->handleGetPageThumbnail(taskId, result, item, page, static_cast<int>(kind), image);
}
