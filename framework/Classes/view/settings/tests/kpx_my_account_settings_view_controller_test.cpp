/*
 * Tests how the My Account page is built and that building it refreshes the account data. The
 * first test uses a page whose hooks only write down their calls, so it sees the layout and the
 * order of the hooks without the account logic behind them. The second opens the real page against
 * the cloud double and counts the requests that arrive there. The model instance, the reachability
 * source and the device idiom are global, so the fixture sets them up for a test and puts them
 * back afterwards.
 */
#include "framework/Classes/view/settings/kpx_my_account_settings_view_controller.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/model/kpx_account_model.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/tests/kpx_account_test_support.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "testing/fake_reachability_source.h"

namespace account_testing {
namespace {

using test_services::IdentityService;

class MyAccountHostStrings : public kpx::testing::TestHostStrings {
public:
    std::string modelClientIDForHostApp() const override { return "dorvo-client"; }
    // A real sentence, so that the welcome text has to wrap and its measured height means
    // something.
    std::string myAccountSettingsViewWelcomeString() const override {
        return "Sign in to Tavex Skyvault to access your files anywhere.";
    }
};

// Records the hooks of the account-state part of the page.
class RecordingPage : public KPXMyAccountSettingsViewController {
public:
    // The hooks do not call the base class, so what the test sees comes from building the page
    // alone. The storage entry also notes how far down the layout had got when the hook ran.
    Lines calls;
    void addAccountStorageUI() override { calls.push_back("storage at " + std::to_string(int(offsetY()))); }
    void updateMyAccountStatus() override { calls.push_back("status"); }
    void updateUserID() override { calls.push_back("user id"); }
    void myAccountButtonAction() override { calls.push_back("button"); }
    void attachModelObservers() override { calls.push_back("attach"); }
};

class MyAccountPageTest : public AccountServiceTest {
protected:
    void SetUp() override {
        AccountServiceTest::SetUp();
        net::Reachability::setDefaultSourceForTesting(network);
        kpx::RegisterHostStrings(std::make_shared<MyAccountHostStrings>());
        // The member's initialiser ran before the host strings were registered, so the model is
        // made again here.
        account = KPXAccountModel::createWithOptions({});  // with the host's client id
        framework->setAccountData(account);
        KPXModel::setInstance(framework);
    }
    void TearDown() override {
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        // Requests still under way finish first, while the model and the network source they may
        // use are in place.
        runUntil([] { return KPXAccountRequest::pendingRequestCount() == 0; });
        KPXModel::setInstance(nullptr);
        net::Reachability::setDefaultSourceForTesting(nullptr);
        AccountServiceTest::TearDown();
    }
    // Counts what the server has received since the test began, so callers compare running totals.
    std::size_t quotaRequests() {
        std::size_t n = 0;
        for (const auto& r : cloud.server().requests()) n += r.path() == "/profile/quota";
        return n;
    }

