/*
 * Runs a compose screen as a navigation controller whose one page is a private form, and turns the
 * form's contents into files. Setters store into message_ and, where a field shows the value and
 * the form is loaded, into that field too; message() merges the two. send and saveDraft both go
 * through writeMessage, which writes the attachment files and then the .eml, and both report
 * through finish. send also passes the finished files to the mail program in between. An empty
 * path from writeMessage means failure.
 */
#include "platform/uikit/mail_compose_view_controller.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/strings.h"
#include "platform/foundation/uuid.h"
#include "platform/uikit/desktop_launcher.h"
#include "platform/uikit/label.h"
#include "platform/uikit/navigation_item.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/text_field.h"

namespace ui {

namespace {
// -1: no test override.
std::atomic<int> canSendMailOverride{-1};
}  // namespace

bool MailComposeViewController::canSendMail() {
    // Three states in one atomic: -1 (no override) and 1 both answer true, and only 0 answers
    // false.
    const int forced = canSendMailOverride.load();
    return forced < 0 || forced == 1;
}

void MailComposeViewController::setCanSendMailForTesting(std::optional<bool> canSend) {
    canSendMailOverride.store(canSend ? (*canSend ? 1 : 0) : -1);
}

namespace fs = std::filesystem;

namespace {

std::string joined(const std::vector<std::string>& list) {
    std::string out;
    // The separator depends on the text so far, not the index, so leading empty entries add no
    // comma. splitAddresses reads this format back.
    for (const auto& s : list) out += (out.empty() ? "" : ", ") + s;
    return out;
}

// Splits on commas and semicolons, trims spaces and tabs around each piece and drops blank ones:
// "a; b,," gives "a" and "b". Inner spaces are kept, and a separator inside quotes still splits.
std::vector<std::string> splitAddresses(const std::string& text) {
    std::vector<std::string> out;
    std::string current;
    auto flush = [&] {
        const auto b = current.find_first_not_of(" \t");
        const auto e = current.find_last_not_of(" \t");
        // For " b " both positions are 1, so the length is 1 - 1 + 1 = 1. A blank piece has no
        // first position and is skipped.
        if (b != std::string::npos) out.push_back(current.substr(b, e - b + 1));
        current.clear();
    };
    for (char c : text) {
        if (c == ',' || c == ';') flush();
        else current += c;
    }
    // The last address has no separator after it, so it is flushed here.
    flush();
    return out;
}

// A recipient for the mail program's command line: as a mailto: URL, so no address can pass for an option.
std::string mailtoArgument(const std::string& address) { return "mailto:" + ns::addingPercentEncoding(address, "@.-_+"); }

}  // namespace

// The form: recipients and subject to edit, the text and the attachments' names to read.
class MailComposeViewController::ComposeView : public ViewController {
public:
    // The fields exist from construction, before any view is loaded, but hold the message's text
    // only after the controller's loadView has filled them.
    std::shared_ptr<TextField> to = std::make_shared<TextField>();
    std::shared_ptr<TextField> cc = std::make_shared<TextField>();
    std::shared_ptr<TextField> subject = std::make_shared<TextField>();
    std::shared_ptr<Label> body = std::make_shared<Label>();
    std::shared_ptr<Label> attachments = std::make_shared<Label>();

