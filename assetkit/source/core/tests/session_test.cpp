/*
 * Checks the settings, texts and callbacks of the one shared Session, which the host changes
 * through the Assetra entry points. Session::Acquire hands the tests the same object, so a change
 * outlives the test that makes it: tests that install a translation handler or an orientation mask
 * set a usable value again at the end, and the screen-stack test counts from the size it finds.
 * Alert messages keep their key-and-default form until ShowAlertBox translates them. The
 * usage-rights tests also change the environment, the main bundle and the application's URL
 * handler, which their fixture restores or clears.
 */
#include "assetkit/source/core/session.h"
#include "assetkit/source/core/error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "assetkit/source/api_impl/assetra_api.h"
#include "assetkit/source/core/tavex_assetra_mui_asset_instance.h"
#include "platform/foundation/bundle.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/alert_view.h"
#include "platform/uikit/application.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/window.h"

namespace {

using assetra::mui::Session;

// A key string starts with "$$$/", has a letter or digit in its key and contains an equals sign;
// text that misses one of these comes back whole. The cut is at the first equals sign, so
// "$$$/A/B=x=y" gives "x=y", and an empty default gives an empty text rather than the key.
TEST(AssetraDefaultTranslation, ReturnsTheTextAfterTheFirstEqualsOfAZString) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"$$$/AssetraMui/Button/Title/OK=OK", "OK"},
        {"$$$/AssetraMui/Empty=", ""},
        {"$$$/A/B=x=y", "x=y"},
        {"plain text", "plain text"},
        {"$$$/=nothing alphanumeric", "$$$/=nothing alphanumeric"},
        {"$$$/AssetraMui/NoEquals", "$$$/AssetraMui/NoEquals"},
        {"$$$/", "$$$/"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(assetra::mui::GetDefaultHandler_TranslateZString(c.text), c.expected) << c.text;
}

TEST(AssetraSession, InstalledTranslationHandlerIsUsedUntilReplaced) {
    auto& localization = Session::Acquire().GetLocalization();
    AssetraChangeHandler_TranslateZString([](const std::string& text) { return "[" + text + "]"; });
    // The handler gets the whole key string, not the default cut out of it.
    EXPECT_EQ(localization.TranslateZString("$$$/A/B=C"), "[$$$/A/B=C]");
    // Null brings back the default translation, which the next line relies on, as do later tests
    // that share the session.
    AssetraChangeHandler_TranslateZString(nullptr);
    EXPECT_EQ(localization.TranslateZString("$$$/A/B=C"), "C");
}

TEST(AssetraSession, OrientationMasksAndAutorotation) {
    auto& session = Session::Acquire();
    AssetraChangeValidInterfaceOrientations(3);
    // The platform mask has bit 1 << o for orientation o. The kit's bits 1 and 2 become 1 << 1 and
    // 1 << 2, so 3 turns into 6.
    EXPECT_EQ(session.SupportedInterfaceOrientations(), 6u);
    // Indexed by the platform's orientation value; 0 and 5 lie outside the four interface
    // orientations and are refused.
    const bool portraitOnly[] = {false, true, true, false, false, false};
    for (int o = 0; o <= 5; ++o) EXPECT_EQ(session.ShouldAutorotateToInterfaceOrientation(o), portraitOnly[o]) << o;

    AssetraChangeValidInterfaceOrientations(15);
    // All four kit bits give 2 + 4 + 8 + 16 = 30.
    EXPECT_EQ(session.SupportedInterfaceOrientations(), 30u);
    for (int o = 1; o <= 4; ++o) EXPECT_TRUE(session.ShouldAutorotateToInterfaceOrientation(o)) << o;
    EXPECT_FALSE(session.ShouldAutorotateToInterfaceOrientation(5));

    // Platform value 3 (landscape right) is the kit's bit 8; value 4 (landscape left) its bit 4.
    AssetraChangeValidInterfaceOrientations(8);
    EXPECT_EQ(session.SupportedInterfaceOrientations(), 8u);
    EXPECT_TRUE(session.ShouldAutorotateToInterfaceOrientation(3));
    EXPECT_FALSE(session.ShouldAutorotateToInterfaceOrientation(4));
    AssetraChangeValidInterfaceOrientations(4);
    // The kit's bit 4 moves to 1 << 4 = 16, while its bit 8 above stayed 8: the two landscape bits
    // swap places, so one shift for the whole mask would give wrong results.
    EXPECT_EQ(session.SupportedInterfaceOrientations(), 16u);
    EXPECT_FALSE(session.ShouldAutorotateToInterfaceOrientation(3));
    EXPECT_TRUE(session.ShouldAutorotateToInterfaceOrientation(4));
    // Leaves all four orientations allowed for whatever uses the shared session next.
    AssetraChangeValidInterfaceOrientations(15);
}

