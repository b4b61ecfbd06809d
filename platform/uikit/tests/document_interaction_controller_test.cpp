/*
 * Checks the conversion between paths and file URLs, and the controller that hands a document to
 * the default program through a small menu. The menu tests write a sample file, present the menu
 * in a headless window, tap in or beside it, and then read the host's list of launched programs
 * and the calls noted by the delegate. The order of those calls matters as much as their presence.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/paths.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/document_interaction_controller.h"
#include "platform/uikit/file_url.h"
#include "platform/uikit/window.h"

namespace {

using namespace ui;
namespace fs = std::filesystem;

// Notes the delegate calls in order. It also deletes the original file when sending ends, so a
// test that finds the handed-over file intact has shown that it is a separate copy.
struct InteractionRecorder : DocumentInteractionControllerDelegate {
    std::vector<std::string> calls;
    void documentInteractionControllerWillPresentOpenInMenu(DocumentInteractionController&) override {
        calls.push_back("present");
    }
    void documentInteractionControllerDidDismissOpenInMenu(DocumentInteractionController&) override {
        calls.push_back("dismiss");
    }
    void documentInteractionControllerWillBeginSendingToApplication(DocumentInteractionController&,
                                                                    const std::string& app) override {
        calls.push_back("begin " + app);
    }
    void documentInteractionControllerDidEndSendingToApplication(DocumentInteractionController& c,
                                                                  const std::string& app) override {
        calls.push_back("end " + app);
        // The sender may delete its file at once: the program got a copy of its own.
        fs::remove(c.path());
    }
};

// Returns a plain path, not a URL. Callers may convert it with fileURLWithPath or pass it on as it
// is, since the controller takes both.
std::string writeSample(const std::string& name, const std::string& text) {
    const std::string path = ns::paths::temporaryDirectory() + "/" + name;
    EXPECT_TRUE(ns::writeFileAtomically(path, ns::Data(text.begin(), text.end())));
    return path;
}

TEST(FileURLTest, PathsAndURLs) {
    // The plus sign is escaped as well as the space, so a reader that takes "+" for a space still
    // finds the right file.
    EXPECT_EQ(fileURLWithPath("/home/me/My Pictures/a+b.png"), "file:///home/me/My%20Pictures/a%2Bb.png");
    struct Case { std::string url; std::optional<std::string> path; };
    // The scheme is matched in any case, and "localhost" counts as no host, while another host is
    // refused. An escape that is cut short, is not hexadecimal or encodes a NUL byte rejects the
    // whole URL; a NUL would end the path early in C calls.
    const Case cases[] = {
        {"file:///home/me/My%20Pictures/a%2Bb.png", "/home/me/My Pictures/a+b.png"},
        {"FILE://localhost/tmp/x", "/tmp/x"},
        {"/tmp/plain path", "/tmp/plain path"},
        {"http://example.com/a", std::nullopt},
        {"file://server/share", std::nullopt},
        {"file:///tmp/bad%2", std::nullopt},
        {"file:///tmp/bad%zz", std::nullopt},
        {"file:///tmp/nul%00name", std::nullopt},
        {"relative/path", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(pathFromFileURL(c.url), c.path) << c.url;
}

TEST(DocumentInteractionControllerTest, OpenInHandsACopyToTheDefaultProgram) {
    host::HeadlessHost host;
    auto window = host.makeWindow({0, 0, 1024, 768});
    const std::string file = writeSample("My Page.jpeg", "jpeg bytes");
    auto controller = DocumentInteractionController::interactionControllerWithURL(fileURLWithPath(file));
    auto recorder = std::make_shared<InteractionRecorder>();
    controller->setDelegate(recorder);
    // The name is the last path component with its escapes decoded, so the space is back.
    EXPECT_EQ(controller->name(), "My Page.jpeg");

    ASSERT_TRUE(controller->presentOpenInMenuFromRect({500, 40, 40, 40}, window, true));
    EXPECT_TRUE(controller->isMenuVisible());
    host.step(0.5);
    // The menu's one choice fills the panel below the anchor.
    host.tap(window, {520, 40 + 40 + 13 + 32});
    host.step(0.5);

    const std::string copy = DocumentInteractionController::handOffDirectory() + "/My Page.jpeg";
    ASSERT_EQ(host.launchedPrograms().size(), 1u);
    // Program and path are separate arguments, so the space in "My Page.jpeg" needs no quoting.
    EXPECT_EQ(host.launchedPrograms()[0], (std::vector<std::string>{"xdg-open", copy}));
    const std::string bytes = "jpeg bytes";
    // By now the recorder has deleted the original, so these bytes can only come from the copy.
    EXPECT_EQ(ns::readFile(copy), ns::Data(bytes.begin(), bytes.end()));
    EXPECT_FALSE(fs::exists(file));
    // Dismissal is reported last, after the sending has ended, and not when the choice is tapped.
    EXPECT_EQ(recorder->calls,
              (std::vector<std::string>{"present", "begin xdg-open", "end xdg-open", "dismiss"}));
    EXPECT_FALSE(controller->isMenuVisible());
}

TEST(DocumentInteractionControllerTest, TappingOutsideClosesTheMenuWithoutSending) {
    host::HeadlessHost host;
    auto window = host.makeWindow({0, 0, 1024, 768});
    auto controller = DocumentInteractionController::interactionControllerWithURL(writeSample("a.jpeg", "x"));
    auto recorder = std::make_shared<InteractionRecorder>();
    controller->setDelegate(recorder);
    ASSERT_TRUE(controller->presentOpenInMenuFromRect({500, 40, 40, 40}, window, false));
    // The point is far from the anchor at x 500 to 540, y 40 to 80, so the tap only closes the
    // menu: "present" and "dismiss" are noted with no sending between them.
    host.tap(window, {900, 700});
    EXPECT_FALSE(controller->isMenuVisible());
    EXPECT_TRUE(host.launchedPrograms().empty());
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"present", "dismiss"}));
}

TEST(DocumentInteractionControllerTest, NoMenuWithoutAFile) {
    host::HeadlessHost host;
    auto window = host.makeWindow({0, 0, 1024, 768});
    // A missing file and a web address must be refused both by the menu and by the direct call
    // that needs no menu. The check after the loop confirms that nothing was launched on either
    // way.
    for (std::string url : {"file:///nonexistent/a.jpeg", "http://example.com/a.jpeg", ""}) {
        auto controller = DocumentInteractionController::interactionControllerWithURL(url);
        EXPECT_FALSE(controller->presentOpenInMenuFromRect({10, 10, 10, 10}, window, false)) << url;
        EXPECT_FALSE(controller->openWithDefaultApplication()) << url;
    }
    EXPECT_TRUE(host.launchedPrograms().empty());
}

}  // namespace
