/*
 * Checks a Connection and the resource provider it hands out: the settings it keeps, the tasks it
 * takes, when it reports activity and what is left after Terminate. Scripted tasks stand in for
 * real requests, and the tests pump the main run loop until those are finalised. Activity is
 * reported when the connection turns busy or idle, not once per task. Terminate is the turning
 * point: from then on the connection gives out null objects and an empty user agent and refuses
 * tasks, even if someone still holds its provider.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "assetkit/core/network/http_request_options.h"
#include "assetkit/core/nimbo/connection_impl.h"
#include "assetkit/core/nimbo/exception_impl.h"
#include "assetkit/core/nimbo/tests/scripted_network_task.h"
#include "assetkit/core/nimbo/tests/scripted_token_provider.h"
#include "platform/foundation/run_loop.h"

namespace {

using namespace assetra::nimbo;
using nimbo_test::ScriptedNetworkTask;
using nimbo_test::ScriptedTokenProvider;

// A host-side task that is not one of the client's network tasks.
class ForeignTask : public Task {
public:
    Result GetResult() const override { return 0; }
    int GetHTTPStatus() const override { return 0; }
    std::shared_ptr<const assetra::network::HeaderMap> GetResponseHeaders() const override { return nullptr; }
    Priority GetPriority() const override { return kPriorityNormal; }
    void ChangePriority(Priority) override {}
    void Cancel() override {}
    bool IsCancelled() const override { return false; }
    Timestamps GetTimestamps() const override { return {}; }
};

// The interface alone, with only what it leaves pure filled in.
class BareProvider : public ResourceProvider {
public:
    std::string GetAccessToken() const override { return "t"; }
    bool CreateAccessToken() override { return false; }
    std::string GetBaseUrl() const override { return "http://127.0.0.1:1"; }
    std::string GetApiKey() const override { return "k"; }
};

class ConnectionTest : public testing::Test {
protected:
    void SetUp() override { loop.resetForTesting(); }
    // The provider test makes no connection and another test terminates its own, so this checks
    // for null and relies on Terminate being repeatable.
    void TearDown() override {
        if (connection) connection->Terminate();
        loop.resetForTesting();
    }

    std::shared_ptr<Connection> Make() {
        tokens = std::make_shared<ScriptedTokenProvider>("token-1");
        connection = Connection::Create(tokens, "http://127.0.0.1:9", "key-1", "a=b", nullptr, nullptr);
        return connection;
    }

    // The one main run loop, shared with other tests, which is why it is reset both before and
    // after a test.
    ns::RunLoop& loop = ns::RunLoop::main();
    std::shared_ptr<ScriptedTokenProvider> tokens;
    std::shared_ptr<Connection> connection;
};

// Values out of range are stored as the nearest bound, not refused. NaN is the odd case:
// comparisons with it are false, so a clamp that merely asked whether the value is below 0.1 would
// let it through, yet 0.1 is expected.
TEST_F(ConnectionTest, TheNetworkTimeoutStartsAt600AndIsClampedToTheAllowedRange) {
    Make();
    EXPECT_EQ(connection->GetNetworkTimeout(), 600.0);
    const struct {
        double given, stored;
    } cases[] = {{0, 0.1},          {-5, 0.1},          {0.05, 0.1},      {0.1, 0.1},
                 {1000000, 604800}, {604800, 604800},   {30, 30},         {std::numeric_limits<double>::quiet_NaN(), 0.1},
                 {std::numeric_limits<double>::infinity(), 604800}};
    for (const auto& c : cases) {
        connection->ChangeNetworkTimeout(c.given);
        EXPECT_EQ(connection->GetNetworkTimeout(), c.stored) << c.given;
    }
}

TEST_F(ConnectionTest, ItKeepsItsStringsAndTheProviderItsUserAgentUntilTerminated) {
    Make();
    EXPECT_EQ(connection->GetUrl(), "http://127.0.0.1:9");
    EXPECT_EQ(connection->GetApiKey(), "key-1");
    EXPECT_EQ(connection->GetUserAgentString(), "TavexAssetraNimbo-Async/3.0.6 (ios; U)");
    std::shared_ptr<ResourceProvider> provider = connection->GetResourceProvider();
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->GetBaseUrl(), "http://127.0.0.1:9");
    EXPECT_EQ(provider->GetApiKey(), "key-1");
    EXPECT_EQ(provider->GetCommonArguments(), "a=b");
    EXPECT_EQ(provider->GetAccessToken(), "token-1");
    EXPECT_EQ(tokens->Reads(), 1);  // read once, when the connection was made

    // The provider was fetched before this change and still has to show the new string, so a copy
    // of the agent made once at creation would not do.
    connection->ChangeUserAgentString("Dorvo/1.0");
    EXPECT_EQ(connection->GetUserAgentString(), "Dorvo/1.0");
    EXPECT_EQ(provider->GetUserAgentString(), "Dorvo/1.0");

    // Requests from the connection's provider carry cache policy 1, while the bare interface in
    // the last test leaves it at 0.
    std::shared_ptr<assetra::network::HttpRequest> request = provider->CreateRequest();
    EXPECT_EQ(request->GetOptions()->GetCachePolicy(), 1u);
    EXPECT_FALSE(request->GetOptions()->GetUsePipelining());

    connection->Terminate();
    EXPECT_FALSE(connection->IsLive());
    EXPECT_EQ(connection->GetUserAgentString(), "");
    // After termination the setter is ignored without an exception, and scheduling answers false.
    connection->ChangeUserAgentString("ignored");
    EXPECT_FALSE(connection->GetQueue());
    EXPECT_FALSE(connection->GetResourceProvider());
    EXPECT_FALSE(connection->ScheduleTask(ScriptedNetworkTask::Make(nullptr)));
    EXPECT_FALSE(connection->GetIsActive());
    // The provider someone still holds fails token waits at once.
    bool refreshed = true;
    // The join blocks the main thread, so the call has to return without help from the main run
    // loop. The flag starts as true, so false can come only from the call.
    std::thread([&] { refreshed = provider->CreateAccessToken(); }).join();
    EXPECT_FALSE(refreshed);
}

TEST_F(ConnectionTest, OnlyTheClientsOwnNetworkTasksAreScheduled) {
    Make();
    EXPECT_FALSE(connection->ScheduleTask(nullptr));
    // This task implements the whole interface, so it is refused for its class alone, and a
    // refused task must not make the connection active.
    EXPECT_FALSE(connection->ScheduleTask(std::make_shared<ForeignTask>()));
    EXPECT_FALSE(connection->GetIsActive());
}

TEST_F(ConnectionTest, TwoTasksMakeOneActiveAndOneIdleReport) {
    Make();
    std::vector<bool> reports;
    std::vector<std::shared_ptr<Connection>> reporters;
    connection->ChangeActivityNotifier([&](const std::shared_ptr<Connection>& from, bool active) {
        reports.push_back(active);
        reporters.push_back(from);
    });
    ASSERT_TRUE(connection->GetActivityChangeNotifier());
    auto first = ScriptedNetworkTask::Make(nullptr);
    auto second = ScriptedNetworkTask::Make(nullptr);
    ASSERT_TRUE(first->ScheduleTask(connection));
    ASSERT_TRUE(second->ScheduleTask(connection));
    // The loop has not run yet, so the busy report comes during scheduling itself, and the second
    // task adds none.
    EXPECT_EQ(reports, std::vector<bool>{true});
    EXPECT_TRUE(connection->GetIsActive());

    // Nothing pumps the loop after this, so the idle report has to be in by the time both tasks
    // are finalised.
    loop.runUntil([&] { return first->Finalisations() == 1 && second->Finalisations() == 1; });
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
    EXPECT_EQ(reporters, (std::vector<std::shared_ptr<Connection>>{connection, connection}));
    EXPECT_FALSE(connection->GetIsActive());
    EXPECT_EQ(first->GetResult(), kResultSuccess);
}

// The notifier throws on the busy and on the idle report. Scheduling still succeeds, the task is
// still finalised, and two calls show that throwing once does not remove the notifier.
TEST_F(ConnectionTest, ANotifierThatThrowsStaysOnItsSide) {
    Make();
    int calls = 0;
    connection->ChangeActivityNotifier([&](const std::shared_ptr<Connection>&, bool) {
        ++calls;
        throw std::runtime_error("host");
    });
    auto task = ScriptedNetworkTask::Make(nullptr);
    EXPECT_TRUE(task->ScheduleTask(connection));
    loop.runUntil([&] { return task->Finalisations() == 1; });
    EXPECT_EQ(calls, 2);
}

// Either missing dependency is enough for the constructor to throw, so a provider cannot exist
// without both.
TEST_F(ConnectionTest, AProviderNeedsADispatcherAndATokenSource) {
    auto source = std::make_shared<ScriptedTokenProvider>("t");
    auto dispatcher = assetra::thread::Dispatcher::Create();
    const struct {
        std::shared_ptr<assetra::thread::Dispatcher> dispatcher;
        std::shared_ptr<AccessTokenProvider> source;
    } cases[] = {{nullptr, source}, {dispatcher, nullptr}, {nullptr, nullptr}};
    for (const auto& c : cases) {
        try {
            ResourceProviderImpl provider(c.dispatcher, c.source, "u", "k", "", nullptr, nullptr);
            ADD_FAILURE() << "made";
        } catch (const ExceptionImpl& e) {
            EXPECT_STREQ(e.what(), "Require failure");
        }
    }
    // Create takes no dispatcher, so the token source is the one of the two a caller can leave out
    // here.
    EXPECT_THROW(Connection::Create(nullptr, "u", "k", nullptr, nullptr, nullptr), ExceptionImpl);

    // Shows what a host gets from the interface when it overrides just the pure methods: a user
    // agent that says Sync instead of Async, no common arguments, null thread notifiers and a
    // working CreateRequest.
    BareProvider bare;
    EXPECT_EQ(bare.GetUserAgentString(), "TavexAssetraNimbo-Sync/3.0.6 (ios; U)");
    EXPECT_EQ(bare.GetCommonArguments(), "");
    EXPECT_EQ(bare.GetThreadBeginNotifier(), nullptr);
    EXPECT_EQ(bare.GetThreadEndNotifier(), nullptr);
    ASSERT_TRUE(bare.CreateRequest());
    EXPECT_EQ(bare.CreateRequest()->GetOptions()->GetCachePolicy(), 0u);
}

}  // namespace
