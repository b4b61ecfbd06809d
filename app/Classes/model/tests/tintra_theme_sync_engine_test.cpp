/*
 * Runs the theme sync engine against a local theme service, scripted account tokens and a main
 * loop whose clock the tests move by hand. A test prepares themes on the service and on the
 * device, asks for a synchronisation, lets the operation queue drain and then runs the main loop,
 * where the engine gets its report. What counts afterwards is the service's request log, the
 * device's themes and their change count, and the errors presented. Where a test needs a sync
 * caught half way, a gate holds the request at the service until the test opens it.
 */
#include <gtest/gtest.h>

#include "app/Classes/model/tests/theme_sync_test_support.h"
#include "platform/foundation/json.h"
#include "testing/thread_gate.h"
#include "themes/client/tintra_server_request.h"
#include "themes/client/tintra_sync_themes_operation.h"

namespace theme_sync_testing {
namespace {

using EngineTest = ThemeSyncTest;

// Environment 0 picks the staging address and 1 production; 7 shows that a number with no address
// of its own also gets production.
TEST_F(EngineTest, InitiatingOnceChoosesTheEnvironmentsAddressAndNamesTheQueueWithoutSynchronising) {
    // The address comes from the dictionary keyed by environment here, while the other tests pass
    // a single address as the first argument.
    writeInfo("", kAppKey,
              {{"DorvoColorThemeServiceURLs", ns::Dictionary{{"staging", "https://stage.example/api/v2/"},
                                                             {"production", "https://themes.example/api/v2/"}}}});
    struct Case {
        int environment;
        const char* url;
    } cases[] = {{0, "https://stage.example/api/v2/"}, {1, "https://themes.example/api/v2/"}, {7, "https://themes.example/api/v2/"}};
    for (const auto& c : cases) {
        auto fresh = std::make_shared<TintraThemeSyncEngine>();
        fresh->initiateForEnvironmentWithToken(c.environment, token);
        EXPECT_TRUE(fresh->isInitiated());
        EXPECT_EQ(fresh->serverURL(), c.url) << c.environment;
        EXPECT_EQ(fresh->operationQueue()->name(), "TintraSyncEngine Queue");
        EXPECT_EQ(fresh->operationQueue()->maxConcurrentOperationCount(), 1);
        EXPECT_FALSE(fresh->lastSyncDate());
        // A second initiation changes nothing.
        fresh->initiateForEnvironmentWithToken(0, nullptr);
        // For environments 1 and 7 a second initiation that took effect would show as the staging
        // address. For environment 0 the address would stay the same, so the token check below has
        // to catch it.
        EXPECT_EQ(fresh->serverURL(), c.url);
        EXPECT_EQ(fresh->accountToken(), token);
    }
    EXPECT_TRUE(service.server().requests().empty());
}

// performSync looks at the address and the key first and at the token afterwards, so a case that
// lacks one of the first two must end without a refresh, whatever the account holds.
TEST_F(EngineTest, WithoutATokenAnAddressOrAKeyNoRequestLeavesTheMachine) {
    enum class Account { SignedOut, SignedIn, SignedInWithoutAccessToken };
    struct Case {
        const char* name;
        std::string url;
        std::string key;
        Account account;
    } cases[] = {
        {"signed out", service.baseURL(), kAppKey, Account::SignedOut},
        {"no address", "", kAppKey, Account::SignedIn},
        {"plain http to another host", "http://themes.example/api/v2/", kAppKey, Account::SignedIn},
        {"not the service's root", service.server().url("/api/v1/"), kAppKey, Account::SignedIn},
        {"no key", service.baseURL(), "", Account::SignedIn},
        {"a key that would break the header", service.baseURL(), "key\r\nX-Other: 1", Account::SignedIn},
        // Restored with its device token only, the account would need a refresh first: none is asked for a
        // synchronisation that cannot run.
        {"signed in, no access token, no address", "", kAppKey, Account::SignedInWithoutAccessToken},
        {"signed in, no access token, no key", service.baseURL(), "", Account::SignedInWithoutAccessToken},
    };
    for (const auto& c : cases) {
        writeInfo(c.url, c.key);
        auto fresh = std::make_shared<TintraThemeSyncEngine>();
        auto scripted = std::make_shared<ScriptedAccountToken>();
        // The signed-out case has a good address and key and no token, so it gets as far as the
        // token check. There the authentication state alone decides that no refresh is asked for.
        if (c.account != Account::SignedIn) scripted->token.reset();
        account->setAuthenticationState(c.account == Account::SignedOut ? KPXAccountModel::kSignedOut
                                                                         : KPXAccountModel::kSignedIn);
        fresh->initiateForEnvironmentWithToken(1, scripted);
        fresh->performSync();
        // With no earlier sync the throttle lets this through, so it ends at the same checks as
        // performSync.
        fresh->performSyncAfterDuration();
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(fresh->operationQueue()->operationCount(), 0u) << c.name;
        EXPECT_EQ(scripted->refreshes, 0) << c.name;
    }
    account->setAuthenticationState(KPXAccountModel::kSignedIn);
    EXPECT_TRUE(service.server().requests().empty());
}

TEST_F(EngineTest, AThemeMadeOnTheDeviceIsSentThenTheServicesListReplacesTheDevicesThemesAndIsSaved) {
    // Present on the service alone, this theme shows that the fetched list brings in themes the
    // device did not have.
    const int existing = service.addTheme("On the service", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}});
    ColorThemePtr made = addDeviceTheme(0.25f);
    // Hue 0.5 at full saturation and brightness is cyan, so the body must carry 0, 1, 1 for the
    // fifth swatch.
    made->setThemeColor(4, KPXColorValue::colorWithHueSaturationBrightness(0.5f, 1, 1));  // sent as RGB
    ASSERT_EQ(model->save(), nullptr);
    initiate();
    engine->performSync();
    waitForSync();

