#pragma once
// An alert that asks the user to confirm, then runs the command prepared for the pressed button,
// optionally behind the activity blocker until that command reports back through responder().

#include <memory>
#include <optional>
#include <string>

#include "app/Classes/view/components/invocation.h"
#include "framework/Classes/control/kpx_command_responder.h"
#include "platform/uikit/alert_view.h"

class CommandConfirmationAlert : public ui::AlertView, public ui::AlertViewDelegate {
public:
    enum Phase { kNothingRun = 0, kBlockerShown = 1, kOutcomeReceived = 2 };

    // The four texts are Z-strings; the alert is its own delegate.
    static std::shared_ptr<CommandConfirmationAlert> alertWithTitle(const std::string& title,
                                                                    const std::string& message,
                                                                    const std::string& cancel,
                                                                    const std::string& proceed);

    CommandConfirmationAlert(std::string title, std::string message, const std::string& cancel,
                             const std::string& proceed);

    void onOk(std::shared_ptr<Invocation> command, bool showBusy);
    void onCancel(std::shared_ptr<Invocation> command, bool showBusy);

    // A new responder for the command the invocation starts: its outcome ends the busy display.
    std::shared_ptr<KPXCommandResponder> responder();

    // Remembers the key window (the blocker covers it), then shows the alert.
    void show();

    const std::optional<std::string>& activityMessage() const { return activityMessage_; }
    void setActivityMessage(std::optional<std::string> message) { activityMessage_ = std::move(message); }
    const std::shared_ptr<Invocation>& okCommand() const { return okCommand_; }
    const std::shared_ptr<Invocation>& cancelCommand() const { return cancelCommand_; }
    bool okShowsBusy() const { return okShowsBusy_; }
    bool cancelShowsBusy() const { return cancelShowsBusy_; }
    std::shared_ptr<ui::Window> keyWindow() const { return keyWindow_.lock(); }
    int phase() const { return phase_; }

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;

private:
    void handleOutcome();

    std::shared_ptr<Invocation> okCommand_, cancelCommand_;
    bool okShowsBusy_ = false, cancelShowsBusy_ = false;
    std::optional<std::string> activityMessage_;
    std::weak_ptr<ui::Window> keyWindow_;
    int phase_ = kNothingRun;
};
