#pragma once
// The desktop's browser for tests: installed as the application's open-URL handler while it lives, it
// loads each page it is handed over real sockets, fills and submits the page's first form (with the field
// values the test gives) and follows the redirects, as a user signing in would. Every page it ends on is
// recorded. Loads run on net's worker thread and report on the main run loop, so a test runs the main loop
// until the browser is idle.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/error.h"

namespace test_browser {

struct Visit {
    std::string requestedURL;
    // The URL that answered, after redirects.
    std::string finalURL;
    int status = 0;
    std::string body;
    ns::ErrorPtr error;
};

struct HTMLForm {
    std::string action;
    std::string method = "get";
    // Named inputs in document order, with their values.
    std::vector<std::pair<std::string, std::string>> fields;
};

// The first <form> of the page and its <input>s; nothing when there is none.
std::optional<HTMLForm> firstForm(const std::string& html);

class ScriptedBrowser {
public:
    ScriptedBrowser();
    ~ScriptedBrowser();
    ScriptedBrowser(const ScriptedBrowser&) = delete;
    ScriptedBrowser& operator=(const ScriptedBrowser&) = delete;

    // Values typed into the form's fields of these names before it is submitted.
    std::map<std::string, std::string> typedValues;
    // When false, opened URLs are only recorded.
    bool followsPages = true;
    // Whether the application may open URLs at all (false: openURL fails, as without a browser).
    bool available = true;

    const std::vector<std::string>& openedURLs() const;
    const std::vector<Visit>& visits() const;
    // No page is loading.
    bool isIdle() const;

    // Loads a URL as if typed into the address bar (GET), following its forms as configured.
    void navigate(const std::string& url);

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Runs the main loop until the browser is idle; false when it is not within `seconds`.
bool runUntilBrowserIdle(const ScriptedBrowser& browser, double seconds = 20);

}  // namespace test_browser
