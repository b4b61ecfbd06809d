/*
 * Keeps the device's colour themes in step with the theme service. performSync gathers the themes
 * to delete and to add, hands them to one operation on a serial queue, and notes the change count
 * of the themes at that moment. The operation reports back through addedThemeID and
 * syncThemesDidFinish, and a list that is still current replaces the device's themes. A refused or
 * missing token gets one silent refresh and one new attempt, which retryRequestCount_ keeps track
 * of. The engine must be initiated first, since without a queue no sync starts.
 */
#include "app/Classes/model/tintra_theme_sync_engine.h"

#include <deque>
#include <utility>

#include "app/Classes/control/services/analytic_service.h"
#include "app/Classes/model/color_themes.h"
#include "app/Classes/model/model.h"
#include "framework/Classes/model/kpx_account_model.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/services/kpx_error_presenter.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_space.h"
#include "platform/foundation/json.h"
#include "platform/foundation/run_loop.h"
#include "themes/client/color_theme_service_configuration.h"
#include "themes/client/tintra_server_request.h"

namespace {

constexpr const char* kPerformSync = "performSync";
constexpr const char* kThemeTitle = "$$$/TintraSyncEngine/ThemeTitle=Tavex Dorvo Theme";

// A missing colour still adds an entry, with default components, so the colours after it keep
// their positions.
ColorThemeRecord recordFor(const TintraThemeRecord& fetched) {
    ColorThemeRecord record;
    record.themeID = fetched.themeID;
    record.creationDate = fetched.creationDate;
    for (const auto& color : fetched.colorValues) {
        ColorThemeRecord::Color c;
        // The components are copied without conversion, so this flag is what tells how to read
        // them.
        c.isHSB = color && color->colorSpace() == TintraColorSpace::defaultHSB();
        if (color) c.components = {color->components()[0], color->components()[1], color->components()[2]};
        record.colorValues.push_back(c);
    }
    return record;
}

bool isSignedIn() {
    const auto framework = KPXModel::instance();
    const auto account = framework ? framework->accountData() : nullptr;
    return account && account->authenticationState() == KPXAccountModel::kSignedIn;
}

std::shared_ptr<ColorThemes> deviceThemes() {
    auto model = Model::instance();
    return model ? model->colorThemes() : nullptr;
}

}  // namespace

std::shared_ptr<TintraThemeSyncEngine> TintraThemeSyncEngine::install() {
    auto engine = std::make_shared<TintraThemeSyncEngine>();
    TintraSyncEngine::setInstance(engine);
    return engine;
}

// Delayed calls find their method by name, so the name has to be registered before performSync can
// put itself off.
TintraThemeSyncEngine::TintraThemeSyncEngine() {
    registerSelector(kPerformSync, [this] { performSync(); });
}

// Operations hold the engine weakly and may outlast it, so whatever is still queued is cancelled
// here.
TintraThemeSyncEngine::~TintraThemeSyncEngine() { cancelSync(); }

void TintraThemeSyncEngine::initiateForEnvironment(int environment) {
    auto framework = KPXModel::instance();
    initiateForEnvironmentWithToken(environment, framework ? framework->getAccountToken() : nullptr);
}

void TintraThemeSyncEngine::initiateForEnvironmentWithToken(int environment, std::shared_ptr<KPXAccountToken> token) {
    // Another initiation would swap the queue and the token under an operation that may be
    // running, so the first one stands.
    if (isInitiated_) return;
    isInitiated_ = true;
    lastSyncDate_.reset();
    retryRequestCount_ = 0;
    accountToken_ = std::move(token);
    operationQueue_ = ns::OperationQueue::make();
    operationQueue_->setName(kQueueName);
    // One operation at a time keeps the deletions, additions and list of two syncs from mixing.
    operationQueue_->setMaxConcurrentOperationCount(1);
    // The application may have been suspended before there was a queue to pause; the new queue
    // takes over that state.
    if (isAppSuspended_) operationQueue_->setSuspended(true);
    serverURL_ = colorThemeServiceURL(environment);
}

void TintraThemeSyncEngine::suspendApplication() {
    if (isAppSuspended_) return;
    isAppSuspended_ = true;
    if (operationQueue_) operationQueue_->setSuspended(true);
}

void TintraThemeSyncEngine::resumeApplication() {
    isAppSuspended_ = false;
    if (operationQueue_) operationQueue_->setSuspended(false);
}

void TintraThemeSyncEngine::cancelSync() {
    if (operationQueue_) operationQueue_->cancelAllOperations();
}

