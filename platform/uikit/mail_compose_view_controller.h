#pragma once
// The mail composer on the desktop: the user checks the recipients, subject and text, then Send writes the
// message with its attachments as a MIME message (".eml") into the outbox folder and hands it to the
// desktop's mail program (xdg-email, through the desktop launcher) to go out. Save writes it to the drafts
// folder instead. The delegate hears the outcome, and dismisses the composer, as on the platform.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/uikit/mime_message.h"
#include "platform/uikit/navigation_controller.h"

namespace ui {

class MailComposeViewController;

enum class MailComposeResult { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    virtual void mailComposeControllerDidFinishWithResult(MailComposeViewController& controller,
                                                          MailComposeResult result, ns::ErrorPtr error) {}
};

class MailComposeViewController : public NavigationController {
public:
    MailComposeViewController();
    static std::shared_ptr<MailComposeViewController> make() { return std::make_shared<MailComposeViewController>(); }

    // Mail can always be written to the outbox, unless a test says otherwise.
    static bool canSendMail();
    // Tests choose the answer; an empty value returns to the outbox's.
    static void setCanSendMailForTesting(std::optional<bool> canSend);

    void setToRecipients(std::vector<std::string> to);
    void setCcRecipients(std::vector<std::string> cc);
    void setBccRecipients(std::vector<std::string> bcc);
    void setSubject(const std::string& subject);
    void setMessageBody(const std::string& body, bool isHTML);
    void addAttachmentData(const ns::Data& data, const std::string& mimeType, const std::string& fileName);
    // The message as it stands, the user's edits of the recipients and subject included.
    MailMessage message() const;

    std::weak_ptr<MailComposeViewControllerDelegate> mailComposeDelegate() const { return mailDelegate_; }
    void setMailComposeDelegate(std::weak_ptr<MailComposeViewControllerDelegate> d) { mailDelegate_ = std::move(d); }

    // The user's choices (the bar's Cancel, Save and Send buttons call these).
    void send();
    void saveDraft();
    void cancel();
    // The message file the last send or save wrote.
    const std::string& lastMessagePath() const { return lastPath_; }

    static std::string outboxDirectory();
    static std::string draftsDirectory();

    void loadView() override;

private:
    class ComposeView;
    // Writes the message and its attachments into a new entry of `folder`; the .eml path or "".
    std::string writeMessage(const std::string& folder, ns::ErrorPtr* error);
    void finish(MailComposeResult result, ns::ErrorPtr error);
    void handToMailProgram(const std::string& attachmentsFolder);

    MailMessage message_;
    std::shared_ptr<ViewController> compose_;
    std::weak_ptr<MailComposeViewControllerDelegate> mailDelegate_;
    std::string lastPath_;
    std::shared_ptr<ns::Object> buttonTarget_;
};

using MailComposeViewControllerPtr = std::shared_ptr<MailComposeViewController>;

}  // namespace ui
