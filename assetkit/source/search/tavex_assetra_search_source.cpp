/*
 * Runs the part of a search screen's life that does not depend on the service. Appearing creates
 * the network queue and disappearing destroys it, so queue_ is null while the screen is hidden and
 * the methods that use it test for that. A search passes from the text field through StartSearch,
 * and scrolling near the end of the grid asks for further pages. A pick goes through BeginPick,
 * RecordPickTask, then NotePickAnswer and AlertPickFailure for its answers, and ends in FinishPick
 * or cancelProgressView.
 */
#include "assetkit/source/search/tavex_assetra_search_source.h"

#include <algorithm>

#include "assetkit/source/core/session.h"

using assetra::mui::Session;

namespace {
constexpr const char* kAlertOkButton = "$$$/AssetraMui/Button/Title/OK=OK";
}  // namespace

TavexAssetraSearchSource::~TavexAssetraSearchSource() {
    // The queue goes first: its end cancels requests that write into the screen's collection.
    queue_.reset();
}

void TavexAssetraSearchSource::viewWillAppear(bool animated) {
    TavexAssetraSearchScreen::viewWillAppear(animated);
    Session::Acquire().ViewControllerWasShown(Self());
    // A second appearance without a disappearance in between keeps the queue and the requests
    // running in it.
    if (!queue_) {
        queue_ = std::make_unique<assetra::mui::cloud::NetworkQueue>();
        queue_->ChangeConcurrentOperationCount(Session::Acquire().GetMaxConcurrentNetworkTasks());
    }
    shown_ = true;
    setMultiselect(AllowsMultipleSelection());
    // The keyboard comes up for an empty grid only; a return to earlier hits leaves them
    // uncovered.
    if (!HasHits() && uiSearchField()) uiSearchField()->becomeFirstResponder();
}

// The grid's tasks are cancelled first, while the queue still exists, because CancelRequest does
// nothing without one. Clearing shown_ before the queue ends makes RecordPickTask ignore downloads
// from then on.
void TavexAssetraSearchSource::viewWillDisappear(bool animated) {
    gridView()->CancelAllPendingTasks();
    TavexAssetraSearchScreen::viewWillDisappear(animated);
    Session::Acquire().ViewControllerWasHidden(Self());
    if (info_panel_) info_panel_->Dismiss();
    ChangeUIIsEnabled(true, false);
    shown_ = false;
    queue_.reset();
    // The id belongs to the queue just destroyed; kept, it would be cancelled on the next queue by
    // CancelPendingPageRequest.
    last_search_taskid_ = 0;
    pick_.Cancel();
    gridView()->clearTileSelectionSet();
}

bool TavexAssetraSearchSource::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    StartSearch();
    return true;
}

// Compares the index of the last visible cell with a threshold PagingRows() rows before the end.
// With 40 hits, 4 columns and 5 rows the threshold is 40 - 20 = 20, reached at row 5, column 0.
// Few hits make it negative, so the next page goes out at once; the test for zero hits stops that
// from happening before a search.
void TavexAssetraSearchSource::visibleGridLastColunmFirstRowLastRow(int, int lastColumn, int, int lastRow) {
    if (did_request_page_) return;
    const int n = static_cast<int>(HitCount());
    if (n == 0) return;
    const int k = gridView()->gridMetrics().gridColumns;
    if (lastColumn + lastRow * k >= n - PagingRows() * k) RequestNextSearchPage();
}

void TavexAssetraSearchSource::ChangePriorityPriority(std::uint32_t token, int priority) {
    if (queue_) queue_->ChangePriority(token, priority);
}

void TavexAssetraSearchSource::CancelRequest(std::uint32_t token) {
    if (queue_) queue_->Cancel(token);
}

void TavexAssetraSearchSource::ResetSearch() {
    did_request_page_ = false;
    did_display_all_ = false;
    last_child_count_ = 0;
    last_search_generation_count_ = 0;
}

bool TavexAssetraSearchSource::BeginSearch() {
    // An empty field leaves before anything is reset, so the hits on screen and their paging stay
    // as they were.
    if (!uiSearchField() || uiSearchField()->text().empty()) return false;
    ResetSearch();
    search_string_ = uiSearchField()->text();
    gridView()->CancelAllPendingTasks();
    ForgetThumbnailAlerts();
    return true;
}

void TavexAssetraSearchSource::WireSearchScreen(std::shared_ptr<TavexAssetraSearchLegalDelegate> legal) {
    auto self = std::static_pointer_cast<TavexAssetraSearchSource>(shared_from_this());
    gridView()->setDataSource(std::weak_ptr<TavexAssetraMuiGridViewDelegate>(self));
    gridView()->setAsync_delegate(std::weak_ptr<TavexAssetraMuiAsyncDataView>(self));
    if (uiSearchField()) uiSearchField()->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self));
    RememberSearchBounds();
    Localize();
    setGridMetrics();
    InstallLegalBanner(std::move(legal));
}