TEST(AssetraSession, FixedSettings) {
    auto& session = Session::Acquire();
    float edge = 0;
    session.GetMaxRenditionLongestEdge(&edge);
    EXPECT_EQ(edge, 1200.0f);
    EXPECT_EQ(session.GetMaxConcurrentNetworkTasks(), 10u);
    EXPECT_TRUE(session.GetUsageRightsFilterShown());
    EXPECT_EQ(session.AnimationTimeMultiplier(), 1.0);
    // A null target is accepted and simply receives nothing.
    session.GetMaxRenditionLongestEdge(nullptr);
}

TEST(AssetraSession, DownloadLocationAndTokenProviderAreReplaced) {
    auto& session = Session::Acquire();
    AssetraChangeDownloadLocation(std::string("file:///tmp/a/"));
    AssetraChangeDownloadLocation(std::string("file:///tmp/b/"));
    // The second location replaces the first; the two are not collected.
    EXPECT_EQ(session.GetDownloadLocation(), std::optional<std::string>("file:///tmp/b/"));
    // Null is a valid value here and is read back as null, which means that no provider is
    // installed.
    AssetraChangeQISInterface(nullptr);
    EXPECT_EQ(session.GetQISInterface(), nullptr);
}

// Services 0, 1 and 2 select the Skyvault, Flickr and Google texts, and other numbers, -1
// included, fall back to general ones. Result 0 has no message at all. In the rows below, results
// 1, 2, 4 and 9 give a text that names no service, while 3 and the remaining codes depend on the
// service. Result 7 gives the Skyvault text for services 0 to 2 and the general one for 3.
TEST(AssetraSession, AlertTextsByServiceAndResult) {
    const std::string skyvaultBad =
        "$$$/AssetraMui/DataSource/Skyvault/Error/BadRequest=Skyvault has encountered an error. Check your Internet "
        "connection. If the problem persists, try signing out and back in again.";
    const std::string noNetwork =
        "$$$/AssetraMui/Error/NoNetworkConnection=No Internet connection. Please check your network connection.";
    const std::string genericNotResponding =
        "$$$/AssetraMui/Error/ServerNotResponding=The server is not responding. Please check your network "
        "connection.  If the problem persists, try signing out and back in again.";
    const struct {
        int service;
        int result;
        std::optional<std::string> expected;
    } cases[] = {
        {0, 0, std::nullopt},
        {1, 0, std::nullopt},
        {0, 1, noNetwork},
        {2, 1, noNetwork},
        {5, 1, noNetwork},
        {1, 2, "$$$/AssetraMui/Error/NetworkConnectionLost=Connection with the Internet was lost. Please check your "
               "network connection."},
        {0, 3, "$$$/AssetraMui/DataSource/Skyvault/Error/ServerNotResponding=Skyvault is not responding. Please "
               "check your network connection.  If the problem persists, try signing out and back in again."},
        {1, 3, "$$$/AssetraMui/DataSource/Flickr/Error/ServerNotRespondingAlt=Flickr is not responding. Please check "
               "your network connection."},
        {2, 3, "$$$/AssetraMui/DataSource/Google/Error/ServerNotRespondingAlt=Google is not responding. Please check "
               "your network connection."},
        {3, 3, genericNotResponding},
        {-1, 3, genericNotResponding},
        {2, 4, "$$$/AssetraMui/Error/RoamingNotAvailable=Roaming service not available in this area. Please check "
               "your network connection."},
        {0, 7, skyvaultBad},
        {1, 7, skyvaultBad},
        {2, 7, skyvaultBad},
        {1, 9, "$$$/AssetraMui/Error/NotFound=File was not found"},
        {0, 5, skyvaultBad},
        {0, 12, skyvaultBad},
        {1, 11, "$$$/AssetraMui/DataSource/Flickr/Error/BadRequestAlt=Flickr has encountered an error. Check your "
                "Internet connection."},
        {2, 5, "$$$/AssetraMui/DataSource/Google/Error/BadRequestAlt=Google has encountered an error. Check your "
               "Internet connection."},
        {3, 6, "$$$/AssetraMui/Error/BadRequest=The server encountered an error. Check your Internet connection. If "
               "the problem persists, try signing out and back in again."},
        {3, 7, "$$$/AssetraMui/Error/BadRequest=The server encountered an error. Check your Internet connection. If "
               "the problem persists, try signing out and back in again."},
    };
    // The messages are compared with their keys, because GetAlertBoxMessage does not translate.
    for (const auto& c : cases)
        EXPECT_EQ(Session::GetAlertBoxMessage(c.service, c.result), c.expected) << c.service << "/" << c.result;
}