    std::shared_ptr<testing_support::FakeReachabilitySource> network =
        std::make_shared<testing_support::FakeReachabilitySource>();
    std::shared_ptr<KPXModel> framework = std::make_shared<KPXModel>();
    std::shared_ptr<KPXAccountModel> account = KPXAccountModel::createWithOptions({});
};

// The expected rows follow from the offsets. On the pad the heading ends at 40 + 14 = 54, the
// identity line starts 20 lower at 74, and the button comes 10 below its end, at 74 + 12 + 10 =
// 96. On the phone the heading ends at 34, the identity line starts at 44 and the button at 66.
TEST_F(MyAccountPageTest, BuildsTheAccountBlockForPadAndPhone) {
    struct Case {
        const char* name;
        int idiom;
        float x, y;
        cg::Rect icon, welcomeBox, idLine, contacting, button;
        int lines;
        float contentHeight;
    };
    const Case cases[] = {
        {"pad", kpx::kUserInterfaceIdiomPad, 50, 40, {50, 84, 30, 30}, {90, 89, 565, 200}, {50, 74, 565, 12},
         {50, 74, 565, 12}, {50, 96, 270, 40}, 3, 912},
        {"phone", kpx::kUserInterfaceIdiomPhone, 25, 20, {25, 54, 30, 30}, {60, 59, 250, 200}, {25, 44, 300, 12},
         {25, 54, 300, 12}, {25, 66, 270, 40}, 4, 700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The idiom has to be set before the page is built, because the frames are chosen during
        // the build.
        kpx::UIDeviceSetUserInterfaceIdiom(c.idiom);
        auto page = std::make_shared<RecordingPage>();
        // Asking for the view is what makes the page build itself.
        page->view();
        EXPECT_EQ(page->isIpad(), c.idiom == kpx::kUserInterfaceIdiomPad);
        EXPECT_EQ(page->offsetX(), c.x);
        EXPECT_EQ(page->titleLabel()->text(), "myAccountSettingsViewTitle");
        EXPECT_EQ(page->accountLabel()->frame(), cg::Rect(c.x, c.y, 300, 14));
        EXPECT_EQ(page->accountLabel()->text(), "myAccountSettingsViewSkyvaultString");
        EXPECT_EQ(page->skyvaultIcon()->frame(), c.icon);
        if (c.idiom == kpx::kUserInterfaceIdiomPad) {
            ASSERT_TRUE(page->bannerView());
            EXPECT_EQ(page->bannerView()->frame(), cg::Rect(250, 0, 50, 80));
        } else {
            EXPECT_FALSE(page->bannerView());
        }

        // The welcome text is exactly as high as it needs wrapped to its width, never more than 200.
        const auto& welcome = page->welcomeText();
        const cg::Size needed = cg::measureText(welcome->text(), KPXViewConstants::uiBoldFontWithSize(14),
                                                cg::Size{c.welcomeBox.width(), 200}, cg::LineBreakMode::WordWrap);
        EXPECT_EQ(welcome->frame(), cg::Rect(c.welcomeBox.minX(), c.welcomeBox.minY(), c.welcomeBox.width(),
                                             std::min<float>(needed.height, 200)));
        // Without this check an empty text would pass, since both heights compared above would be
        // 0.
        EXPECT_GT(welcome->frame().height(), 0);
        EXPECT_EQ(welcome->numberOfLines(), c.lines);

        EXPECT_EQ(page->tavexIDLabel()->frame(), c.idLine);
        // The status hook does nothing on this page, so the hidden state checked here is the one
        // the build itself leaves.
        EXPECT_TRUE(page->tavexIDLabel()->isHidden());
        EXPECT_EQ(page->contactingServerLabel()->frame(), c.contacting);
        EXPECT_TRUE(page->contactingServerLabel()->isHidden());
        EXPECT_EQ(page->contactingServerLabel()->text(), "myAccountSettingsViewContactingServerString");
        EXPECT_EQ(page->myAccountButton()->frame(), c.button);
        EXPECT_EQ(page->accountButtonLabel()->frame(), c.button);
        EXPECT_EQ(page->scrollingContentView()->contentSize(), cg::Size(320, c.contentHeight));
        // The hooks in their places: the identity line, then the storage block under the button's row, then
        // the status; the observers once the view has loaded.
        EXPECT_EQ(page->calls, (Lines{"user id", "storage at " + std::to_string(int(c.button.minY())), "status", "attach"}));

        // Sends the event through the button rather than calling the action, which also proves
        // that the two are connected.
        page->myAccountButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        EXPECT_EQ(page->calls.back(), "button");
    }
}

TEST_F(MyAccountPageTest, EveryBuildRefreshesTheAccountData) {
    // The device token has to be in the keychain before refreshFromStorage() reads it. The service
    // then gets an access token directly, with no refresh token.
    KPXKeychain::sharedKeychain()->setStringForKey(IdentityService::kDeviceToken, kKPXAccountLastDeviceTokenKey);
    account->refreshFromStorage(false);
    auto service = std::dynamic_pointer_cast<KPXAccountService>(account->accountService());
    service->resetAccessTokenRefreshTokenDeviceToken(IdentityService::accessToken(1), std::nullopt,
                                                     IdentityService::kDeviceToken);
    // A new page is built in each round and must add exactly one request, so the total equals the
    // number of pages opened.
    for (std::size_t opened = 1; opened <= 2; ++opened) {
        auto page = KPXMyAccountSettingsViewController::createController();
        page->view();
        // The request is answered asynchronously; the count and the figures below are only settled
        // once nothing is pending.
        ASSERT_TRUE(runUntil([&] { return KPXAccountRequest::pendingRequestCount() == 0; }));
        EXPECT_EQ(quotaRequests(), opened);
    }
    EXPECT_EQ(account->storageQuota(), 2);
    EXPECT_EQ(account->storageUsed(), 1.25f);

    // Signed out: nothing is asked.
    account->setAuthenticationState(KPXAccountModel::kSignedOut);
    KPXMyAccountSettingsViewController::createController()->view();
    // Gives a wrongly sent request the chance to go out before the total is compared.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(quotaRequests(), 2u);
}

}  // namespace
}  // namespace account_testing
