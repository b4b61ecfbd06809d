// Exchanges that get an answer, against the loopback server.
#include <gtest/gtest.h>

#include "assetkit/core/network/detail/http/iosx_http_request_impl.h"
#include "assetkit/core/network/tests/http_test_support.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/paths.h"
#include "testing/http_server/loopback_http_server.h"

namespace {

using assetra::network::BodyData;
using assetra::network::HttpRequest;
using assetra::network::HttpResult;
using assetra::network::kHttpResultCannotReachHost;
using http_test::RecordingObserver;
using http_test::MakeRequest;
using http_test::SendOnWorker;
using test_http::Answer;
using test_http::LoopbackServer;

// Gives the whole file as text, so the NUL bytes in it survive. A file that cannot be read gives
// "<missing>", which keeps a failed read apart from an empty file, whose text is "".
std::string FileText(const std::string& path) {
    auto data = ns::readFile(path);
    return data ? std::string(data->begin(), data->end()) : "<missing>";
}

// The server answers with the body it was sent, so each case checks the bytes twice: as the server
// recorded them and as they came back in the response.
TEST(HttpExchange, EveryRequestStatesItsBodysLength) {
    LoopbackServer server;
    server.setHandler([](const test_http::RecordedRequest& seen) { return Answer::text(200, seen.body); });
    // An array without a terminating NUL, so sizeof is exactly the 5 bytes to send. Being static,
    // it can be used in a lambda that captures nothing, and it outlives each request that holds
    // its address.
    static const char kBytes[] = {'b', 'y', 't', 'e', 's'};
    std::string bodyFile = ns::paths::temporaryDirectory() + "/body.bin";
    // Seven bytes with a NUL as the sixth. Code that took the file for a C string would send 5
    // bytes and state a length of 5, and both checks would fail. The expected text is built with
    // an explicit 7 for the same reason.
    ASSERT_TRUE(ns::writeFileAtomically(bodyFile, ns::Data{'f', 'i', 'l', 'e', '!', '\0', 'x'}));

    struct Case {
        const char* name;
        const char* method;
        std::function<void(HttpRequest&)> setBody;
        std::string sent;
    };
    // One case for each kind of body a request can carry, and one without a body. The stream is
    // given with its length, 8, which has to match "streamed" exactly, because a stream cannot be
    // asked for its size.
    const Case cases[] = {
        {"none", "GET", [](HttpRequest&) {}, ""},
        {"bytes", "PUT", [](HttpRequest& r) { r.SetRequestBodyData(kBytes, sizeof kBytes); }, "bytes"},
        {"string", "PUT", [](HttpRequest& r) { r.SetRequestBodyString("{\"name\":\"a\"}"); }, "{\"name\":\"a\"}"},
        {"file", "PUT", [&](HttpRequest& r) { r.SetRequestBodyFile(bodyFile); }, std::string("file!\0x", 7)},
        {"stream", "POST",
         [](HttpRequest& r) { r.SetRequestBodyStream(std::make_shared<http_test::MemoryInputStream>("streamed"), 8); },
         "streamed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto observer = std::make_shared<RecordingObserver>();
        auto request = MakeRequest(server.url("/echo"), observer);
        request->SetMethod(c.method);
        // Set in lower case on purpose: header names compare without case, so this is the same
        // field as the Content-Length the server is asked for below.
        request->SetHeaderField("content-length", "99");  // replaced by the body's own
        c.setBody(*request);
        ASSERT_EQ(SendOnWorker(request), 200);
        // Each pass sends one request, so the last one recorded belongs to this case.
        auto seen = server.requests().back();
        EXPECT_EQ(seen.method, c.method);
        // The case without a body expects "0": a GET states its empty length too, and the 99 set
        // above must not get through.
        EXPECT_EQ(seen.header("Content-Length"), std::to_string(c.sent.size()));
        EXPECT_EQ(seen.body, c.sent);
        EXPECT_EQ(request->GetResponse()->GetBodyString(), c.sent);
        auto sent = observer->EventsStartingWith("sent");
        // An empty body brings no upload progress at all. Otherwise just the last notification is
        // checked, such as "sent 8/8" for the stream, because the number of steps before it
        // depends on how the transport splits the body.
        if (c.sent.empty()) {
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_FALSE(sent.empty());
            std::string whole = std::to_string(c.sent.size());
            EXPECT_EQ(sent.back(), "sent " + whole + "/" + whole);
        }
    }
}

// Sends the same few answers to each kind of destination. The status makes no difference to where
// a body goes: a 404 has its text written to the file or the stream just as a 200 does.
TEST(HttpExchange, TheAnswersBodyGoesToMemoryAFileOrTheCallersStream) {
    LoopbackServer server;
    Answer missing = Answer::text(404, "no such asset", {{"Content-Type", "text/plain"}});
    // The two pieces join to the same 13 bytes, 8 and 5. They are written separately, so a
    // destination has to append what arrives later to what it already holds.
    missing.bodyPieces = {"no such ", "asset"};
    server.route("/missing", missing);
    server.route("/found", Answer::text(200, "the content"));
    server.route("/empty", Answer::text(200, ""));
    std::string file = ns::paths::temporaryDirectory() + "/answer.bin";
    // 100 bytes stand in the file beforehand. Were the 13 bytes of the first answer written over
    // them without emptying the file, 87 old ones would remain behind and FileText would show
    // them.
    ASSERT_TRUE(ns::writeFileAtomically(file, ns::Data(100, 'o')));  // an older, longer answer

    // Left unscoped so that a destination converts to int for std::to_string in the trace below.
    enum Destination { kMemory, kFile, kStream };
    struct Case {
        const char* path;
        Destination destination;
        HttpResult result;
        std::string body;
    };
    const Case cases[] = {
        {"/missing", kMemory, 404, "no such asset"}, {"/missing", kFile, 404, "no such asset"},
        {"/found", kFile, 200, "the content"},       {"/found", kStream, 200, "the content"},
        {"/missing", kStream, 404, "no such asset"}, {"/empty", kMemory, 200, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " to " + std::to_string(c.destination));
        auto request = MakeRequest(server.url(c.path));
        // Made anew for each case, so that the open and close counts start from zero. It is
        // attached just when the case asks for a stream.
        auto stream = std::make_shared<http_test::MemoryOutputStream>();
        if (c.destination == kFile) request->SetResponseBodyFile(file);
        if (c.destination == kStream) request->SetResponseBodyStream(stream);
        ASSERT_EQ(SendOnWorker(request), c.result);
        auto response = request->GetResponse();
        ASSERT_TRUE(response);
        EXPECT_EQ(response->GetHttpResult(), c.result);
        // With no redirect on the way, the response's address is the one that was asked for.
        EXPECT_EQ(response->GetUrl(), server.url(c.path));
        unsigned long size = 0;
        switch (c.destination) {
            case kMemory:
                EXPECT_EQ(response->GetBodyString(), c.body);
                if (c.body.empty()) {
                    // An empty body gives a null pointer and not a pointer to zero bytes, so
                    // callers have to test the pointer before using the size.
                    EXPECT_EQ(response->GetBodyData(size), nullptr);
                } else {
                    ASSERT_NE(response->GetBodyData(size), nullptr);
                    EXPECT_EQ(size, c.body.size());
                    EXPECT_EQ(*response->GetBodyNSData(), BodyData(c.body.begin(), c.body.end()));
                }
                break;
            case kFile:
                EXPECT_EQ(FileText(file), c.body);
                // A body that went to the file is not held in memory as well, so the response has
                // no text to give. The same goes for the stream below.
                EXPECT_EQ(response->GetBodyString(), "");
                break;
            case kStream:
                EXPECT_EQ(stream->mBytes, c.body);
                // One answer means one Open before its body. A second would mean that a piece had
                // found the stream closed, and a stream that empties itself in Open would then
                // have lost the earlier pieces.
                EXPECT_EQ(stream->mOpens, 1);
                EXPECT_EQ(stream->mCloses, 1);
                EXPECT_EQ(response->GetBodyString(), "");
                break;
        }
    }
    // A file is made where there was none.
    std::string fresh = ns::paths::temporaryDirectory() + "/fresh.bin";
    auto request = MakeRequest(server.url("/found"));
    request->SetResponseBodyFile(fresh);
    EXPECT_EQ(SendOnWorker(request), 200);
    EXPECT_EQ(FileText(fresh), "the content");
}

// Runs the same 7-byte body twice, once with its length announced and once without, to show which
// totals the observer is given in each case.
TEST(HttpExchange, TheObserverHearsTheExchangeInOrderWithItsTotals) {
    LoopbackServer server;
    Answer announced = Answer::text(200, "");
    announced.bodyPieces = {"abc", "defg"};
    // The pause gives the two pieces a chance to arrive separately, so that there can be more than
    // one progress notification. The checks don't depend on their number.
    announced.delayBetweenPieces = 0.02;
    server.route("/announced", announced);
    // Copied after the pieces and the delay are set, so the two answers differ just in the length
    // header and in how the body ends.
    Answer unannounced = announced;
    unannounced.addContentLength = false;
    unannounced.cutAfterPieces = 2;  // the end of the connection is the end of the body
    server.route("/unannounced", unannounced);

    for (const char* path : {"/announced", "/unannounced"}) {
        SCOPED_TRACE(path);
        bool known = std::string(path) == "/announced";
        auto observer = std::make_shared<RecordingObserver>();
        auto request = MakeRequest(server.url(path), observer);
        ASSERT_EQ(SendOnWorker(request), 200);
        EXPECT_EQ(request->GetResponse()->GetBodyString(), "abcdefg");
        EXPECT_EQ(observer->Milestones(), (std::vector<std::string>{"begin", "response 200", "end"}));
        auto events = observer->Events();
        // Progress comes between the answer and the end, growing to the whole body.
        auto received = observer->EventsStartingWith("received");
        ASSERT_FALSE(received.empty());
        // The total is 0 when no length was announced: the last progress reads "received 7/7" for
        // the first path and "received 7/0" for the second. A caller must not divide by it
        // unchecked.
        EXPECT_EQ(received.back(), std::string("received 7/") + (known ? "7" : "0"));
        // Together with the line below this fixes the order: the answer comes directly after
        // "begin", and the last progress directly before "end".
        EXPECT_EQ(events[1], "response 200");
        EXPECT_EQ(events[events.size() - 2], received.back());
        EXPECT_TRUE(observer->EventsStartingWith("sent").empty());
    }
}

// Records the notification before throwing, so the events stay complete and the exception is the
// one thing that differs from the plain observer.
class ThrowingWhileReceiving : public RecordingObserver {
public:
    void OnDataReceived(const std::shared_ptr<HttpRequest>& request, const ProgressInfo& progress, double t) override {
        RecordingObserver::OnDataReceived(request, progress, t);
        throw std::runtime_error("observer trouble");
    }
};

// The exception leaves the callback while the body is still arriving. The sending must still
// return 200 with all three pieces joined, and the observer must still hear the end.
TEST(HttpExchange, AnObserverThatThrowsDoesNotStopTheTransfer) {
    LoopbackServer server;
    Answer pieces = Answer::text(200, "");
    pieces.bodyPieces = {"one ", "two ", "three"};
    pieces.delayBetweenPieces = 0.02;
    server.route("/pieces", pieces);
    auto observer = std::make_shared<ThrowingWhileReceiving>();
    auto request = MakeRequest(server.url("/pieces"), observer);
    EXPECT_EQ(SendOnWorker(request), 200);
    EXPECT_EQ(request->GetResponse()->GetBodyString(), "one two three");
    EXPECT_EQ(observer->Milestones().back(), "end");
}

// One request object is sent three times, as a caller does after renewing an expired token. Each
// sending has to start with a clean response and leave earlier ones alone.
TEST(HttpExchange, ARequestSentAgainRecordsTheNewAnswer) {
    LoopbackServer server;
    // The answers are given in turn, the 401 to the first request and the 200 to the second.
    server.routeSequence("/asset", {Answer::text(401, "expired"), Answer::text(200, "content")});
    auto observer = std::make_shared<RecordingObserver>();
    auto request = MakeRequest(server.url("/asset"), observer);
    request->SetHeaderField("Authorization", "Bearer old-token");
    ASSERT_EQ(SendOnWorker(request), 401);
    auto first = request->GetResponse();
    EXPECT_EQ(first->GetBodyString(), "expired");

    // The other spelling replaces the value set above and adds no second field, so the server sees
    // just the new token.
    request->SetHeaderField("authorization", "Bearer new-token");
    ASSERT_EQ(SendOnWorker(request), 200);
    auto second = request->GetResponse();
    // The second answer gets a response object of its own. A caller still holding the first one
    // goes on reading 401 from it.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetBodyString(), "content");
    EXPECT_EQ(first->GetHttpResult(), 401);
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].header("Authorization"), "Bearer new-token");
    EXPECT_EQ(observer->Milestones(),
              (std::vector<std::string>{"begin", "response 401", "end", "begin", "response 200", "end"}));