TEST(AssetraSession, AlertBoxShowsTheTranslatedTextsWithoutATitle) {
    host::HeadlessHost host;
    host.makeWindow();
    // With the default translation the expected text is the part after the equals sign, whatever
    // handler was installed earlier.
    AssetraChangeHandler_TranslateZString(nullptr);
    Session::Acquire().ShowAlertBox("$$$/AssetraMui/Error/NotFound=File was not found", Session::kAlertButtonOK);
    std::vector<std::shared_ptr<ui::AlertView>> alerts;
    // ShowAlertBox returns no alert to inspect, so the test looks for it among the direct subviews
    // of the visible windows.
    for (const auto& window : ui::Window::visibleWindowsOnScreen(ui::Screen::mainScreen()))
        for (const auto& view : window->subviews())
            if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(view)) alerts.push_back(alert);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "");
    EXPECT_EQ(alerts[0]->message(), "File was not found");
    ASSERT_EQ(alerts[0]->numberOfButtons(), 1);
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(alerts[0]->cancelButtonIndex()), "OK");
    // Closes the alert without animation, so that it does not stay up beyond this test.
    alerts[0]->dismissWithClickedButtonIndex(0, false);
}

TEST(AssetraSession, ShownScreenStackPushesOnceAndPopsOnlyItsTop) {
    auto& session = Session::Acquire();
    // The session is shared, so sizes are compared with what is already on the stack instead of
    // with zero.
    const auto before = session.GetShownViewControllers().size();
    auto a = std::make_shared<ui::ViewController>();
    auto b = std::make_shared<ui::ViewController>();
    session.ViewControllerWasShown(a);
    // Reporting the screen that is already on top again adds nothing; a second entry would need a
    // second hide to go away.
    session.ViewControllerWasShown(a);
    EXPECT_EQ(session.GetShownViewControllers().size(), before + 1);
    session.ViewControllerWasShown(b);
    // Hiding a screen below the top is ignored, so b stays the last entry and the size does not
    // change.
    session.ViewControllerWasHidden(a);  // not on top
    EXPECT_EQ(session.GetShownViewControllers().size(), before + 2);
    EXPECT_EQ(session.GetShownViewControllers().back(), b);
    // Taken off in reverse order, since a hide works on the top entry alone; the stack ends at the
    // size it had before.
    session.ViewControllerWasHidden(b);
    session.ViewControllerWasHidden(a);
    EXPECT_EQ(session.GetShownViewControllers().size(), before);
}

// Keeps the result and the array of one call together, so that a missing array can be told from an
// empty one afterwards.
struct CompletionCall {
    AssetraResult result;
    std::optional<TavexAssetraAssetArray> assets;
};

