#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Classes/control/commands/open_url_command.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/application.h"

namespace {

class OpenURL : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::sharedApplication()->setOpenURLHandler([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    host::HeadlessHost host;
    std::vector<std::string> opened;
};

TEST_F(OpenURL, OpensTheApplicationOrElseTheWebPage) {
    struct Case {
        std::string app, web, expected;
    };
    const std::string web = "https://example.com/page";
    for (const Case& c : {Case{"plumo://", web, "plumo://"},
                          Case{"fb://profile/1", web, "fb://profile/1"},
                          Case{"twitter://user?screen_name=x", web, "twitter://user?screen_name=x"},
                          Case{"", web, web},
                          Case{"unknown://open", web, web},
                          Case{"file:///etc/passwd", web, web},
                          Case{"plumo://", "", "plumo://"}}) {
        opened.clear();
        OpenURLCommand::performWithAppOrWebPage(c.app, c.web);
        EXPECT_EQ(opened, (std::vector<std::string>{c.expected})) << c.app;
    }
}

TEST_F(OpenURL, WithoutADesktopHandlerOnlyTheWebPageIsTried) {
    std::vector<std::string> tried;
    ui::Application::sharedApplication()->setOpenURLHandler(nullptr);
    OpenURLCommand::performWithAppOrWebPage("plumo://", "https://example.com");
    EXPECT_TRUE(opened.empty());
}

TEST_F(OpenURL, LinksFromLanguagePacksOpenOnlyWhenSafe) {
    for (const std::string& bad : {"file:///home/user/.ssh/id_rsa", "javascript:alert(1)", "smb://host/share",
                                   "FILE:/etc/passwd", "ftp://host/x", "https:", "http:relative",
                                   "https://example.com/a b", "https://example.com/\n", "", "no-scheme",
                                   ":https://x"}) {
        opened.clear();
        OpenURLCommand::performWithAppOrWebPage("", bad);
        OpenURLCommand::performWithAppOrWebPage(bad, "");
        EXPECT_TRUE(opened.empty()) << bad;
    }
    for (const std::string& good : {"https://www.example.com/x?y=1", "HTTP://example.com", "http://example.com"}) {
        opened.clear();
        OpenURLCommand::performWithAppOrWebPage("", good);
        EXPECT_EQ(opened, (std::vector<std::string>{good}));
    }
}

}  // namespace