    // The list is asked for after the addition, so it already contains the new theme. In the other
    // order, replacing the device's themes would drop the one just made.
    EXPECT_EQ(requestLines(), (std::vector<std::string>{"POST /api/v2/themes", page(0)}));
    const auto post = service.server().requests().at(0);
    EXPECT_EQ(post.header("Authorization"), "Bearer theme-token");
    EXPECT_EQ(post.header("X-API-KEY"), kAppKey);
    // The body is written for people to read, and holds the five colours in RGB.
    EXPECT_NE(post.body.find("\n  \"name\": \"Tavex Dorvo Theme\""), std::string::npos) << post.body;
    // The body is parsed for the colour checks, so they do not depend on key order or on how a
    // number is printed.
    const auto body = ns::jsonFromData(post.body);
    ASSERT_TRUE(body);
    const ns::Array& swatches = (*body)["swatches"].arrayValue();
    ASSERT_EQ(swatches.size(), 5u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(swatches[i]["mode"].stringValue(), "rgb");
        EXPECT_NEAR(swatches[i]["values"].arrayValue()[0].realValue(), 0.25, 1e-6);
        // The device theme's green rises by a quarter per colour: 0, 0.25, 0.5, 0.75. Each swatch
        // therefore has its own value, and a wrong order would show.
        EXPECT_NEAR(swatches[i]["values"].arrayValue()[1].realValue(), i / 4.0, 1e-6);
    }
    const ns::Array& cyan = swatches[4]["values"].arrayValue();
    EXPECT_NEAR(cyan[0].realValue(), 0, 1e-6);
    EXPECT_NEAR(cyan[1].realValue(), 1, 1e-6);
    EXPECT_NEAR(cyan[2].realValue(), 1, 1e-6);

    // The service puts a new theme at the end of its list, so the last entry carries the id it
    // gave to the posted one.
    const int added = static_cast<int>(service.themes().back().at("id").integerValue());
    auto ids = deviceThemeIDs();
    // Both sides are compared in ascending order, because the order of the themes on the device is
    // not what is tested here.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{existing, added}));
    EXPECT_TRUE(engine->lastSyncDate());
    EXPECT_EQ(engine->retryRequestCount(), 0);
    // Saved: a second model over the same store reads the service's themes.
    EXPECT_FALSE(storage->context()->hasChanges());
    ASSERT_FALSE(analytics->actions.empty());
    EXPECT_EQ(analytics->actions.back().id, "ColorThemesCount");
    // Two is the service's own theme plus the one just sent, counted after the replacement.
    EXPECT_EQ(analytics->actions.back().context.at("ThemesCount").integerValue(), 2);
    EXPECT_TRUE(presenter->errors.empty());
}