// Five calls are recorded in order and then checked by index. An empty array is a success with
// nothing in it, while a missing array or a null asset is a cancel. A single asset reaches the
// handler as an array of one.
TEST(AssetraSession, CompletionCallsTellSuccessFromCancel) {
    std::vector<CompletionCall> calls;
    TavexAssetraCompletionHandler record = [&](AssetraResult r, const std::optional<TavexAssetraAssetArray>& a) {
        calls.push_back({r, a});
    };
    // The record carries a null picture, yet its call counts as a success: what decides is whether
    // there is a record, not what it contains.
    auto asset = TavexAssetraMUIAssetInstance::assetWithImage(nullptr);

    Session::InvokeCompletionHandler(record, TavexAssetraAssetArray{});
    Session::InvokeCompletionHandler(record, std::optional<TavexAssetraAssetArray>{});
    Session::InvokeCompletionHandler(record, TavexAssetraAssetPtr(asset));
    Session::InvokeCompletionHandler(record, TavexAssetraAssetPtr());
    Session::InvokeCompletionHandlerWithCancel(record);
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].result, AssetraResultSuccess);
    ASSERT_TRUE(calls[0].assets);
    EXPECT_TRUE(calls[0].assets->empty());
    EXPECT_EQ(calls[1].result, AssetraResultCancelled);
    EXPECT_FALSE(calls[1].assets);
    EXPECT_EQ(calls[2].result, AssetraResultSuccess);
    ASSERT_TRUE(calls[2].assets);
    ASSERT_EQ(calls[2].assets->size(), 1u);
    EXPECT_EQ(calls[2].assets->front(), asset);
    EXPECT_EQ(calls[3].result, AssetraResultCancelled);
    EXPECT_EQ(calls[4].result, AssetraResultCancelled);

    std::vector<AssetraResult> uploads;
    // Uploads have no assets to hand over, so their handler hears the result alone.
    Session::InvokeCompletionHandlerForUpload([&](AssetraResult r) { uploads.push_back(r); });
    Session::InvokeCompletionHandlerWithCancelForUpload([&](AssetraResult r) { uploads.push_back(r); });
    EXPECT_EQ(uploads, (std::vector<AssetraResult>{AssetraResultSuccess, AssetraResultCancelled}));

    // No block, and a block that throws: nothing escapes.
    Session::InvokeCompletionHandler(nullptr, TavexAssetraAssetArray{});
    Session::InvokeCompletionHandlerWithCancel(nullptr);
    Session::InvokeCompletionHandlerForUpload(nullptr);
    EXPECT_NO_THROW(Session::InvokeCompletionHandler(
        [](AssetraResult, const std::optional<TavexAssetraAssetArray>&) { throw std::runtime_error("x"); },
        TavexAssetraAssetArray{}));
    // The thrown int does not derive from std::exception, so a catch for that type alone would let
    // it through.
    EXPECT_NO_THROW(Session::InvokeCompletionHandlerWithCancelForUpload([](AssetraResult) { throw 1; }));
}

TEST(AssetraSession, EntryPointsDropExceptionsFromTheHost) {
    // A translation handler that throws is the host's business once it is called, not while installing it.
    EXPECT_NO_THROW(AssetraChangeHandler_TranslateZString([](const std::string&) -> std::string { throw 1; }));
    // The shared session would otherwise keep the throwing handler and call it at the next
    // translation.
    AssetraChangeHandler_TranslateZString(nullptr);
}