void TintraThemeSyncEngine::clearLastSyncDate() { lastSyncDate_.reset(); }

// The comparison is strict, and a missing date gives false, so callers must test for that
// themselves.
bool TintraThemeSyncEngine::hasDurationExpired(std::optional<double> date) const {
    return date && ns::RunLoop::main().now() - *date > kThrottleSeconds;
}

void TintraThemeSyncEngine::performSyncAfterDuration() {
    // With a sync under way the request is dropped, whereas performSync would cancel the running
    // one and come back.
    if (!operationQueue_ || operationQueue_->operationCount() > 0) return;
    if (!lastSyncDate_ || hasDurationExpired(lastSyncDate_)) performSync();
}

void TintraThemeSyncEngine::performSync() {
    // Leaves at most one delayed call waiting, however many requests come in while the queue is
    // busy.
    ns::RunLoop::main().cancelPreviousPerformRequests(self(), kPerformSync);
    if (!operationQueue_) return;
    // A cancelled operation stays counted until it has ended, so the new sync cannot start here.
    // The delayed call repeats this check until the queue is empty.
    if (operationQueue_->operationCount() > 0) {
        cancelSync();
        ns::RunLoop::main().performAfterDelay(self(), kPerformSync, kRetryDelaySeconds);
        return;
    }
    // Without an address or a key the synchronisation cannot run: nothing leaves the machine, not even the
    // token refresh that would only have served it.
    const std::string appKey = colorThemeApplicationKey();
    if (serverURL_.empty() || appKey.empty()) return;
    const auto token = accountToken_ ? accountToken_->getToken() : std::nullopt;
    if (!token) {
        // An account restored at launch keeps only its device token: it is signed in, yet has no access
        // token until one is fetched, and nothing else may fetch one. It gets the refused token's one
        // silent refresh and one new attempt; signed out, nothing is asked for.
        if (retryRequestCount_ == 0 && isSignedIn()) {
            refreshThenSyncAgain();
        } else {
            // Reached when signed out, or when a refresh has just been tried and left no token.
            // Going back to 0 gives the next request its own refresh.
            retryRequestCount_ = 0;
        }
        return;
    }
    auto themes = deviceThemes();
    if (!themes) return;

    // The operation gets a weak reference, so a queued sync does not keep the engine alive.
    auto weakSelf = std::weak_ptr<TintraThemeSyncEngine>(std::static_pointer_cast<TintraThemeSyncEngine>(self()));
    auto operation = std::make_shared<TintraSyncThemesOperation>(*token, appKey, serverURL_, weakSelf);
    if (pauseBetweenAdds_) operation->setPauseBetweenAdds(pauseBetweenAdds_);
    std::deque<int> deletes;
    std::deque<TintraThemeToAdd> adds;
    // Walks from the last theme to the first: new themes A, B and C are collected as C, B, A.
    for (int i = themes->numberOfThemesIncludingPendingDeletes() - 1; i >= 0; --i) {
        const ColorThemePtr theme = themes->getThemeAtIndexIncludingPendingDeletes(i);
        if (!theme) continue;
        // The delete mark is tested before the id, so a new theme that was removed before it was
        // sent is not posted.
        if (theme->isDeletePending() == 1) {
            deletes.push_back(theme->themeID());
        } else if (theme->themeID() == 0) {
            // A theme that lacks a colour is left out, and the others are still sent.
            if (auto entry = createThemeData(*theme)) adds.push_back(std::move(*entry));
        }
    }
    operation->setPendingDeleteIDs(std::move(deletes));
    operation->setAddThemesList(std::move(adds));
    lastOperation_ = operation;
    // Taken together with the lists and before the operation is queued, so any later difference
    // means a theme changed after the lists were read.
    changeCountAtLastOperation_ = themes->changeCount();
    operationQueue_->addOperation(operation);
}

void TintraThemeSyncEngine::refreshThenSyncAgain() {
    auto weakSelf = std::weak_ptr<TintraThemeSyncEngine>(std::static_pointer_cast<TintraThemeSyncEngine>(self()));
    retryRequest([weakSelf](bool refreshed) {
        auto engine = weakSelf.lock();
        if (!engine) return;
        if (refreshed) {
            // Raised before the new attempt: a second refusal then finds 1 instead of 0 and stops,
            // where it would otherwise refresh without end.
            ++engine->retryRequestCount_;
            engine->performSync();
        } else {
            engine->retryRequestCount_ = 0;
        }
    });
}

