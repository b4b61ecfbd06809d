/*
 * Keeps colour themes in memory and serves them in pages, with adding and removing, so that a
 * theme client can be tested against it. answer() runs the test's hook, checks the credentials and
 * then picks listPage(), add() or remove() by path and method; tests fill the same list directly
 * through addTheme() and addRawTheme(). One mutex guards the list and the settings. It is not
 * recursive, so a method that holds it must not call another that locks.
 */
#include "testing/services/color_theme_service.h"

#include <cstdlib>
#include <map>

#include "platform/foundation/json.h"

namespace test_services {

namespace {

// Splits the text after '?' at each '&' and each pair at its first '='. Values are not
// percent-decoded, a name without '=' gets an empty value and a repeated name keeps its last one:
// "/x?a=1&b" gives a = "1" and b = "".
std::map<std::string, std::string> colorThemeQuery(const std::string& target) {
    std::map<std::string, std::string> fields;
    const auto q = target.find('?');
    if (q == std::string::npos) return fields;
    std::string rest = target.substr(q + 1);
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        const std::string pair = rest.substr(0, amp);
        const auto eq = pair.find('=');
        fields[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
        rest = amp == std::string::npos ? "" : rest.substr(amp + 1);
    }
    return fields;
}

// A value that cannot be written as JSON is answered as "{}", with the status unchanged.
test_http::Answer colorThemeJSON(int status, const ns::Value& value, test_http::HeaderFields headers = {}) {
    headers.emplace_back("Content-Type", "application/json");
    return test_http::Answer::text(status, ns::dataFromJson(value).value_or("{}"), std::move(headers));
}

}  // namespace

ColorThemeService::ColorThemeService() {
    server_.setHandler([this](const test_http::RecordedRequest& request) { return answer(request); });
}

void ColorThemeService::setToken(std::string token) {
    std::lock_guard lock(mutex_);
    token_ = std::move(token);
}

void ColorThemeService::setAppKey(std::string key) {
    std::lock_guard lock(mutex_);
    appKey_ = std::move(key);
}

void ColorThemeService::setLocationForm(LocationForm form) {
    std::lock_guard lock(mutex_);
    locationForm_ = form;
}

int ColorThemeService::addTheme(const std::string& name, const std::vector<std::array<double, 3>>& rgb,
                                const std::string& editedAt) {
    ns::Array swatches;
    for (const auto& c : rgb) {
        swatches.push_back(ns::Value(ns::Dictionary{
            {"mode", ns::Value("rgb")},
            {"values", ns::Value(ns::Array{ns::Value(c[0]), ns::Value(c[1]), ns::Value(c[2])})},
        }));
    }
    return addRawTheme({{"name", ns::Value(name)}, {"swatches", ns::Value(swatches)}, {"editedAt", ns::Value(editedAt)}});
}

int ColorThemeService::addRawTheme(ns::Dictionary theme) {
    std::lock_guard lock(mutex_);
    const int id = nextID_++;
    // Overwrites an "id" the caller put in. Numbers start at 100 and only rise, so the id of a
    // removed theme is not given out again.
    theme["id"] = ns::Value(static_cast<std::int64_t>(id));
    themes_.push_back(std::move(theme));
    return id;
}

std::vector<std::string> ColorThemeService::requestLines() const {
    std::vector<std::string> lines;
    for (const auto& r : server_.requests()) lines.push_back(r.method + " " + r.target);
    return lines;
}

// The text must match a client's target exactly, parameter order included: start 20 with the
// default count gives "GET /api/v2/themes?filter=my_themes&startIndex=20&maxNumber=20".
std::string ColorThemeService::pageRequestLine(int start, int count) {
    return "GET " + std::string(kThemesPath) + "?filter=my_themes&startIndex=" + std::to_string(start) +
           "&maxNumber=" + std::to_string(count);
}

std::vector<ns::Dictionary> ColorThemeService::themes() const {
    std::lock_guard lock(mutex_);
    return themes_;
}

void ColorThemeService::setBeforeAnswer(std::function<void(const test_http::RecordedRequest&)> hook) {
    std::lock_guard lock(mutex_);
    beforeAnswer_ = std::move(hook);
}

test_http::Answer ColorThemeService::answer(const test_http::RecordedRequest& request) {
    std::function<void(const test_http::RecordedRequest&)> beforeAnswer;
    {
        std::lock_guard lock(mutex_);
        // The hook is copied under the lock but called without it, so it can block or call the
        // setters here without a deadlock.
        beforeAnswer = beforeAnswer_;
    }
    if (beforeAnswer) beforeAnswer(request);
    {
        // Credentials are compared after the hook has run, so a token the hook sets already counts
        // for this request.
        std::lock_guard lock(mutex_);
        if (request.header("Authorization") != "Bearer " + token_ || request.header("X-API-KEY") != appKey_)
            return colorThemeJSON(401, ns::Value(ns::Dictionary{{"error", ns::Value("invalid_token")}}));
    }
    const std::string path = request.path();
    const std::string prefix = std::string(kThemesPath) + "/";
    if (path == kThemesPath && request.method == "GET") return listPage(request);
    if (path == kThemesPath && request.method == "POST") return add(request);
    if (path.rfind(prefix, 0) == 0 && request.method == "DELETE") return remove(path.substr(prefix.size()));
    return test_http::Answer::text(404, "no such resource");
}

test_http::Answer ColorThemeService::listPage(const test_http::RecordedRequest& request) {
    auto query = colorThemeQuery(request.target);
    if (query["filter"] != "my_themes") return test_http::Answer::text(400, "filter");
    // A missing or non-numeric parameter reads as 0; without maxNumber the page is therefore
    // empty, while totalCount still tells the full number.
    const long start = std::strtol(query["startIndex"].c_str(), nullptr, 10);
    const long count = std::strtol(query["maxNumber"].c_str(), nullptr, 10);
    std::lock_guard lock(mutex_);
    ns::Array page;
    // A negative start begins at the first theme, and the end is cut at the list's size: with 45
    // themes, startIndex=40 and maxNumber=20 give the five at indexes 40 to 44.
    for (long i = std::max(0l, start); i < static_cast<long>(themes_.size()) && i < start + count; ++i)
        page.push_back(ns::Value(themes_[static_cast<std::size_t>(i)]));
    return colorThemeJSON(200, ns::Value(ns::Dictionary{
                                   {"totalCount", ns::Value(static_cast<std::int64_t>(themes_.size()))},
                                   {"themes", ns::Value(page)},
                               }));
}

test_http::Answer ColorThemeService::add(const test_http::RecordedRequest& request) {
    auto body = ns::jsonFromData(request.body);
    if (!body || !body->isDictionary() || !body->contains("swatches")) return test_http::Answer::text(400, "bad theme");
    ns::Dictionary theme = body->dictionaryValue();
    theme["editedAt"] = ns::Value("2014-03-02T08:30:00+0000");
    // addRawTheme() takes the mutex itself, so the lock for reading locationForm_ may only come
    // after this call.
    const int id = addRawTheme(std::move(theme));
    std::lock_guard lock(mutex_);
    test_http::HeaderFields headers;
    const std::string relative = "/themes/" + std::to_string(id);
    if (locationForm_ == LocationForm::Relative) headers.emplace_back("Location", relative);
    if (locationForm_ == LocationForm::Absolute) headers.emplace_back("Location", server_.url("/api/v2/themes/" + std::to_string(id)));
    return test_http::Answer::text(201, "", std::move(headers));
}

test_http::Answer ColorThemeService::remove(const std::string& idText) {
    // Text that is not a number becomes 0, which no theme has as its id, so it ends in the 404
    // below.
    const long id = std::strtol(idText.c_str(), nullptr, 10);
    std::lock_guard lock(mutex_);
    for (auto it = themes_.begin(); it != themes_.end(); ++it) {
        if ((*it)["id"].integerValue() == id) {
            themes_.erase(it);
            return test_http::Answer::text(200, "");
        }
    }
    return test_http::Answer::text(404, "no such theme");
}

}  // namespace test_services