    // A third sending that gets no answer shows none, not the last one's.
    request->SetUrl("http://127.0.0.1:" + std::to_string(LoopbackServer::unusedPort()) + "/asset");
    // Nothing listens on the port, so the connection is refused and the result is 1004. The
    // response of the second sending has to be gone by then, or a caller would take the old 200
    // for the new outcome.
    EXPECT_EQ(SendOnWorker(request), kHttpResultCannotReachHost);
    EXPECT_FALSE(request->GetResponse());
}

TEST(HttpExchange, RedirectsAreFollowedAndCredentialsStayWithTheirOrigin) {
    LoopbackServer server;
    // Both servers run at once and so listen on different ports. That is enough to make them
    // separate origins, even on the same host.
    LoopbackServer other;
    server.route("/moved", Answer::redirect(302, "/landing"));
    server.route("/landing", Answer::text(200, "home"));
    server.route("/away", Answer::redirect(302, other.url("/landing")));
    other.route("/landing", Answer::text(200, "elsewhere"));

    struct Case {
        const char* path;
        std::string finalUrl;
        const char* body;
        bool credentialsArrive;
    };
    const Case cases[] = {
        {"/moved", server.url("/landing"), "home", true},
        {"/away", other.url("/landing"), "elsewhere", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto request = MakeRequest(server.url(c.path));
        request->SetHeaderField("Authorization", "Bearer secret-token");
        // A key in a header of the application's own has to be held back like Authorization, while
        // the User-Agent set below has to arrive at both origins.
        request->SetHeaderField("X-Api-Key", "secret-key");
        request->SetHeaderField("User-Agent", "TavexAssetraFilePicker/2.0.86 (ios; U)");
        ASSERT_EQ(SendOnWorker(request), 200);
        EXPECT_EQ(request->GetResponse()->GetUrl(), c.finalUrl);
        EXPECT_EQ(request->GetResponse()->GetBodyString(), c.body);
        // Picks the server where the redirect ends. For /moved that server has recorded two
        // requests, /moved and then /landing, so the last one is the one to look at.
        auto landed = (c.credentialsArrive ? server : other).requests().back();
        EXPECT_EQ(landed.path(), "/landing");
        EXPECT_EQ(landed.header("Authorization").has_value(), c.credentialsArrive);
        EXPECT_EQ(landed.header("X-Api-Key").has_value(), c.credentialsArrive);
        EXPECT_EQ(landed.header("User-Agent"), "TavexAssetraFilePicker/2.0.86 (ios; U)");
    }
}

}  // namespace