TEST_F(EngineTest, DeletionsGoOutBeforeAdditionsAndAThemeTheServiceNeverSawSendsNoDelete) {
    const int kept = service.addTheme("Kept", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}});
    const int gone = service.addTheme("Gone", {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}});
    initiate();
    engine->performSync();
    waitForSync();
    ASSERT_EQ(model->colorThemes()->numberOfThemes(), 2);
    // The log keeps the first sync's requests, so this count is also the index of the second
    // sync's first request.
    const int before = static_cast<int>(service.server().requests().size());

    ColorThemePtr onService;
    for (int i = 0; i < 2; ++i)
        if (model->colorThemes()->getThemeAtIndex(i)->themeID() == gone) onService = model->colorThemes()->getThemeAtIndex(i);
    ASSERT_TRUE(onService);
    // This marks the theme and leaves it in the full list, where performSync finds it and collects
    // its id for a DELETE.
    model->colorThemes()->scheduleRemoveTheme(onService);
    addDeviceTheme(0.5f);
    engine->performSync();
    waitForSync();

    const auto lines = requestLines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(before + 3));
    EXPECT_EQ(lines[before], "DELETE /api/v2/themes/" + std::to_string(gone));
    EXPECT_EQ(lines[before + 1], "POST /api/v2/themes");
    EXPECT_EQ(lines[before + 2], page(0));
    auto ids = deviceThemeIDs();
    std::sort(ids.begin(), ids.end());
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], kept);
    // The service hands out rising ids, so a larger one than the deleted theme's must belong to
    // the theme just added.
    EXPECT_GT(ids[1], gone);
    // Counting pending deletes too shows that the removed theme has really left the device; one
    // that was merely hidden would make this 3.
    EXPECT_EQ(model->colorThemes()->numberOfThemesIncludingPendingDeletes(), 2);
}

TEST_F(EngineTest, AThrottledRequestSynchronisesOnlyWhenTheLastSyncIsOverTwoMinutesOld) {
    initiate();
    engine->performSyncAfterDuration();  // never synchronised: at once
    waitForSync();
    ASSERT_EQ(service.server().requests().size(), 1u);
    // The limit must lie between 119 and 121 seconds. Staying a second away from 120 on both sides
    // keeps the check off the exact boundary.
    EXPECT_TRUE(engine->hasDurationExpired(ns::RunLoop::main().now() - 121));
    EXPECT_FALSE(engine->hasDurationExpired(ns::RunLoop::main().now() - 119));
    // A missing date does not count as expired. performSyncAfterDuration tests for it separately
    // and then synchronises at once.
    EXPECT_FALSE(engine->hasDurationExpired(std::nullopt));

    // Sixty seconds after the first sync the request is dropped, so the log still holds one entry.
    ns::RunLoop::main().advance(60);
    engine->performSyncAfterDuration();
    waitForSync();
    EXPECT_EQ(service.server().requests().size(), 1u);
    // Now 60 + 70 = 130 seconds have passed since the first sync, which is over the limit.
    ns::RunLoop::main().advance(70);
    engine->performSyncAfterDuration();
    waitForSync();
    EXPECT_EQ(service.server().requests().size(), 2u);

    // Cleared (a request while signed out): the next throttled request goes at once.
    engine->clearLastSyncDate();
    EXPECT_FALSE(engine->lastSyncDate());
    engine->performSyncAfterDuration();
    waitForSync();
    EXPECT_EQ(service.server().requests().size(), 3u);
}