    void loadView() override {
        const cg::Rect b = Screen::mainScreen()->bounds();
        auto v = View::make(b);
        v->setBackgroundColor(cg::Color::gray(1));
        cg::Float y = 10;
        // The pairs hold copies of the shared pointers, so setting up field changes the member
        // itself. The rows start at y = 10, 51 and 92, which leaves y = 133 for the attachment
        // names and 163 for the text.
        for (auto& [field, placeholder] : {std::pair{to, "To"}, std::pair{cc, "Cc"}, std::pair{subject, "Subject"}}) {
            field->setFrame({10, y, b.width() - 20, 31});
            field->setPlaceholder(placeholder);
            field->setBorderStyle(TextBorderStyle::Line);
            field->setAutoresizingMask(ViewAutoresizingFlexibleWidth);
            v->addSubview(field);
            y += 41;
        }
        attachments->setFrame({10, y, b.width() - 20, 20});
        attachments->setTextColor(cg::Color::gray(0.4));
        attachments->setAutoresizingMask(ViewAutoresizingFlexibleWidth);
        v->addSubview(attachments);
        y += 30;
        // The height is clamped at zero, as a short screen would make it negative: at 480 high it
        // is 480 - 163 - 54 = 263, at 200 it would be -17.
        body->setFrame({10, y, b.width() - 20, std::max<cg::Float>(0, b.height() - y - 54)});
        body->setNumberOfLines(0);
        body->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
        v->addSubview(body);
        setView(v);
    }
};

MailComposeViewController::MailComposeViewController() : compose_(std::make_shared<ComposeView>()) {
    compose_->setTitle("New Message");
}

void MailComposeViewController::loadView() {
    auto self = std::static_pointer_cast<MailComposeViewController>(shared_from_this());
    // The controller owns buttonTarget_, which holds these blocks, so a strong capture would form
    // a cycle and neither would be freed. Locking inside a block keeps the controller alive for
    // that call.
    std::weak_ptr<MailComposeViewController> weak = self;
    buttonTarget_ = std::make_shared<ns::Object>();
    buttonTarget_->registerSelector("cancel:", [weak] {
        if (auto s = weak.lock()) s->cancel();
    });
    buttonTarget_->registerSelector("save:", [weak] {
        if (auto s = weak.lock()) s->saveDraft();
    });
    buttonTarget_->registerSelector("send:", [weak] {
        if (auto s = weak.lock()) s->send();
    });
    auto item = compose_->navigationItem();
    item->setLeftBarButtonItem(BarButtonItem::makeWithSystemItem(BarButtonSystemItem::Cancel, buttonTarget_, "cancel:"));
    auto sendItem = BarButtonItem::makeWithTitle("Send", BarButtonItemStyle::Done, buttonTarget_, "send:");
    // Send is listed first because the navigation bar places right-hand items from the edge
    // inwards, so it ends up outermost with Save to its left.
    item->setRightBarButtonItems(
        {sendItem, BarButtonItem::makeWithSystemItem(BarButtonSystemItem::Save, buttonTarget_, "save:")});
    NavigationController::loadView();
    setViewControllers({compose_}, false);
    auto& form = static_cast<ComposeView&>(*compose_);
    // Asking for the view loads the form now. From here on message() reads To, Cc and the subject
    // from the fields, so they must be filled straight away or it would return blanks.
    form.view();
    form.to->setText(joined(message_.to));
    form.cc->setText(joined(message_.cc));
    form.subject->setText(message_.subject);
    form.body->setText(message_.body);
    std::string names;
    // Shows the cleaned names, the same ones writeMessage uses for the files.
    for (const auto& a : message_.attachments) names += (names.empty() ? "" : ", ") + safeFileName(a.fileName);
    form.attachments->setText(names);
}

void MailComposeViewController::setToRecipients(std::vector<std::string> to) {
    message_.to = std::move(to);
    // Once the form is loaded message() takes the recipients from the field, so storing them in
    // message_ alone would have no effect there. Before that, loadView copies them over later.
    if (compose_->isViewLoaded()) static_cast<ComposeView&>(*compose_).to->setText(joined(message_.to));
}

void MailComposeViewController::setCcRecipients(std::vector<std::string> cc) {
    message_.cc = std::move(cc);
    if (compose_->isViewLoaded()) static_cast<ComposeView&>(*compose_).cc->setText(joined(message_.cc));
}

// Bcc has no field on the form, so message_ is its only store and message() returns it unchanged.
void MailComposeViewController::setBccRecipients(std::vector<std::string> bcc) { message_.bcc = std::move(bcc); }

void MailComposeViewController::setSubject(const std::string& subject) {
    message_.subject = subject;
    if (compose_->isViewLoaded()) static_cast<ComposeView&>(*compose_).subject->setText(subject);
}

void MailComposeViewController::setMessageBody(const std::string& body, bool isHTML) {
    message_.body = body;
    message_.bodyIsHTML = isHTML;
    if (compose_->isViewLoaded()) static_cast<ComposeView&>(*compose_).body->setText(body);
}

void MailComposeViewController::addAttachmentData(const ns::Data& data, const std::string& mimeType,
                                                  const std::string& fileName) {
    message_.attachments.push_back({data, mimeType, fileName});
}

MailMessage MailComposeViewController::message() const {
    // Starts from the stored message, which supplies bcc, the body, its HTML flag and the
    // attachments, then overrides what the user can edit. message_ itself is not updated by those
    // edits.
    MailMessage m = message_;
    if (compose_->isViewLoaded()) {
        auto& form = static_cast<ComposeView&>(*compose_);
        m.to = splitAddresses(form.to->text());
        m.cc = splitAddresses(form.cc->text());
        m.subject = form.subject->text();
    }
    return m;
}

std::string MailComposeViewController::outboxDirectory() { return ns::paths::dataRoot() + "/Mail/Outbox"; }

std::string MailComposeViewController::draftsDirectory() { return ns::paths::dataRoot() + "/Mail/Drafts"; }

std::string MailComposeViewController::writeMessage(const std::string& folder, ns::ErrorPtr* error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        if (error) *error = ns::Error::posix(ec.value(), folder);
        return {};
    }
    // The first free "Message-nnnn": never replaces a message already there.
    fs::path eml, attachments;
    for (int n = 1; n < 1000000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "Message-%04d", n);
        eml = fs::path(folder) / (std::string(name) + ".eml");
        attachments = fs::path(folder) / name;
        // Both names must be free: a message without attachments has no folder, and a write that
        // failed midway can leave a folder with no .eml. The two share a stem, such as
        // Message-0012.eml and Message-0012, which send relies on to find the folder.
        if (!fs::exists(eml, ec) && !fs::exists(attachments, ec)) break;
    }
    const MailMessage m = message();
    // The attachments also go beside the message as files, for the mail program to attach.
    if (!m.attachments.empty()) {
        // A failure here is not reported through ec; the first attachment write into the folder
        // then fails and fills in error.
        fs::create_directories(attachments, ec);
        for (const auto& a : m.attachments) {
            // Attachments are written before the .eml, so an .eml in the folder means its
            // attachment files were written first.
            if (!ns::writeFileAtomically((attachments / safeFileName(a.fileName)).string(), a.data, error)) return {};
        }
    }
    // A fresh UUID for each message, after a "=_" that base64 text can't contain, as '_' is not in
    // its alphabet.
    const std::string boundary = "=_dorvo_" + ns::uuidString();
    // Rounds to the nearest whole second, so 10.6 becomes 11.
    const long long now = std::llround(ns::Date::now().unixTime());
    const std::string text = mimeMessageText(m, mimeDate(now), boundary);
    if (!ns::writeFileAtomically(eml.string(), ns::Data(text.begin(), text.end()), error)) return {};
    return eml.string();
}

