#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/services/kpx_alert_error_presenter.h"
#include "framework/Classes/services/kpx_error_presenter.h"
#include "framework/Classes/services/kpx_host_strings.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"

namespace {

class RecordingAlertDisplay : public KPXAlertDisplay {
public:
    void showAlert(const KPXAlert& alert) override { alerts.push_back(alert); }
    std::vector<KPXAlert> alerts;
};

class ErrorPresenterTest : public testing::Test {
protected:
    void SetUp() override {
        kpx::RegisterHostStrings(std::make_shared<kpx::testing::TestHostStrings>());
        KPXAlertErrorPresenter::setAlertDisplay(display);
    }
    void TearDown() override {
        KPXAlertErrorPresenter::setAlertDisplay(nullptr);
        KPXErrorPresenter::setInstance(nullptr);
        kpx::RegisterHostStrings(nullptr);
    }

    kpx::testing::TextsForTesting texts;
    std::shared_ptr<RecordingAlertDisplay> display = std::make_shared<RecordingAlertDisplay>();
};

TEST_F(ErrorPresenterTest, TheSlotHoldsTheInstalledPresenter) {
    EXPECT_EQ(KPXErrorPresenter::instance(), nullptr);
    auto alert = KPXErrorPresenter::alertPresenter();
    EXPECT_NE(std::dynamic_pointer_cast<KPXAlertErrorPresenter>(alert), nullptr);
    EXPECT_NE(KPXErrorPresenter::alertPresenter(), alert);  // a new one each time
    KPXErrorPresenter::setInstance(alert);
    EXPECT_EQ(KPXErrorPresenter::instance(), alert);
    auto null = KPXErrorPresenter::nullPresenter();
    EXPECT_NE(std::dynamic_pointer_cast<KPXNullErrorPresenter>(null), nullptr);
    KPXErrorPresenter::setInstance(null);
    EXPECT_EQ(KPXErrorPresenter::instance(), null);
    null->presentError(ns::Error::make("Other", 1));
    EXPECT_TRUE(display->alerts.empty());
    KPXErrorPresenter::setInstance(nullptr);
    EXPECT_EQ(KPXErrorPresenter::instance(), nullptr);
}

TEST_F(ErrorPresenterTest, AlertsTakeTheErrorsTitleOrTheHostsDefault) {
    texts.translate("$$$/Application/ErrorDialog/OK", "D'accord");
    auto presenter = KPXErrorPresenter::alertPresenter();
    const struct {
        ns::ErrorPtr error;
        std::string title;
        std::string message;
    } cases[] = {
        {ns::Error::make("Other", 2, {{ns::NSLocalizedDescriptionKey, "Disk full"}}), "Error", "Disk full"},
        {kpx::NSCommandFailed("$$$/BeginStrokeHandler/Failed=Could not draw", nullptr), "Error", "Could not draw"},
        {kpx::NSCommandFailed("$$$/Save/Failed=Could not save", "$$$/Save/Title=Saving", kpx::NSLogicError("io")),
         "Saving", "Could not save\nio"},
    };
    for (const auto& c : cases) presenter->presentError(c.error);
    ASSERT_EQ(display->alerts.size(), std::size(cases));  // one new alert per error
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(display->alerts[i].title, std::optional<std::string>(cases[i].title));
        EXPECT_EQ(display->alerts[i].message, cases[i].message);
        EXPECT_EQ(display->alerts[i].cancelButtonTitle, std::optional<std::string>("D'accord"));
    }
}

TEST_F(ErrorPresenterTest, NothingToShowOrNowhereToShowIt) {
    auto presenter = KPXErrorPresenter::alertPresenter();
    presenter->presentError(nullptr);
    EXPECT_TRUE(display->alerts.empty());

    // Before the host registers its strings the alert has no default title and no button text.
    kpx::RegisterHostStrings(nullptr);
    presenter->presentError(ns::Error::make("Other", 2));
    ASSERT_EQ(display->alerts.size(), 1u);
    EXPECT_EQ(display->alerts[0].title, std::nullopt);
    EXPECT_EQ(display->alerts[0].cancelButtonTitle, std::nullopt);

    KPXAlertErrorPresenter::setAlertDisplay(nullptr);
    presenter->presentError(ns::Error::make("Other", 2));
    EXPECT_EQ(display->alerts.size(), 1u);
}

}  // namespace