TEST_F(EngineTest, ANewRequestCancelsTheRunningSyncSilentlyAndComesBackUntilTheQueueIsEmpty) {
    service.addTheme("On the service", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}});
    // The service keeps the coming request unanswered until the gate opens, so the sync stays
    // under way for as long as the test needs.
    auto held = holdNextRequest();
    initiate();
    engine->performSync();
    // Without this wait the second request could come before the first had left the machine, and
    // the log below would not be certain.
    ASSERT_TRUE(held->arrived.wait());
    const auto replaced = model->colorThemes()->changeCount();
    // A second and third request while the first is under way: it is cancelled, and they come back.
    engine->performSync();
    // The delay runs out while the first operation is still held, so the engine calls itself
    // again, finds the queue busy and puts the request off once more. This is the third request.
    ns::RunLoop::main().advance(0.5);
    // Requests that meet a busy queue add no operation of their own; the one counted is the held
    // one.
    EXPECT_EQ(engine->operationQueue()->operationCount(), 1u);
    held->release.open();
    engine->operationQueue()->waitUntilAllOperationsAreFinished();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(model->colorThemes()->changeCount(), replaced);  // the cancelled list replaced nothing
    ns::RunLoop::main().advance(0.5);
    waitForSync();
    // A delayed request left over from the earlier calls would fire in these five seconds and add
    // a third list request to the log.
    ns::RunLoop::main().advance(5);
    waitForSync();

    // The first entry belongs to the cancelled sync and the second to its replacement. The three
    // calls after the first ended in a single new operation.
    EXPECT_EQ(requestLines(), (std::vector<std::string>{page(0), page(0)}));
    EXPECT_EQ(model->colorThemes()->numberOfThemes(), 1);
    // One step up means that the themes were replaced once, by the second sync.
    EXPECT_EQ(model->colorThemes()->changeCount(), replaced + 1);
    EXPECT_TRUE(presenter->errors.empty());
}

TEST_F(EngineTest, AThemeAddedWhileTheListWasOnItsWaySurvivesAndIsSentNext) {
    service.addTheme("On the service", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}});
    auto held = holdNextRequest();
    initiate();
    engine->performSync();
    ASSERT_TRUE(held->arrived.wait());
    // The addition raises the change count after the engine noted it for the running operation.
    // When the list arrives the counts differ, so the engine drops the list and starts over.
    addDeviceTheme(0.75f);  // with no request of its own
    held->release.open();
    waitForSync();
    // The new synchronisation starts at once, or half a second later when the ended operation was still
    // leaving the queue as its report arrived.
    ns::RunLoop::main().advance(0.5);
    waitForSync();

    // The first list is thrown away, the new theme is then sent, and the second list contains both
    // themes.
    EXPECT_EQ(requestLines(), (std::vector<std::string>{page(0), "POST /api/v2/themes", page(0)}));
    EXPECT_EQ(model->colorThemes()->numberOfThemes(), 2);
    EXPECT_EQ(service.themes().size(), 2u);
    // Id 0 marks a theme the service has not numbered yet, so none may be left after the second
    // sync.
    for (int id : deviceThemeIDs()) EXPECT_NE(id, 0);
}

