/*
 * Checks which address OpenURLCommand hands to the desktop: that of an application or the web page
 * given as its fallback. The fixture replaces the open handler and the scheme query of the shared
 * application with lambdas, so nothing is really opened: "handled" plays the desktop's list of
 * schemes, and "opened" records what was handed over.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/Classes/control/commands/open_url_command.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/application.h"
#include "platform/uikit/url_scheme_handlers.h"

namespace {

class OpenURL : public ::testing::Test {
protected:
    void SetUp() override {
        auto app = ui::Application::sharedApplication();
        // Both lambdas capture the fixture, so they may be called only while it lives; SetUp()
        // installs new ones for each test.
        app->setOpenURLHandler([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        ui::setURLSchemeQuery([this](const std::string& scheme) { return handled.count(scheme) != 0; });
    }
    host::HeadlessHost host;
    std::vector<std::string> opened;
    std::set<std::string> handled{"http", "https", "plumo", "fb", "twitter"};
};

TEST_F(OpenURL, OpensTheApplicationWhenTheDesktopHandlesItsSchemeOrElseTheWebPage) {
    const std::string web = "https://example.com/page";
    // A scheme has to be known to the command and handled by the desktop. Its case does not
    // matter, and the address is passed on as written, so "TWITTER:" stays in capitals.
    const struct {
        std::set<std::string> handled;
        std::string app, expected;
    } cases[] = {
        {{"https", "plumo", "fb", "twitter"}, "plumo://", "plumo://"},
        {{"https", "plumo", "fb", "twitter"}, "fb://profile/1", "fb://profile/1"},
        {{"https", "plumo", "fb", "twitter"}, "TWITTER://user?screen_name=x", "TWITTER://user?screen_name=x"},
        {{"https"}, "plumo://", web},  // a desktop that handles the web only
        {{"https"}, "fb://profile/1", web},
        {{"https"}, "twitter://user?screen_name=x", web},
        {{}, "plumo://", web},  // none at all: the web page is still handed over
        {{"https", "plumo"}, "", web},
        {{"https", "unknown"}, "unknown://open", web},  // never a scheme the command does not know
        {{"https", "file"}, "file:///etc/passwd", web},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.app + " with " + std::to_string(c.handled.size()) + " schemes");
        handled = c.handled;
        opened.clear();
        OpenURLCommand::performWithAppOrWebPage(c.app, web);
        // Comparing the whole list shows that exactly one address was handed over, not the
        // application and then the web page.
        EXPECT_EQ(opened, (std::vector<std::string>{c.expected}));
    }
}

TEST_F(OpenURL, WithoutADesktopHandlerNothingCountsAsOpenable) {
    std::vector<std::string> tried;
    auto app = ui::Application::sharedApplication();
    // The scheme query from SetUp() still claims both schemes, so the missing handler alone makes
    // them unopenable.
    app->setOpenURLHandler(nullptr);
    EXPECT_FALSE(app->canOpenURL("plumo://"));
    EXPECT_FALSE(app->canOpenURL("https://example.com"));
    app->setOpenURLHandler([&tried](const std::string& url) {
        tried.push_back(url);
        return false;
    });
    ui::setURLSchemeQuery(nullptr);
    EXPECT_FALSE(app->canOpenURL("plumo://")) << "no scheme query: nothing is known to open";
    OpenURLCommand::performWithAppOrWebPage("plumo://", "https://example.com");
    // Without a query the application is skipped, but the web page is still tried, once, even
    // though the handler refuses it.
    EXPECT_EQ(tried, (std::vector<std::string>{"https://example.com"}));
}

TEST_F(OpenURL, LinksFromLanguagePacksOpenOnlyWhenSafe) {
    for (const char* bad : {"file:///home/user/.ssh/id_rsa", "javascript:alert(1)", "smb://host/share",
                             "FILE:/etc/passwd", "ftp://host/x", "https:", "http:relative",
                             "https://example.com/a b", "https://example.com/\n", "", "no-scheme", ":https://x"}) {
        opened.clear();
        OpenURLCommand::performWithAppOrWebPage("", bad);
        // Each address is tried in both roles, with the other left empty, so there is no fallback
        // that could hide a refusal.
        OpenURLCommand::performWithAppOrWebPage(bad, "");
        EXPECT_TRUE(opened.empty()) << bad;
    }
    // A web address needs http or https in either case and a host after it, and reaches the
    // handler unchanged.
    for (const char* good : {"https://www.example.com/x?y=1", "HTTP://example.com", "http://example.com"}) {
        opened.clear();
        OpenURLCommand::performWithAppOrWebPage("", good);
        EXPECT_EQ(opened, (std::vector<std::string>{good}));
    }
}

}  // namespace
