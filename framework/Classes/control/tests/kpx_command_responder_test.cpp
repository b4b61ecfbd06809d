/*
 * Checks how a command's outcome travels from a responder to the selectors of a target. The
 * targets and a fake error presenter all append to one log, so comparing the whole log checks both
 * which calls were made and their order. The fixture installs the presenter before each test and
 * takes it out afterwards, because it is shared by the whole process. The last test does without
 * the fixture and covers the making of responders, where a selector the target lacks throws.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Classes/control/kpx_any_command.h"
#include "framework/Classes/control/kpx_command_responder.h"
#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/services/kpx_error_presenter.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "platform/foundation/exception.h"

namespace {

using Log = std::vector<std::string>;

// Records its outcomes under its name.
class ResponderTarget : public ns::Object {
public:
    // The handlers keep a reference to the log, so the log must outlive the target. The name is
    // copied, because the parameter is gone once the constructor returns.
    ResponderTarget(Log& log, std::string name) {
        registerSelector("didSucceed:", [&log, name](const ns::Variant& result) {
            log.push_back(name + ".result(" + result.stringValue("nil") + ")");
        });
        registerSelector("didFail:", [&log, name](const ns::Variant& error) {
            log.push_back(name + ".fault(" + (error.error() ? error.error()->localizedDescription() : "nil") + ")");
        });
    }
};

class ResponderErrorPresenter : public IKPXErrorPresenter {
public:
    explicit ResponderErrorPresenter(Log& log) : log_(log) {}
    void presentError(const ns::ErrorPtr& error) override {
        // Writes to the same log as the targets, which lets a test tell whether the error was
        // shown before or after a target heard of it.
        log_.push_back("presented(" + (error ? error->localizedDescription() : "nil") + ")");
    }

private:
    Log& log_;
};

class CommandResponderTest : public testing::Test {
protected:
    // The presenter refers to the fixture's log, so TearDown has to uninstall it before that log
    // is destroyed.
    void SetUp() override { KPXErrorPresenter::setInstance(std::make_shared<ResponderErrorPresenter>(log)); }
    void TearDown() override { KPXErrorPresenter::setInstance(nullptr); }

    // Declared before the error, so it is constructed first and destroyed last.
    kpx::testing::TextsForTesting texts;
    Log log;
    // The text has the form key=default; the expected logs contain just the part after the equals
    // sign, "Could not draw".
    ns::ErrorPtr error = kpx::NSCommandFailed("$$$/BeginStrokeHandler/Failed=Could not draw", nullptr);
};

TEST_F(CommandResponderTest, ForwardingResponders) {
    auto target = std::make_shared<ResponderTarget>(log, "t");
    // Each case sends one result and then one fault. An empty selector mutes its half: with "" and
    // "didFail:" the log holds the fault alone. A null target or a default-made responder mutes
    // both.
    const struct {
        std::shared_ptr<KPXCommandResponder> responder;
        Log expected;
    } cases[] = {
        {KPXCommandResponder::withTarget(target, "didSucceed:", "didFail:"),
         {"t.result(done)", "t.fault(Could not draw)"}},
        {KPXCommandResponder::withTarget(target, "", "didFail:"), {"t.fault(Could not draw)"}},
        {KPXCommandResponder::withTarget(target, "didSucceed:", ""), {"t.result(done)"}},
        {KPXCommandResponder::withTarget(nullptr, "didSucceed:", "didFail:"), {}},
        {std::make_shared<KPXCommandResponder>(), {}},
    };
    for (const auto& c : cases) {
        log.clear();
        c.responder->result(ns::Variant("done"));
        c.responder->fault(error);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(CommandResponderTest, AReleasedTargetIsNotCalled) {
    auto target = std::make_shared<ResponderTarget>(log, "t");
    auto responder = KPXCommandResponder::withTarget(target, "didSucceed:", "didFail:");
    EXPECT_EQ(responder->resultTarget(), target);
    EXPECT_EQ(responder->faultTarget(), target);
    target.reset();  // the responder holds it weakly
    responder->result(ns::Variant("done"));
    responder->fault(error);
    EXPECT_TRUE(log.empty());
}

TEST_F(CommandResponderTest, ChainsCallTheFirstThenTheSecond) {
    auto first = KPXCommandResponder::withTarget(std::make_shared<ResponderTarget>(log, "gone"), "didSucceed:", "didFail:");
    auto a = std::make_shared<ResponderTarget>(log, "a");
    auto b = std::make_shared<ResponderTarget>(log, "b");
    auto chain = KPXCommandResponder::chain(KPXCommandResponder::withTarget(a, "didSucceed:", "didFail:"),
                                            KPXCommandResponder::withTarget(b, "didSucceed:", "didFail:"));
    // An empty Variant has no string value, so the targets log "nil". Both halves hear the result
    // before the fault is sent.
    chain->result(ns::Variant());
    chain->fault(error);
    EXPECT_EQ(log, (Log{"a.result(nil)", "b.result(nil)", "a.fault(Could not draw)", "b.fault(Could not draw)"}));

    log.clear();
    // A null half is skipped. Two null halves still give an object that can be called, and its
    // fault adds nothing to the log.
    auto partial = KPXCommandResponder::chain(nullptr, KPXCommandResponder::withTarget(b, "didSucceed:", "didFail:"));
    partial->result(ns::Variant("x"));
    KPXCommandResponder::chain(nullptr, nullptr)->fault(error);
    EXPECT_EQ(log, (Log{"b.result(x)"}));
}

TEST_F(CommandResponderTest, TheErrorResponderShowsFaultsAfterTheCallerSawThem) {
    auto caller = std::make_shared<ResponderTarget>(log, "caller");
    auto responder = KPXAnyCommand::errorResponder(KPXCommandResponder::withTarget(caller, "didSucceed:", "didFail:"));
    // The second link is one shared instance, so comparing pointers is enough here.
    EXPECT_EQ(responder->second(), KPXErrorCommandResponder::errorCommandResponder());
    EXPECT_EQ(KPXErrorCommandResponder::errorCommandResponder(), KPXErrorCommandResponder::errorCommandResponder());
    responder->result(ns::Variant("done"));
    responder->fault(error);
    EXPECT_EQ(log, (Log{"caller.result(done)", "caller.fault(Could not draw)", "presented(Could not draw)"}));

    // Without a caller's responder results go nowhere and faults are only shown.
    log.clear();
    auto bare = KPXAnyCommand::errorResponder(nullptr);
    EXPECT_EQ(bare->first(), nullptr);
    bare->result(ns::Variant("done"));
    bare->fault(error);
    EXPECT_EQ(log, (Log{"presented(Could not draw)"}));

    // Without a presenter a fault is dropped.
    log.clear();
    KPXErrorPresenter::setInstance(nullptr);
    // This responder was made while a presenter was installed and still shows nothing now, so the
    // presenter is looked up when a fault arrives and not when the responder is made.
    bare->fault(error);
    KPXAnyCommand::presentError(error);
    EXPECT_TRUE(log.empty());
}

TEST_F(CommandResponderTest, ShortCommandsPresentTheirFailures) {
    // The description of the underlying error follows the command's own text on a new line, giving
    // "Could not draw", a line break and "bad stroke".
    KPXAnyCommand::presentError(kpx::NSCommandFailed("$$$/BeginStrokeHandler/Failed=Could not draw",
                                                     kpx::NSLogicError("bad stroke")));
    EXPECT_EQ(log, (Log{"presented(Could not draw\nbad stroke)"}));
}

}  // namespace

namespace {

TEST(CommandResponderSelectors, ASelectorTheTargetDoesNotAnswerIsRefusedWhereTheResponderIsMade) {
    Log log;
    auto target = std::make_shared<ResponderTarget>(log, "t");
    // Only selectors that are not empty are checked: the pair of empty strings passes although
    // nothing is registered under that name. Names must match whole, so "didSucceed" without its
    // colon is refused.
    const struct {
        const char* result;
        const char* fault;
        bool accepted;
    } cases[] = {
        {"didSucceed:", "didFail:", true},
        {"didSucceed:", "", true},
        {"", "", true},
        {"didSucceed", "didFail:", false},  // a near miss of the registered name
        {"didSucceed:", "duplicateItemsFinished", false},
        {"missing", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.result) + " / " + c.fault);
        if (c.accepted)
            EXPECT_NO_THROW(KPXCommandResponder::withTarget(target, c.result, c.fault));
        else
            EXPECT_THROW(KPXCommandResponder::withTarget(target, c.result, c.fault), ns::Exception);
    }
    // No target: the outcome has nowhere to go, which is allowed.
    EXPECT_NO_THROW(KPXCommandResponder::withTarget(nullptr, "missing", "missing"));
    // Making a responder checks the selectors without calling them.
    EXPECT_TRUE(log.empty());
}

}  // namespace