TEST_F(EngineTest, ARefusedTokenGetsExactlyOneSilentRefreshAndOneRetry) {
    struct Case {
        const char* name;
        std::optional<std::string> tokenAfterRefresh;
        bool refreshSucceeds;
        // Counts what reaches the theme service: the refused request, plus one retry when the
        // refresh succeeds. The scripted refresh itself does not go there.
        std::size_t requests;
        bool replaced;
    } cases[] = {
        {"refused again", std::string("still-wrong"), true, 2, false},
        {"the refresh mends it", std::string("theme-token"), true, 2, true},
        {"the refresh fails", std::nullopt, false, 1, false},
    };
    // With one theme on the service, a list that was applied shows as one theme on the device, and
    // a list that never came as none.
    service.addTheme("One", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments are the token held at first, the token held after the refresh, and whether
        // the refresh reports success.
        auto scripted = ScriptedAccountToken::refreshing("expired", c.tokenAfterRefresh, c.refreshSucceeds);
        auto fresh = freshEngine(scripted);
        const auto before = service.server().requests().size();
        fresh->performSync();
        // The refresh can answer while the refused request still counts as queued; the engine then
        // tries again after its retry delay, so each round also lets that delay pass.
        for (int i = 0; i < 3; ++i) {
            // The worker has to finish first, because its report reaches the engine through the
            // main loop, which runs next.
            fresh->operationQueue()->waitUntilAllOperationsAreFinished();
            ns::RunLoop::main().runUntilIdle();
            ns::RunLoop::main().advance(TintraThemeSyncEngine::kRetryDelaySeconds);
        }
        EXPECT_EQ(scripted->refreshes, 1);
        EXPECT_FALSE(scripted->lastShowUI);
        EXPECT_EQ(service.server().requests().size() - before, c.requests);
        // The last case expects no theme although the one before it ends with one, so freshEngine
        // has to start each round with an empty device.
        EXPECT_EQ(model->colorThemes()->numberOfThemes(), c.replaced ? 1 : 0);
        // The count is back at 0 after success, a second refusal or a failed refresh, so a later
        // refusal gets its own refresh.
        EXPECT_EQ(fresh->retryRequestCount(), 0);
    }
    EXPECT_TRUE(presenter->errors.empty());
}

TEST_F(EngineTest, ASignedInAccountWithoutAnAccessTokenGetsOneSilentRefreshAndThenSynchronises) {
    struct Case {
        const char* name;
        std::optional<std::string> tokenAfterRefresh;
        bool refreshSucceeds;
        std::size_t requests;
    } cases[] = {
        {"the refresh brings a token", std::string("theme-token"), true, 1},
        {"the refresh fails", std::nullopt, false, 0},
        {"the refresh succeeds but leaves no token", std::nullopt, true, 0},
    };
    service.addTheme("One", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Restored with its device token only: no access token yet.
        auto scripted = ScriptedAccountToken::refreshing(std::nullopt, c.tokenAfterRefresh, c.refreshSucceeds);
        auto fresh = freshEngine(scripted);
        const auto before = service.server().requests().size();
        fresh->performSync();
        // The refresh comes before any operation exists, so the loop runs first to let it answer.
        // Then the queue can be drained, and the loop runs again to deliver the report.
        ns::RunLoop::main().runUntilIdle();
        fresh->operationQueue()->waitUntilAllOperationsAreFinished();
        ns::RunLoop::main().runUntilIdle();
        // In the case without a token after the refresh, the second attempt finds the retry count
        // at 1 and sets it back to 0. Without that count it would refresh again and again.
        EXPECT_EQ(scripted->refreshes, 1);
        EXPECT_FALSE(scripted->lastShowUI);
        EXPECT_EQ(service.server().requests().size() - before, c.requests);
        // The request count doubles as the expected theme count: one list request brings the
        // service's one theme, and no request brings nothing.
        EXPECT_EQ(model->colorThemes()->numberOfThemes(), static_cast<int>(c.requests));
        EXPECT_EQ(fresh->retryRequestCount(), 0);
        // A later request asks again: one failed refresh does not stop the account's next chance.
        if (c.requests == 0) {
            fresh->performSync();
            ns::RunLoop::main().runUntilIdle();
            EXPECT_EQ(scripted->refreshes, 2);
        }
    }
    EXPECT_TRUE(presenter->errors.empty());
}

TEST_F(EngineTest, AnUnreadableThemeListIsPresentedAndChangesNoTheme) {
    // This theme would be lost if the unreadable list were applied.
    addDeviceTheme(0.1f);
    const auto before = model->colorThemes()->changeCount();
    // The text in editedAt cannot be read as a date, and that fails the whole list.
    ns::Dictionary bad{{"name", ns::Value("Bad date")}, {"editedAt", ns::Value("yesterday")}, {"swatches", ns::Value(ns::Array{})}};
    service.addRawTheme(bad);
    service.setLocationForm(test_services::ColorThemeService::LocationForm::Relative);
    initiate();
    engine->performSync();
    waitForSync();
    // The engine presents it because the error comes from the sync operation's own domain and its
    // code is not 2.
    ASSERT_EQ(presenter->errors.size(), 1u);
    EXPECT_EQ(presenter->errors[0]->domain(), TintraSyncThemesOperation::kErrorDomain);
    EXPECT_EQ(presenter->errors[0]->code(), 1);
    EXPECT_EQ(presenter->errors[0]->localizedDescription(), "Theme creation date could not be parsed");
    EXPECT_EQ(model->colorThemes()->changeCount(), before);
    // A failed sync sets no date, so the next throttled request is not held back.
    EXPECT_FALSE(engine->lastSyncDate());
}

