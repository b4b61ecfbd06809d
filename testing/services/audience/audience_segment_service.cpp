/*
 * Answers signal requests with a JSON body picked by the current shape, and partner calls with a
 * fixed text, on its own loopback server. A test may change the shape and the destination list
 * while the server is handling requests, so one mutex guards both. The lists of signals and
 * partner calls are filtered from the server's own record on each call, so this class keeps no
 * second record.
 */
#include "testing/services/audience/audience_segment_service.h"

#include "platform/foundation/json.h"
#include "platform/foundation/value.h"

namespace test_services {

AudienceSegmentService::AudienceSegmentService() : server_(std::make_unique<test_http::LoopbackServer>()) {
    // The address needs the server's port, so the server is made in the initializer list. No
    // handler is set yet that could read the list, so no lock is taken.
    destinations_ = {url("/dest/partner")};
    server_->setHandler([this](const test_http::RecordedRequest& request) { return handle(request); });
}

// The handler uses the mutex, the shape and the destinations. They are declared after the server
// and would be destroyed before it, so the server is reset by hand first.
AudienceSegmentService::~AudienceSegmentService() { server_.reset(); }

std::string AudienceSegmentService::server() const { return "127.0.0.1:" + std::to_string(server_->port()); }

std::string AudienceSegmentService::url(const std::string& path) const { return "http://" + server() + path; }

void AudienceSegmentService::answerWith(Shape shape) {
    std::lock_guard lock(mutex_);
    shape_ = shape;
}

void AudienceSegmentService::setDestinations(std::vector<std::string> urls) {
    std::lock_guard lock(mutex_);
    destinations_ = std::move(urls);
}

std::string AudienceSegmentService::destsJSON() const {
    ns::Array dests;
    for (const auto& destination : destinations_) dests.push_back(ns::Value(ns::Dictionary{{"c", ns::Value(destination)}}));
    return *ns::dataFromJson(ns::Value(dests));
}

test_http::Answer AudienceSegmentService::handle(const test_http::RecordedRequest& request) {
    if (request.path().starts_with("/dest/")) return test_http::Answer::text(200, "partner");
    if (request.path() != "/event") return test_http::Answer::text(404, "");
    std::lock_guard lock(mutex_);
    std::string dests = destsJSON();
    std::string body;
    switch (shape_) {
        case Shape::Valid:
            body = R"({"uuid":"u1","stuff":[{"cn":"seg","cv":1},5],"dests":)" + dests + "}";
            break;
        case Shape::Partial:
            body = R"({"stuff":[{"cn":"seg"},{"cv":2},{"cn":"kept","cv":"yes"}]})";
            break;
        case Shape::NotAnObject:
            body = "[1,2]";
            break;
        case Shape::StuffNotArray:
            body = R"({"uuid":"u2","stuff":{"cn":"seg","cv":1},"dests":)" + dests + "}";
            break;
        case Shape::DestsNotArray:
            body = R"({"uuid":"u3","stuff":[{"cn":"seg","cv":3}],"dests":"x"})";
            break;
        case Shape::EntriesNotObjects:
            // The literal has already opened the array, so substr(1) drops the "[" of the
            // serialized list. One destination D gives [5,"text",{"c":D}].
            body = R"({"uuid":"u4","stuff":[7,"text",[1],{"cn":"seg","cv":4}],"dests":[5,"text",)" +
                   dests.substr(1);
            body += "}";
            break;
        case Shape::NotJSON:
            body = "<html>no</html>";
            break;
    }
    return test_http::Answer::text(200, body, {{"Content-Type", "application/json"}});
}

std::vector<test_http::RecordedRequest> AudienceSegmentService::signals() const {
    std::vector<test_http::RecordedRequest> found;
    for (auto& request : server_->requests())
        if (request.path() == "/event") found.push_back(request);
    return found;
}

std::vector<test_http::RecordedRequest> AudienceSegmentService::destinationCalls() const {
    std::vector<test_http::RecordedRequest> found;
    for (auto& request : server_->requests())
        if (request.path().starts_with("/dest/")) found.push_back(request);
    return found;
}

}  // namespace test_services