// A resource folder with the usage-rights address configured and a few localisations.
class UsageRightsTest : public ::testing::Test {
protected:
    // Prepares what the address lookup depends on: a bundle folder with localisations, the
    // language variables and a URL handler. The saved values let TearDown undo the changes to the
    // environment.
    void SetUp() override {
        // DORVO_HOME has to be set for the run, since the path is built straight from its value.
        folder_ = std::filesystem::path(std::getenv("DORVO_HOME")) / "usage-rights-bundle";
        // The folders stay empty; their names alone tell the bundle which languages it has.
        for (const char* l : {"en", "fr", "de", "ja", "it", "es", "pt"})
            std::filesystem::create_directories(folder_ / (std::string(l) + ".lproj"));
        for (const char* variable : {"LANGUAGE", "LC_ALL"}) {
            const char* value = std::getenv(variable);
            // An unset variable is saved as no value, not as an empty string, so TearDown can
            // unset it again.
            saved_.emplace_back(variable, value ? std::optional<std::string>(value) : std::nullopt);
        }
        application_ = ui::Application::sharedApplication();
        // Addresses are collected instead of opened, and returning true reports success to the
        // caller. The handler captures this, so it has to be removed before the fixture is
        // destroyed.
        application_->setOpenURLHandler([this](const std::string& url) {
            opened_.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // Drops the test bundle, so later tests do not read the Info.plist written here.
        ns::Bundle::setMain(nullptr);
        for (const auto& [variable, value] : saved_) {
            if (value) setenv(variable.c_str(), value->c_str(), 1); else unsetenv(variable.c_str());
        }
        application_->setOpenURLHandler(nullptr);
    }
    // Sets both variables, so that a value left in one cannot override the choice. For "fr" LC_ALL
    // becomes "fr_ZZ.UTF-8" and LANGUAGE "fr".
    static void chooseLanguage(const std::string& language) {
        setenv("LC_ALL", (language + "_ZZ.UTF-8").c_str(), 1);
        setenv("LANGUAGE", language.c_str(), 1);
    }
    // Writes a new Info.plist and makes its folder the main bundle. An empty address leaves the
    // key out altogether, which is how the tests get a bundle without one. The address goes into
    // the XML unescaped, so it must not contain characters such as & or <.
    void configure(const std::string& address) {
        std::ofstream info(folder_ / "Info.plist");
        info << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
        if (!address.empty()) info << "<key>" << Session::kUsageRightsURLKey << "</key><string>" << address << "</string>";
        info << "</dict></plist>\n";
        // Closing flushes the text to disk before the bundle is created from the folder; otherwise
        // it could find a partial file.
        info.close();
        // A new Bundle object for each call keeps nothing from the one used for an earlier
        // address.
        ns::Bundle::setMain(std::make_shared<ns::Bundle>(folder_.string()));
    }

    std::filesystem::path folder_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::shared_ptr<ui::Application> application_;
    std::vector<std::string> opened_;
};

// The suffix is not always the language code: Japanese takes "_jp", not "_ja". Portuguese has a
// folder in the bundle but gets the plain address, just as English does.
TEST_F(UsageRightsTest, AddressTakesTheLanguageSuffix) {
    const std::string address = "https://usage.example/go/usagerights_zazeziroz";
    const struct {
        const char* language;
        const char* suffix;
    } cases[] = {{"fr", "_fr"}, {"de", "_de"}, {"ja", "_jp"}, {"it", "_it"}, {"es", "_es"}, {"pt", ""}, {"en", ""}};
    for (const auto& c : cases) {
        chooseLanguage(c.language);
        configure(address);
        // Emptied for each language, so the comparison below also proves that exactly one address
        // was opened.
        opened_.clear();
        Session::Acquire().LaunchUsageRightsURL();
        EXPECT_EQ(opened_, std::vector<std::string>{address + c.suffix}) << c.language;
    }
}

TEST_F(UsageRightsTest, NothingOpensWithoutAnEncryptedAddress) {
    // Japanese would add a suffix, so the test also shows that a suffix does not make an unusable
    // address open.
    chooseLanguage("ja");
    // Covers a missing key, two other schemes and a text that begins like https but lacks the
    // colon.
    for (const char* address : {"", "http://usage.example/go/usagerights_zazeziroz", "ftp://x", "HTTPS//x"}) {
        configure(address);
        Session::Acquire().LaunchUsageRightsURL();
    }
    // The list is not cleared between the addresses, so one check at the end covers all four.
    EXPECT_TRUE(opened_.empty());
}

// The condition text, file and line are passed in too, but the result code is what a catcher reads
// back.
TEST(AssetraError, KeepsOnlyItsResult) {
    try {
        throw assetra::mui::Error(AssetraResultPreconditionFailed, "target.connection != NULL", __FILE__, __LINE__);
    } catch (const assetra::mui::Error& e) {
        EXPECT_EQ(e.GetResult(), AssetraResultPreconditionFailed);
    }
}

}  // namespace