TEST_F(EngineTest, AServiceThatFailsOrCannotBeReachedChangesNoThemeAndShowsNothing) {
    addDeviceTheme(0.1f);
    struct Case {
        const char* name;
        std::string url;
        std::optional<int> status;
    } cases[] = {
        {"500", service.baseURL(), 500},
        {"403", service.baseURL(), 403},
        {"refused connection", "http://127.0.0.1:" + std::to_string(test_http::LoopbackServer::unusedPort()) + "/api/v2/", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeInfo(c.url, kAppKey);
        // The fixed answer takes the place of the service's normal one. The last case needs none,
        // since nothing listens on its port.
        if (c.status) service.server().route(test_services::ColorThemeService::kThemesPath, test_http::Answer::text(*c.status, "{}"));
        // An engine reads its address once, when it is initiated, so each address needs a new
        // engine.
        auto fresh = std::make_shared<TintraThemeSyncEngine>();
        TintraSyncEngine::setInstance(fresh);
        fresh->initiateForEnvironmentWithToken(1, token);
        const auto before = model->colorThemes()->changeCount();
        fresh->performSync();
        fresh->operationQueue()->waitUntilAllOperationsAreFinished();
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(model->colorThemes()->changeCount(), before);
        EXPECT_EQ(model->colorThemes()->numberOfThemes(), 1);
        // The theme still has id 0, which is what makes the next sync send it again.
        EXPECT_EQ(model->colorThemes()->getThemeAtIndex(0)->themeID(), 0);
        EXPECT_FALSE(fresh->lastSyncDate());
    }
    // These failures carry neither the operation's error domain nor a refused token, so the engine
    // ends the sync quietly.
    EXPECT_TRUE(presenter->errors.empty());
}

TEST_F(EngineTest, InTheBackgroundARequestWaitsForTheReturn) {
    initiate();
    engine->suspendApplication();
    // Suspending twice must count as once, since a single resume below has to set the queue going.
    engine->suspendApplication();
    EXPECT_TRUE(engine->isAppSuspended());
    engine->performSync();
    // Nothing runs a suspended queue's work: the request has not left.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(engine->operationQueue()->operationCount(), 1u);
    EXPECT_TRUE(service.server().requests().empty());
    // A second request replaces the waiting one.
    engine->performSync();
    engine->operationQueue()->waitUntilAllOperationsAreFinished();  // the cancelled one leaves
    ns::RunLoop::main().advance(0.5);
    // Once the cancelled operation had left, the delayed request found an empty queue and put in a
    // new operation, which now waits in its turn.
    EXPECT_EQ(engine->operationQueue()->operationCount(), 1u);
    EXPECT_TRUE(service.server().requests().empty());

    engine->resumeApplication();
    EXPECT_FALSE(engine->isAppSuspended());
    waitForSync();
    // One list request shows that the cancelled operation sent nothing and that its replacement
    // ran after the resume.
    EXPECT_EQ(requestLines(), std::vector<std::string>{page(0)});
    EXPECT_TRUE(engine->lastSyncDate());
}

TEST_F(EngineTest, TheAddBodyNeedsFiveColours) {
    ColorThemePtr theme = addDeviceTheme(0.3f);
    const auto entry = TintraThemeSyncEngine::createThemeData(*theme);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->guid, theme->guid());
    // One missing colour makes the whole body fail, where leaving it out would send a theme of
    // four swatches.
    theme->setThemeColor(2, nullptr);
    EXPECT_FALSE(TintraThemeSyncEngine::createThemeData(*theme));
}

}  // namespace
}  // namespace theme_sync_testing