void TavexAssetraSearchSource::ShowNoHits() {
    if (uiSearchField()) uiSearchField()->setText("");
    ResetSearch();
    ChangeUIIsEnabled(false, false);
    // Set after ChangeUIIsEnabled, so that Cancel ends fully opaque whatever that call did to it.
    if (uiSearchCancel()) uiSearchCancel()->setAlpha(1.0);
}

void TavexAssetraSearchSource::CancelPendingPageRequest() {
    if (last_search_taskid_ == 0) return;
    if (queue_) queue_->Cancel(last_search_taskid_);
    last_search_taskid_ = 0;
}

void TavexAssetraSearchSource::ShowAlertForResult(int result) const {
    const auto message = Session::GetAlertBoxMessage(ServiceKind(), result);
    if (!message) return;
    Session::Acquire().ShowAlertBox(*message, kAlertOkButton);
}

void TavexAssetraSearchSource::ThumbnailFailed(int result) {
    if (std::find(thumbnail_alerts_.begin(), thumbnail_alerts_.end(), result) != thumbnail_alerts_.end()) return;
    thumbnail_alerts_.push_back(result);
    ShowAlertForResult(result);
}

const std::shared_ptr<TavexAssetraFlickrGoogleMoreInfo>& TavexAssetraSearchSource::InfoPanel() {
    if (!info_panel_) {
        info_panel_ = TavexAssetraFlickrGoogleMoreInfo::initWithContainer(view(), gridView());
        std::weak_ptr<TavexAssetraSearchSource> weak =
            std::static_pointer_cast<TavexAssetraSearchSource>(shared_from_this());
        // The screen owns the panel and the panel owns this function, so a strong pointer here
        // would keep both alive for good.
        info_panel_->back_button_action = [weak](TavexAssetraFlickrGoogleMoreInfo& panel) {
            if (auto self = weak.lock()) self->InfoBackButtonClicked(panel);
        };
    }
    return info_panel_;
}

void TavexAssetraSearchSource::InfoBackButtonClicked(TavexAssetraFlickrGoogleMoreInfo& panel) {
    panel.Dismiss();
    ChangeUIIsEnabled(true, true);
}

// Thumbnail requests stop for the length of the pick; cancelProgressView starts them again if the
// user stops it.
void TavexAssetraSearchSource::BeginPick() {
    gridView()->CancelAllPendingTasks();
    pick_.Begin();
}

void TavexAssetraSearchSource::RecordPickTask(unsigned long task) {
    if (shown_) pick_.Record(task);
}

// Has to run before AlertPickFailure for the same answer: the reset on the first answer keeps a
// failure of the previous pick from silencing this one's.
void TavexAssetraSearchSource::NotePickAnswer(unsigned long task, bool firstAnswer) {
    if (firstAnswer) last_download_result_ = 0;
    pick_.Answer(task);
}

// Remembers just the last failure, and a success in between does not clear it. Results 3, 0, 3, 5,
// 3 therefore alert three times: for the first 3, for the 5 and for the last 3.
void TavexAssetraSearchSource::AlertPickFailure(int result) {
    if (result == 0 || result == last_download_result_) return;
    last_download_result_ = result;
    ShowAlertForResult(result);
}

void TavexAssetraSearchSource::FinishPick() {
    pick_.HandOver(CompletionHandler());
    hideProgressView();
    if (auto d = delegate_.lock()) d->DataSourceShouldBeDismissed(Self());
}

void TavexAssetraSearchSource::HandleTaskProgressInfo(unsigned long task, unsigned long long current,
                                                      unsigned long long expected) {
    if (const auto fraction = pick_.Progress(task, current, expected)) updateProgressInProgressView(*fraction);
}

// Leaves the completion handler uncalled and the grid's selection untouched, so the user can
// change the selection and pick again.
void TavexAssetraSearchSource::cancelProgressView(const ns::ObjectPtr&) {
    hideProgressView();
    for (unsigned long task : pick_.Cancel())
        if (queue_) queue_->Cancel(task);
    gridView()->RestartTasks();
}

void TavexAssetraSearchSource::CancelSource() {
    gridView()->CancelAllPendingTasks();
    Session::InvokeCompletionHandlerWithCancel(CompletionHandler());
    if (auto d = delegate_.lock()) d->DataSourceShouldBeDismissed(Self());
}
