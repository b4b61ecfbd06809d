/*
 * Exercises the request, response, options and header map objects by themselves, with no server
 * and no exchange. Header fields are compared with a simple reference that searches a list, over
 * random names. The other tests call setters and read the values back, to pin down which objects
 * are shared, which are copied and which setting clears another. The last one calls the
 * notification methods directly, in the order an exchange would, and reads what the observer
 * recorded.
 */
#include <gtest/gtest.h>

#include <random>

#include "assetkit/core/network/detail/http/http_request_options_impl.h"
#include "assetkit/core/network/detail/http/iosx_http_request_impl.h"
#include "assetkit/core/network/detail/http/iosx_http_response_impl.h"
#include "assetkit/core/network/tests/http_test_support.h"

namespace {

using assetra::network::BodyData;
using assetra::network::CreateDefaultOptions;
using assetra::network::HeaderMap;
using assetra::network::HttpRequest;
using assetra::network::HttpResult;
using assetra::network::IosxHttpRequestImpl;
using assetra::network::IosxHttpResponseImpl;

// Maps A to Z and leaves other bytes alone, which is what the C library's mapping does in the "C"
// locale. It is written out here so that the reference does not lean on the code under test.
std::string AsciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// A map of names to values that keeps each name's first spelling, found by a straight search.
struct ReferenceFields {
    std::vector<std::pair<std::string, std::string>> fields;
    // Null when the name is absent. The pointer goes into the vector, so it is good just until the
    // next field is added.
    std::pair<std::string, std::string>* Find(const std::string& name) {
        for (auto& field : fields) {
            if (AsciiLower(field.first) == AsciiLower(name)) return &field;
        }
        return nullptr;
    }
};

TEST(HttpHeaderMap, AgreesWithAStraightCaseInsensitiveSearchOnRandomNames) {
    // The fixed seed gives the same names in each run, so a failure can be repeated.
    std::mt19937 random(7);
    // Few letters, so that names meet in every spelling; the empty name and prefixes come up too.
    const std::string alphabet = "aAbB-Z\xC3\xA9";
    auto randomName = [&] {
        std::string name;
        // Names of 0 to 4 bytes, drawn byte by byte. The last two bytes of the alphabet form one
        // UTF-8 letter, so its halves also turn up alone and have to be treated as plain bytes.
        for (int n = random() % 5; n > 0; --n) name += alphabet[random() % alphabet.size()];
        return name;
    };
    for (int round = 0; round < 20; ++round) {
        // A new request for each round, since fields set on one stay there and would no longer
        // match an empty reference.
        auto request = HttpRequest::Create();
        ReferenceFields reference;
        for (int step = 0; step < 60; ++step) {
            std::string name = randomName();
            std::string value = std::to_string(random() % 1000);
            request->SetHeaderField(name, value);
            // A name already present changes its value and keeps its spelling: after "aB" and then
            // "Ab", the one field is still called "aB" and holds the second value.
            if (auto* field = reference.Find(name)) {
                field->second = value;
            } else {
                reference.fields.emplace_back(name, value);
            }
            std::string probe = randomName();
            auto* expected = reference.Find(probe);
            // A missing name reads as "". The values are numbers in text and so not empty, which
            // keeps the two apart.
            ASSERT_EQ(request->GetHeaderField(probe), expected ? expected->second : "") << probe;
        }
        auto fields = request->GetHeaderFields();
        // With equal sizes, finding each of the map's fields in the reference is enough to show
        // that the two hold the same fields.
        ASSERT_EQ(fields->size(), reference.fields.size());
        for (const auto& [name, value] : *fields) {
            auto* expected = reference.Find(name);
            ASSERT_TRUE(expected);
            EXPECT_EQ(name, expected->first);  // the first spelling
            EXPECT_EQ(value, expected->second);
        }
        // The map's order is the lower-cased names' byte order.
        std::vector<std::string> order;
        for (const auto& [name, value] : *fields) order.push_back(AsciiLower(name));
        // Strings compare as unsigned bytes, so the bytes above 0x7F come after the letters. A
        // comparison by signed char would put them first and fail here.
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    }
}

TEST(HttpRequestObjects, KeepWhatIsSetAndClearWhatItReplaces) {
    auto request = HttpRequest::Create();
    EXPECT_EQ(request->GetMethod(), "GET");
    EXPECT_EQ(request->GetUrl(), "");
    EXPECT_FALSE(request->GetResponse());
    EXPECT_FALSE(request->IsCancelled());

    request->SetHeaderField(assetra::network::header_field::kContentLength, "10");
    EXPECT_EQ(request->GetHeaderField("CONTENT-LENGTH"), "10");
    request->SetHeaderField("content-length", "20");
    auto fields = request->GetHeaderFields();
    ASSERT_EQ(fields->size(), 1u);
    EXPECT_EQ(fields->begin()->first, "Content-Length");
    EXPECT_EQ(fields->begin()->second, "20");
    request->SetHeaderField("X-Other", "1");
    EXPECT_EQ(fields->size(), 1u);  // a copy, not a view
    EXPECT_EQ(request->GetHeaderField("x-missing"), "");

    // Each request body replaces the other kinds.
    static const char kBytes[] = "bytes";
    auto stream = std::make_shared<http_test::MemoryInputStream>("stream");
    struct Body {
        std::string file, text;
        const void* data;
        unsigned long dataSize;
        bool stream;
        unsigned long long streamLength;
    };
    // Reads all the kinds of body at once, so that each check after a setter can also see what
    // became of the kind set before it.
    auto body = [&] {
        Body b;
        b.file = request->GetRequestBodyFile();
        b.text = request->GetRequestBodyString();
        // The size comes back through the argument, and it has to be written even when there is no
        // data: the check for 0 after the text is set relies on that.
        b.data = request->GetRequestBodyData(b.dataSize);
        b.stream = request->GetRequestBodyStream(b.streamLength) != nullptr;
        return b;
    };
    request->SetRequestBodyData(kBytes, 5);
    Body b = body();
    // The very pointer that was passed in: the request does not copy the bytes, so the caller has
    // to keep them alive until the request has been sent.
    EXPECT_EQ(b.data, kBytes);
    EXPECT_EQ(b.dataSize, 5u);
    request->SetRequestBodyString("text");
    b = body();
    EXPECT_EQ(b.text, "text");
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.dataSize, 0u);
    request->SetRequestBodyStream(stream, 6);
    b = body();
    EXPECT_TRUE(b.stream);
    EXPECT_EQ(b.streamLength, 6u);
    EXPECT_EQ(b.text, "");
    request->SetRequestBodyFile("/tmp/body");
    b = body();
    EXPECT_EQ(b.file, "/tmp/body");
    EXPECT_FALSE(b.stream);
    EXPECT_EQ(b.streamLength, 0u);
    request->SetRequestBodyData(kBytes, 5);
    // Closes the circle: data, text, stream, file and data again, each one clearing the kind set
    // just before it.
    EXPECT_EQ(body().file, "");

