#pragma once
// Sends the open page to the desktop product: signs the user in first when needed, saves the page
// without closing it, copies the saved document to a temporary place and hands the copy to the
// accounts subsystem's desktop-push request.

#include <memory>
#include <set>

#include "app/Classes/control/commands/any_command.h"
#include "framework/Classes/control/kpx_command_responder.h"
#include "framework/Classes/model/kpx_document.h"

class PushToDesktopCommand : public AnyCommand {
public:
    static constexpr const char* kFailedText =
        "$$$/PushToDesktop/Failed=Failed to send to desktop application. Please try again.";
    // The vector-illustration product.
    static constexpr int kVectraneApplication = 1;

    // result (nil) after a completed push; fault with the error of a failed save, copy or upload (also
    // presented). No answer when there is nothing to push or the user did not sign in.
    static void pushToVectraneWithResponder(std::shared_ptr<KPXCommandResponder> responder);
    static void pushToDesktopInternal(int application, std::shared_ptr<KPXCommandResponder> responder);
};

// Receives the save's outcome and pushes the saved copy; kept alive by pushRequestSet until the push
// has ended.
class PushToDesktopResponder : public KPXCommandResponder {
public:
    static std::set<std::shared_ptr<PushToDesktopResponder>>& pushRequestSet();
    static std::shared_ptr<PushToDesktopResponder> make(std::shared_ptr<KPXDocument> document, int application,
                                                        std::shared_ptr<KPXCommandResponder> responder);
    PushToDesktopResponder(std::shared_ptr<KPXDocument> document, int application,
                           std::shared_ptr<KPXCommandResponder> responder);

    void result(const ns::Variant& object) override;
    void fault(const ns::ErrorPtr& error) override;

    const std::shared_ptr<KPXDocument>& document() const { return document_; }
    int application() const { return application_; }

private:
    void ended();

    std::shared_ptr<KPXDocument> document_;
    int application_;
    std::shared_ptr<KPXCommandResponder> responder_;
};
