/*
 * Plays a web browser for an application under test. A URL arrives through the application's open
 * handler or through navigate and becomes a Load; the finished Load is recorded as a Visit, and a
 * page answered with status 200 has its first form filled and submitted, which starts the next
 * Load. All of them work on one State held by shared pointer, so loads in flight can outlive the
 * browser. A count of running loads decides idleness.
 */
#include "testing/browser/scripted_browser.h"

#include <cctype>
#include <chrono>

#include "platform/foundation/run_loop.h"
#include "platform/net/form_encoding.h"
#include "platform/net/url_connection.h"
#include "platform/uikit/application.h"

namespace test_browser {

namespace {

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Decodes in a single pass, so the output of one entity is not decoded again: "&amp;lt;" gives
// "&lt;", not "<". Entities outside the table are copied through unchanged.
std::string htmlUnescape(const std::string& text) {
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [entity, character] : kEntities) {
            const std::string_view e(entity);
            if (text.compare(i, e.size(), e) == 0) {
                out += character;
                i += e.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

// The value of an attribute in a tag's text ("name=\"x\""), unescaped.
std::optional<std::string> attribute(const std::string& tag, const std::string& name) {
    // Lowering goes byte by byte and keeps the length, so an offset found here also fits the
    // original tag, from which the value is cut with its case intact.
    const std::string lowered = lower(tag);
    std::size_t at = 0;
    while ((at = lowered.find(name + "=", at)) != std::string::npos) {
        // Only a match preceded by whitespace counts: looking for name in data-name="a" name="b"
        // skips the first match, which follows a hyphen, and gives b.
        const bool starts = at > 0 && std::isspace(static_cast<unsigned char>(lowered[at - 1]));
        at += name.size() + 1;
        if (!starts) continue;
        if (at < tag.size() && (tag[at] == '"' || tag[at] == '\'')) {
            const char quote = tag[at];
            const std::size_t end = tag.find(quote, at + 1);
            if (end == std::string::npos) return std::nullopt;
            return htmlUnescape(tag.substr(at + 1, end - at - 1));
        }
        std::size_t end = at;
        while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end])) && tag[end] != '>') ++end;
        return htmlUnescape(tag.substr(at, end - at));
    }
    return std::nullopt;
}

}  // namespace

std::optional<HTMLForm> firstForm(const std::string& html) {
    const std::string lowered = lower(html);
    const std::size_t start = lowered.find("<form");
    if (start == std::string::npos) return std::nullopt;
    const std::size_t tagEnd = lowered.find('>', start);
    std::size_t end = lowered.find("</form", start);
    if (tagEnd == std::string::npos) return std::nullopt;
    if (end == std::string::npos) end = html.size();
    HTMLForm form;
    const std::string tag = html.substr(start, tagEnd - start);
    form.action = attribute(tag, "action").value_or("");
    form.method = lower(attribute(tag, "method").value_or("get"));
    std::size_t at = tagEnd;
    while ((at = lowered.find("<input", at)) != std::string::npos && at < end) {
        const std::size_t close = lowered.find('>', at);
        if (close == std::string::npos) break;
        const std::string input = html.substr(at, close - at);
        // Moves on before the name check, so an input skipped for having no name is not found
        // again.
        at = close;
        auto name = attribute(input, "name");
        if (!name) continue;
        form.fields.emplace_back(*name, attribute(input, "value").value_or(""));
    }
    return form;
}

// The owner becomes null when the browser is destroyed, so code reached from a late callback must
// test it before use.
struct ScriptedBrowser::State : std::enable_shared_from_this<State> {
    ScriptedBrowser* owner = nullptr;
    std::vector<std::string> opened;
    std::vector<Visit> visits;
    int loading = 0;

    class Load : public net::URLConnectionDelegate {
    public:
        Load(std::shared_ptr<State> state, std::string url) : state_(std::move(state)) { visit_.requestedURL = std::move(url); }
        // A deliberate reference to itself that keeps the load alive until end() releases it.
        std::shared_ptr<Load> self;
        net::URLConnectionPtr connection;