void MailComposeViewController::handToMailProgram(const std::string& attachmentsFolder) {
    const MailMessage m = message();
    // Each value is its own element of the list, so spaces or quotes in the subject or body need
    // no quoting here.
    std::vector<std::string> argv{"xdg-email", "--utf8", "--subject", m.subject, "--body", m.body};
    for (const auto& c : m.cc) argv.insert(argv.end(), {"--cc", mailtoArgument(c)});
    for (const auto& b : m.bcc) argv.insert(argv.end(), {"--bcc", mailtoArgument(b)});
    // The path must be built exactly as writeMessage built it, with the same folder and the same
    // safeFileName, or it would name a file that isn't there.
    for (const auto& a : m.attachments)
        argv.insert(argv.end(), {"--attach", (fs::path(attachmentsFolder) / safeFileName(a.fileName)).string()});
    // The To recipients have no option of their own and go last, as plain arguments.
    for (const auto& t : m.to) argv.push_back(mailtoArgument(t));
    launchDesktopProgram(argv);
}

void MailComposeViewController::send() {
    // The delegate is told at the end and may drop its last reference to this controller; keep
    // holds the object until the method returns. saveDraft and cancel do the same.
    auto keep = shared_from_this();
    ns::ErrorPtr error;
    const std::string path = writeMessage(outboxDirectory(), &error);
    if (path.empty()) {
        finish(MailComposeResult::Failed, error);
        return;
    }
    // Set before finish, so the delegate can already read lastMessagePath() in its callback. After
    // a failure the path of the last successful write stays.
    lastPath_ = path;
    // Queued in the outbox is what "sent" means here; the mail program takes it from there.
    handToMailProgram(fs::path(path).replace_extension().string());
    finish(MailComposeResult::Sent, nullptr);
}

void MailComposeViewController::saveDraft() {
    auto keep = shared_from_this();
    ns::ErrorPtr error;
    const std::string path = writeMessage(draftsDirectory(), &error);
    if (path.empty()) {
        finish(MailComposeResult::Failed, error);
        return;
    }
    lastPath_ = path;
    finish(MailComposeResult::Saved, nullptr);
}

void MailComposeViewController::cancel() {
    auto keep = shared_from_this();
    finish(MailComposeResult::Cancelled, nullptr);
}

void MailComposeViewController::finish(MailComposeResult result, ns::ErrorPtr error) {
    // The delegate is held weakly: if it is gone the result is dropped without a call.
    if (auto d = mailDelegate_.lock()) d->mailComposeControllerDidFinishWithResult(*this, result, error);
}

}  // namespace ui