void TintraThemeSyncEngine::retryRequest(std::function<void(bool)> block) {
    // The false asks for no sign-in window, as the user did not start this. Without an account
    // token the block is not called.
    if (accountToken_) accountToken_->refreshAsyncShowUI(std::move(block), false);
}

// Returns nothing unless all five colours are there. The guid goes along because the theme has no
// service id yet, and addedThemeID needs it to find the theme again.
std::optional<TintraThemeToAdd> TintraThemeSyncEngine::createThemeData(ColorTheme& theme) {
    const auto rgb = KPXColorSpace::defaultRGB();
    ns::Array swatches;
    for (int i = 0; i < 5; ++i) {
        KPXColorValuePtr color = theme.themeColor(i);
        if (!color) return std::nullopt;
        // The body labels every swatch as rgb, so an HSB colour of 0.5, 1, 1 has to go out as 0,
        // 1, 1.
        if (color->colorSpace() != rgb) color = rgb->convert(*color);
        swatches.push_back(ns::Value(ns::Dictionary{
            {"mode", ns::Value("rgb")},
            {"values", ns::Value(ns::Array{ns::Value(color->component(0)), ns::Value(color->component(1)),
                                           ns::Value(color->component(2))})},
        }));
    }
    const ns::Value body(ns::Dictionary{{"name", ns::Value(kpx::LocalizeZString(kThemeTitle))},
                                        {"swatches", ns::Value(std::move(swatches))}});
    const auto text = ns::dataFromJson(body, nullptr, ns::JSONWriting::PrettyPrinted);
    if (!text) return std::nullopt;
    return TintraThemeToAdd{theme.guid(), ns::Data(text->begin(), text->end())};
}

void TintraThemeSyncEngine::addedThemeID(const ns::Dictionary& notice) {
    auto themes = deviceThemes();
    const auto guid = notice.find("themeGuid");
    const auto idText = notice.find("themeIDString");
    // An incomplete notice is ignored, as is one for a theme that has since left the device.
    if (!themes || guid == notice.end() || idText == notice.end()) return;
    const ColorThemePtr theme = themes->getThemeWithGuid(guid->second.stringValue());
    if (!theme) return;
    try {
        // A number too large for an int throws as well and ends in the same handler.
        theme->setThemeID(std::stoi(idText->second.stringValue()));
    } catch (const std::exception&) {
        // Not a number: the theme keeps id 0 and is sent again.
    }
}

void TintraThemeSyncEngine::syncThemesDidFinish(TintraSyncThemesOperation& operation) {
    const ns::ErrorPtr& error = operation.error();
    if (!error) {
        retryRequestCount_ = 0;
        // Set before the checks below, so the throttle counts from this success even when the list
        // is not used. The repeat below calls performSync directly and is not throttled.
        lastSyncDate_ = ns::RunLoop::main().now();
        auto themes = deviceThemes();
        if (!themes) return;
        const bool current = lastOperation_.lock().get() == &operation;
        if (!current) return;  // a newer operation brings a fresher list
        if (themes->changeCount() != changeCountAtLastOperation_) {
            // A theme changed on the device while the list was on its way: the list would undo it.
            performSync();
            return;
        }
        std::vector<ColorThemeRecord> records;
        for (const auto& fetched : operation.themesList()) records.push_back(recordFor(fetched));
        // The list is taken as a whole, so themes the service no longer has disappear from the
        // device. Saving follows at once, so the store matches what is shown.
        themes->replaceExistingThemes(records);
        if (auto model = Model::instance()) model->save();
        AnalyticService::trackThemesCreated(static_cast<unsigned>(themes->numberOfThemes()), false);
        return;
    }
    // This is the refused token. The refresh is tried while the count is 0; any other count means
    // this was already the second attempt.
    if (error->domain() == TintraServerRequest::kErrorDomain && error->code() == 2) {
        if (retryRequestCount_ != 0) {
            retryRequestCount_ = 0;
            return;
        }
        refreshThenSyncAgain();
        return;
    }
    // Errors of the operation's own domain other than code 2 are shown to the user. Server and
    // connection failures end quietly, and a later request tries again.
    if (error->domain() == TintraSyncThemesOperation::kErrorDomain && error->code() != 2) {
        if (auto presenter = KPXErrorPresenter::instance()) presenter->presentError(error);
    }
    // An attempt made after a refresh can fail for another reason, and the count must not stay at
    // 1, or the next refusal would get no refresh.
    retryRequestCount_ = 0;
}
