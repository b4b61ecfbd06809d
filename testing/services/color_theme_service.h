#pragma once
// The colour-theme service (REST, version 2) on the loopback server, speaking what its client sends under
// "/api/v2/":
//   GET    themes?filter=my_themes&startIndex=<n>&maxNumber=<m>  {"totalCount": all, "themes": that page}
//   POST   themes        a theme object {"name", "swatches"}: 201 with "Location: /themes/<id>" (the form is
//                        settable: relative, absolute URL, or none)
//   DELETE themes/<id>   200, or 404 for an id it does not hold
// Every request must carry "Authorization: Bearer <token>" and "X-API-KEY: <key>", else 401 with a JSON
// body. Themes keep their ids and "editedAt" ("yyyy-MM-dd'T'HH:mm:ssZ"); raw theme objects (bad modes or
// dates) can be stored as they are. Every request is recorded in order (server().requests()); expired
// tokens, 403, 409, 500, slow, cut or malformed answers are scripted with server().route, which comes before
// the service's own handling of a path.

#include <array>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "testing/http_server/loopback_http_server.h"

namespace test_services {

class ColorThemeService {
public:
    enum class LocationForm { Relative, Absolute, None };

    ColorThemeService();

    test_http::LoopbackServer& server() { return server_; }
    const test_http::LoopbackServer& server() const { return server_; }
    // "http://127.0.0.1:<port>/api/v2/"
    std::string baseURL() const { return server_.url("/api/v2/"); }
    static constexpr const char* kThemesPath = "/api/v2/themes";

    void setToken(std::string token);
    void setAppKey(std::string key);
    void setLocationForm(LocationForm form);
    // Called on the server's thread with every request before the service answers it; a test may hold
    // the answer there (behind a gate) to act while the request is under way.
    void setBeforeAnswer(std::function<void(const test_http::RecordedRequest&)> hook);

    // A theme of RGB swatches, edited at `editedAt`; returns its id.
    int addTheme(const std::string& name, const std::vector<std::array<double, 3>>& rgb,
                 const std::string& editedAt = "2014-03-01T12:00:00+0000");
    // A theme object stored as given (its "id" is set to a new one, which is returned).
    int addRawTheme(ns::Dictionary theme);
    // "<method> <target>" of every request so far, in order.
    std::vector<std::string> requestLines() const;
    // The line of a GET of the page at `start`.
    static std::string pageRequestLine(int start, int count = 20);
    // The themes held, oldest first.
    std::vector<ns::Dictionary> themes() const;

private:
    test_http::Answer answer(const test_http::RecordedRequest& request);
    test_http::Answer listPage(const test_http::RecordedRequest& request);
    test_http::Answer add(const test_http::RecordedRequest& request);
    test_http::Answer remove(const std::string& idText);

    mutable std::mutex mutex_;
    std::string token_ = "theme-token";
    std::string appKey_ = "theme-app-key";
    LocationForm locationForm_ = LocationForm::Relative;
    int nextID_ = 100;
    std::vector<ns::Dictionary> themes_;
    std::function<void(const test_http::RecordedRequest&)> beforeAnswer_;
    // Last, so that its threads are joined before the state its handler reads goes.
    test_http::LoopbackServer server_;
};

}  // namespace test_services
