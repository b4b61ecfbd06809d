/*
 * Runs the command prepared for the pressed button and keeps the activity blocker in step with its
 * outcome. The phase joins the two sides: a click raises the blocker only while no outcome has
 * come in, and an outcome lowers it only if this alert raised it. Commands, busy flags and the
 * activity message must be set before the click, and the command must report through responder()
 * for the blocker to go away.
 */
#include "app/Classes/view/components/command_confirmation_alert.h"

#include "framework/Classes/services/kpx_localize_z_string.h"
#include "framework/Classes/uikit/kpx_activity_blocker.h"
#include "platform/foundation/run_loop.h"
#include "platform/uikit/application.h"

std::shared_ptr<CommandConfirmationAlert> CommandConfirmationAlert::alertWithTitle(const std::string& title,
                                                                                   const std::string& message,
                                                                                   const std::string& cancel,
                                                                                   const std::string& proceed) {
    auto alert = std::make_shared<CommandConfirmationAlert>(kpx::LocalizeZString(title), kpx::LocalizeZString(message),
                                                            kpx::LocalizeZString(cancel), kpx::LocalizeZString(proceed));
    // Done here and not in the constructor, because shared_from_this() works only once a
    // shared_ptr owns the alert.
    alert->setDelegate(std::static_pointer_cast<CommandConfirmationAlert>(alert->shared_from_this()));
    return alert;
}

CommandConfirmationAlert::CommandConfirmationAlert(std::string title, std::string message, const std::string& cancel,
                                                   const std::string& proceed)
    : ui::AlertView(std::move(title), std::move(message), {}, cancel, {proceed}) {
    // Result and fault share one handler: either way the command is over and the wait ends.
    registerSelector("handleResult:", [this](const ns::Variant&) { handleOutcome(); });
    registerSelector("handleFault:", [this](const ns::Variant&) { handleOutcome(); });
}

void CommandConfirmationAlert::onOk(std::shared_ptr<Invocation> command, bool showBusy) {
    okCommand_ = std::move(command);
    okShowsBusy_ = showBusy;
}

void CommandConfirmationAlert::onCancel(std::shared_ptr<Invocation> command, bool showBusy) {
    cancelCommand_ = std::move(command);
    cancelShowsBusy_ = showBusy;
}

std::shared_ptr<KPXCommandResponder> CommandConfirmationAlert::responder() {
    return KPXCommandResponder::withTarget(shared_from_this(), "handleResult:", "handleFault:");
}

void CommandConfirmationAlert::show() {
    // Read before the alert appears, so the blocker later covers the window that was key at this
    // moment.
    keyWindow_ = ui::Application::sharedApplication()->keyWindow();
    ui::AlertView::show();
}

void CommandConfirmationAlert::alertViewClickedButtonAtIndex(ui::AlertView&, int index) {
    // Held for the whole click: the command may drop the last other reference.
    auto self = shared_from_this();
    const bool cancel = index == cancelButtonIndex();
    // Any index other than the cancel button's counts as consent.
    const auto command = cancel ? cancelCommand_ : okCommand_;
    const bool showsBusy = cancel ? cancelShowsBusy_ : okShowsBusy_;
    if (command) {
        command->invoke();
        // A command that answered during the invocation has already moved the phase on.
        if (showsBusy && phase_ == kNothingRun) {
            KPXActivityBlocker::show(keyWindow_.lock());
            if (activityMessage_) KPXActivityBlocker::showMessage(*activityMessage_);
            phase_ = kBlockerShown;
        }
    }
    // Both commands are dropped, whichever button was pressed, so a second click finds nothing to
    // run.
    okCommand_ = nullptr;
    cancelCommand_ = nullptr;
}

void CommandConfirmationAlert::handleOutcome() {
    // A second outcome finds the phase already moved on and schedules no further hide.
    if (phase_ == kBlockerShown) {
        // Bound to the blocker's class, not to the alert, which may be gone by the next pass.
        ns::RunLoop::main().performBlockAfterDelay(KPXActivityBlocker::classObject(), "hideAfterCommand",
                                                   [] { KPXActivityBlocker::hide(); }, 0);
    }
    // Set even when no blocker is up: this is what stops a click still in progress from raising
    // one.
    phase_ = kOutcomeReceived;
}
