/*
 * Checks which URL schemes the desktop can open, how a scheme is parsed from a URL, and how a
 * program's output is captured. The desktop query is answered by a shell script placed ahead of
 * the real tool on PATH, so results don't depend on the machine's settings. PATH belongs to the
 * whole process, so the fixture saves and restores it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/uikit/url_scheme_handlers.h"

namespace {

// A stand-in `xdg-mime` first on PATH: it names a program for the web schemes only and records every
// question it was asked.
class SchemeQuery : public ::testing::Test {
protected:
    void SetUp() override {
        // The variable must name an existing directory that the test can write to.
        home = std::getenv("DORVO_HOME");
        log = home + "/asked";
        const std::string tool = home + "/xdg-mime";
        // The third argument carries the scheme type. An unlisted scheme prints nothing yet exits
        // with 0, while "broken" fails with 3, so both kinds of "no" are covered. The temporary
        // stream closes at the end of this statement, so the script is complete before it is run.
        std::ofstream(tool) << "#!/bin/sh\n"
                               "echo \"$@\" >> '" << log << "'\n"
                               "case \"$3\" in\n"
                               "  x-scheme-handler/https|x-scheme-handler/http) echo browser.desktop ;;\n"
                               "  x-scheme-handler/broken) exit 3 ;;\n"
                               "esac\n";
        chmod(tool.c_str(), 0755);
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        setenv("PATH", (home + ":" + savedPath).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", savedPath.c_str(), 1); }
    std::string asked() const {
        // If the script never ran and no log exists, the failed open reads as an empty string.
        std::ifstream in(log);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string home, log, savedPath;
};

TEST_F(SchemeQuery, OnlySchemesWithADefaultProgramCount) {
    const struct {
        const char* scheme;
        bool handled;
    } cases[] = {{"https", true}, {"http", true}, {"plumo", false}, {"fb", false}, {"broken", false}};
    for (const auto& c : cases) EXPECT_EQ(ui::desktopHandlesURLScheme(c.scheme), c.handled) << c.scheme;
    EXPECT_EQ(asked(), "query default x-scheme-handler/https\nquery default x-scheme-handler/http\n"
                       "query default x-scheme-handler/plumo\nquery default x-scheme-handler/fb\n"
                       "query default x-scheme-handler/broken\n");
}

TEST_F(SchemeQuery, AMalformedSchemeIsNeverAsked) {
    // Upper case is refused here, although urlScheme accepts it and answers in lower case.
    for (const char* scheme : {"", "HTTPS", "a b", "x;rm", "1abc", "https/../x", "-x"})
        EXPECT_FALSE(ui::desktopHandlesURLScheme(scheme)) << scheme;
    EXPECT_EQ(asked(), "");
}

TEST(URLScheme, ParsesOnlyWellFormedSchemes) {
    EXPECT_EQ(ui::urlScheme("HTTPS://x"), "https");
    EXPECT_EQ(ui::urlScheme("fb://profile/1"), "fb");
    EXPECT_EQ(ui::urlScheme("a+b-c.d:rest"), "a+b-c.d");
    for (const char* bad : {"", "no-scheme", ":x", "1x:y", "a b:c", "é:x"}) EXPECT_FALSE(ui::urlScheme(bad)) << bad;
}

TEST(ProgramOutput, AnswersTheOutputOfASuccessfulRunOnly) {
    // The semicolon and "$HOME" must arrive as plain text; a shell would split or expand them.
    EXPECT_EQ(ui::programOutput({"printf", "%s|%s", "a;b", "$HOME"}), "a;b|$HOME") << "no shell in between";
    // A failing exit status, a program that can't be found and an empty argument list all give no
    // result.
    EXPECT_FALSE(ui::programOutput({"false"}));
    EXPECT_FALSE(ui::programOutput({"dorvo-no-such-program-here"}));
    EXPECT_FALSE(ui::programOutput({}));
}

}  // namespace