        void connectionDidReceiveResponse(const net::URLConnectionPtr&, const net::HTTPURLResponsePtr& response) override {
            visit_.status = response->statusCode();
            visit_.finalURL = response->url().absoluteString();
            visit_.body.clear();
        }
        void connectionDidReceiveData(const net::URLConnectionPtr&, const ns::Data& data) override {
            visit_.body.append(data.begin(), data.end());
        }
        void connectionDidFinishLoading(const net::URLConnectionPtr&) override { end(); }
        void connectionDidFailWithError(const net::URLConnectionPtr&, const ns::ErrorPtr& error) override {
            visit_.error = error;
            end();
        }

    private:
        void end() {
            // Breaks the cycle yet holds the load until finished() returns, because visit_ is
            // passed there by reference.
            auto keep = std::move(self);
            state_->finished(visit_);
        }
        std::shared_ptr<State> state_;
        Visit visit_;
    };

    void load(net::URLRequest request) {
        ++loading;
        auto delegate = std::make_shared<Load>(shared_from_this(), request.url().absoluteString());
        delegate->self = delegate;
        delegate->connection = net::URLConnection::connectionWithRequest(request, delegate);
    }

    void navigate(const std::string& text) {
        auto url = net::URL::URLWithString(text);
        if (!url) {
            // Text that does not parse as a URL still leaves a visit, with status 0 and no error,
            // and the loading count is not touched.
            visits.push_back({text, "", 0, "", nullptr});
            return;
        }
        load(net::URLRequest(*url));
    }

    void finished(const Visit& visit) {
        // A follow-up load raises the count again within this same call, so a wait on the main run
        // loop does not see the brief zero between two pages.
        --loading;
        visits.push_back(visit);
        if (!owner || visit.error || visit.status != 200) return;
        auto form = firstForm(visit.body);
        auto page = net::URL::URLWithString(visit.finalURL);
        if (!form || !page) return;
        // Relative actions are resolved against the address that answered, since redirects may
        // have led away from the requested one.
        auto action = net::URL::URLWithString(form->action, *page);
        if (!action) return;
        ns::Dictionary fields;
        for (const auto& [name, value] : form->fields) {
            // A typed value replaces the page's own, even when it is empty; typed names that the
            // form lacks are not sent.
            auto typed = owner->typedValues.find(name);
            fields[name] = typed != owner->typedValues.end() ? typed->second : value;
        }
        const std::string encoded = net::formEncode(fields, net::FormSpace::Plus);
        if (form->method == "post") {
            net::URLRequest request(*action);
            request.setHTTPMethod("POST");
            request.setValueForHTTPHeaderField(std::string("application/x-www-form-urlencoded"), "Content-Type");
            request.setHTTPBody(ns::Data(encoded.begin(), encoded.end()));
            load(request);
        } else {
            navigate(action->stringWithoutFragment() + "?" + encoded);
        }
    }
};

ScriptedBrowser::ScriptedBrowser() : state_(std::make_shared<State>()) {
    state_->owner = this;
    // The application holds the handler, so a strong pointer here would keep the state alive for
    // as long as the handler stays installed.
    std::weak_ptr<State> weak = state_;
    ui::Application::sharedApplication()->setOpenURLHandler([weak](const std::string& url) {
        auto state = weak.lock();
        // Refusing comes before recording, so a URL opened while the browser is unavailable does
        // not appear in openedURLs().
        if (!state || !state->owner || !state->owner->available) return false;
        state->opened.push_back(url);
        if (state->owner->followsPages) state->navigate(url);
        return true;
    });
}

ScriptedBrowser::~ScriptedBrowser() {
    state_->owner = nullptr;
    ui::Application::sharedApplication()->setOpenURLHandler(nullptr);
}

const std::vector<std::string>& ScriptedBrowser::openedURLs() const { return state_->opened; }
const std::vector<Visit>& ScriptedBrowser::visits() const { return state_->visits; }
bool ScriptedBrowser::isIdle() const { return state_->loading == 0; }
void ScriptedBrowser::navigate(const std::string& url) { state_->navigate(url); }

bool runUntilBrowserIdle(const ScriptedBrowser& browser, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    ns::RunLoop::main().runUntil([&] { return browser.isIdle() || std::chrono::steady_clock::now() >= deadline; });
    // Asks again rather than reporting the timeout, so a load that ends just at the deadline still
    // counts as success.
    return browser.isIdle();
}

}  // namespace test_browser