    // A response file and a response stream exclude each other.
    auto sink = std::make_shared<http_test::MemoryOutputStream>();
    // Set in one order and then in the other, since each of the two setters has to clear what the
    // other one left.
    request->SetResponseBodyFile("/tmp/answer");
    request->SetResponseBodyStream(sink);
    EXPECT_EQ(request->GetResponseBodyFile(), "");
    EXPECT_EQ(request->GetResponseBodyStream(), sink);
    request->SetResponseBodyFile("/tmp/answer");
    EXPECT_FALSE(request->GetResponseBodyStream());
    EXPECT_EQ(request->GetResponseBodyFile(), "/tmp/answer");
}

TEST(HttpRequestObjects, OptionsAreSharedAndAnEmptyOneMeansTheDefaults) {
    auto request = HttpRequest::Create();
    auto options = request->GetOptions();
    options->SetTimeout(5);
    options->SetHandleCookies(false);
    EXPECT_EQ(request->GetOptions()->GetTimeout(), 5);  // shared, not copied

    auto mine = CreateDefaultOptions();
    mine->SetServiceType(3);
    request->SetOptions(mine);
    EXPECT_EQ(request->GetOptions(), mine);

    // Null does not leave the request without options: the next read gives an object with the
    // default values, and not the one that was replaced.
    request->SetOptions(nullptr);
    auto defaults = request->GetOptions();
    ASSERT_TRUE(defaults);
    EXPECT_NE(defaults, mine);
    EXPECT_EQ(defaults->GetTimeout(), 60.0);
    EXPECT_TRUE(defaults->GetHandleCookies());
    EXPECT_TRUE(defaults->GetAllowsCellularAccess());
    EXPECT_FALSE(defaults->GetUsePipelining());
    EXPECT_EQ(defaults->GetServiceType(), 0u);
    EXPECT_EQ(defaults->GetCachePolicy(), 0u);
}

TEST(HttpResponseObjects, KeepTheirOwnHeaderCopyAndAnswerEmptyWithoutOne) {
    auto headers = std::make_shared<HeaderMap>();
    (*headers)["ETag"] = "\"1\"";
    // The constructor copies the map, so the two changes made to the original afterwards must not
    // show in the response.
    IosxHttpResponseImpl response(200, "http://127.0.0.1/x", headers);
    (*headers)["ETag"] = "\"2\"";
    (*headers)["X-New"] = "n";
    EXPECT_EQ(response.GetHeaderField("etag"), "\"1\"");
    EXPECT_EQ(response.GetHeaderFields()->size(), 1u);
    EXPECT_NE(response.GetHeaderFields(), headers);
    EXPECT_EQ(response.GetUrl(), "http://127.0.0.1/x");
    // The result can change after construction, which is how a failure or a cancel replaces the
    // status of an answer already received.
    response.SetHttpResult(1001);
    EXPECT_EQ(response.GetHttpResult(), 1001);

    // SetHeaderFields shares the map it is given.
    response.SetHeaderFields(headers);
    // From here on a change to the caller's map shows in the response too, unlike with the map
    // given to the constructor.
    EXPECT_EQ(response.GetHeaderFields(), headers);

    // Without a header map the field list is null, yet asking for a single field still gives "".
    IosxHttpResponseImpl bare(404, "", nullptr);
    EXPECT_FALSE(bare.GetHeaderFields());
    EXPECT_EQ(bare.GetHeaderField("ETag"), "");
    // An arbitrary start value that must still be there afterwards: without a body the size is
    // left untouched, so it means nothing unless the pointer is set.
    unsigned long size = 77;
    EXPECT_EQ(bare.GetBodyData(size), nullptr);
    EXPECT_EQ(size, 77u);
    EXPECT_EQ(bare.GetBodyString(), "");
    EXPECT_FALSE(bare.GetBodyNSData());
}

// Throws at the very first notification, after recording it, so the events that follow show that
// the observer goes on being called.
class ThrowingObserver : public http_test::RecordingObserver {
public:
    void OnRequestBegin(const std::shared_ptr<HttpRequest>& request) override {
        RecordingObserver::OnRequestBegin(request);
        throw std::runtime_error("observer trouble");
    }
};

TEST(HttpRequestObjects, NotificationsReachTheObserverWithTheRequestAndSwallowItsExceptions) {
    // Create returns the general request type, while the notification methods are called on the
    // implementation, hence the cast.
    auto request = std::dynamic_pointer_cast<IosxHttpRequestImpl>(HttpRequest::Create());
    ASSERT_TRUE(request);
    request->SetUrl("http://127.0.0.1/x");
    request->NotifyBegin();  // no observer: nothing happens
    auto observer = std::make_shared<ThrowingObserver>();
    request->SetObserver(observer);
    EXPECT_NO_THROW(request->NotifyBegin());
    auto response = std::make_shared<IosxHttpResponseImpl>(204, "", nullptr);
    request->NotifyResponseReceived(response);
    // The notification also stores the response in the request.
    EXPECT_EQ(request->GetResponse(), response);
    // The total comes first and the amount done second, so this is recorded as "sent 4/10". The 0
    // in the next line is a total that is not known.
    request->NotifyDataSent({10, 4});
    request->NotifyDataReceived({0, 3});
    request->NotifyEnd();
    EXPECT_EQ(observer->Events(),
              (std::vector<std::string>{"begin", "response 204", "sent 4/10", "received 3/0", "end"}));
    request->SetObserver(nullptr);
    request->NotifyEnd();
    // Still the five events from before: once the observer is removed, the second end does not
    // reach it.
    EXPECT_EQ(observer->Events().size(), 5u);
}

}  // namespace
