/*
 * Checks composing a mail: the written message file, the hand-over to the system's mail program,
 * the results told to the delegate and the cleaning of caller text. A small reader turns the
 * message back into headers and decoded parts, so the checks look at content and not at exact
 * bytes. The reader goes from the outside in: splitHeaders on the whole text, parts on the body,
 * then splitHeaders and base64Decode on a part.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/foundation/atomic_file.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/mail_compose_view_controller.h"
#include "platform/uikit/navigation_item.h"
#include "platform/uikit/tests/window_point.h"
#include "platform/uikit/window.h"

namespace {

using namespace ui;
namespace fs = std::filesystem;

// Just enough of a MIME reader to check what was written.
struct Part {
    std::map<std::string, std::string> headers;
    std::string content;  // decoded
};

// Each known character adds 6 bits, and a byte is taken out once 8 are there. "TWE=" gives 'M'
// after two characters with 4 bits left, then 'a' after the third with 2 bits left over.
// Characters outside the table are skipped, which covers line breaks and the "=" padding.
std::string base64Decode(const std::string& text) {
    static const std::string table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        auto pos = table.find(c);
        if (pos == std::string::npos) continue;
        buffer = (buffer << 6) | static_cast<unsigned>(pos);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // Old bits stay in the buffer above the current ones; the mask cuts them off, and the
            // unsigned shift lets them fall out at the top.
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

// Headers (unfolded) and the rest.
std::pair<std::map<std::string, std::string>, std::string> splitHeaders(const std::string& text) {
    std::map<std::string, std::string> headers;
    const auto end = text.find("\r\n\r\n");
    // Without an empty line `end` is npos, so the whole text is taken as headers and the rest is
    // empty.
    std::string head = text.substr(0, end);
    std::string unfolded;
    for (std::size_t i = 0; i < head.size(); ++i) {
        // A line break followed by a space continues the header. All three characters go: two by
        // this step and the third by the loop's own increment.
        if (head.compare(i, 3, "\r\n ") == 0) {
            i += 2;
            continue;
        }
        unfolded += head[i];
    }
    std::size_t start = 0;
    while (start < unfolded.size()) {
        auto eol = unfolded.find("\r\n", start);
        if (eol == std::string::npos) eol = unfolded.size();
        std::string line = unfolded.substr(start, eol - start);
        auto colon = line.find(": ");
        // Lines without ": " are ignored, and a header that appears twice has its values joined.
        if (colon != std::string::npos) headers[line.substr(0, colon)] += line.substr(colon + 2);
        start = eol + 2;
    }
    return {headers, end == std::string::npos ? "" : text.substr(end + 4)};
}

// Walks from one separator to the next and stops at the closing one, which has "--" after the
// boundary, or when none is left. What stands before the first separator is ignored.
std::vector<Part> parts(const std::string& body, const std::string& boundary) {
    std::vector<Part> out;
    const std::string sep = "--" + boundary;
    std::size_t pos = body.find(sep);
    while (pos != std::string::npos && body.compare(pos + sep.size(), 2, "--") != 0) {
        // The extra 2 skips the line break after the separator, so that the part begins with its
        // first header.
        const std::size_t start = pos + sep.size() + 2;
        const std::size_t next = body.find(sep, start);
        // The line break before the next separator stays in the part's rest, where the decoder
        // skips it. If no separator follows, the length is so large that substr runs to the end of
        // the body.
        auto [headers, rest] = splitHeaders(body.substr(start, next - start));
        out.push_back({headers, base64Decode(rest)});
        pos = next;
    }
    return out;
}

// Dismisses the controller as an app would, with animation, so a test must step past the
// transition before the presenter is free again.
struct MailRecorder : MailComposeViewControllerDelegate {
    std::vector<MailComposeResult> results;
    void mailComposeControllerDidFinishWithResult(MailComposeViewController& c, MailComposeResult r,
                                                  ns::ErrorPtr) override {
        results.push_back(r);
        c.dismissViewControllerAnimated(true);
    }
};

TEST(MailComposeViewControllerTest, SendWritesAMimeMessageWithTheAttachmentAndHandsItOn) {
    host::HeadlessHost host;
    auto window = host.makeWindow({0, 0, 1024, 768});
    auto presenter = std::make_shared<ViewController>();
    setRootViewController(window, presenter);
    ASSERT_TRUE(MailComposeViewController::canSendMail());

    auto mail = MailComposeViewController::make();
    auto recorder = std::make_shared<MailRecorder>();
    mail->setMailComposeDelegate(recorder);
    mail->setToRecipients({"ann@example.com"});
    mail->setSubject("My dorvo - Sketch 1 ä");
    mail->setMessageBody("Created using Tavex® Dorvo", false);
    ns::Data pdf;
    // The cast wraps at 256, and as 7 shares no factor with 256, 300 bytes include every byte
    // value. Zeros, line breaks and high bytes must all survive the encoding.
    for (int i = 0; i < 300; ++i) pdf.push_back(static_cast<std::uint8_t>(i * 7));
    mail->addAttachmentData(pdf, "application/pdf", "Sketch 1.pdf");
    presenter->presentViewController(mail, false);
    host.step(0.1);

    auto send = mail->topViewController()->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(send);
    EXPECT_EQ(send->title(), "Send");
    host.tap(window, centreInWindow(mail->navigationBar()->viewForItem(*send)));
    // The result is there right after the tap, before any further step; only the dismissal needs
    // time.
    ASSERT_EQ(recorder->results, std::vector<MailComposeResult>{MailComposeResult::Sent});
    host.step(ViewController::kTransitionDuration + 0.1);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);

    const std::string eml = mail->lastMessagePath();
    EXPECT_EQ(eml, MailComposeViewController::outboxDirectory() + "/Message-0001.eml");
    auto bytes = ns::readFile(eml);
    ASSERT_TRUE(bytes);
    auto [headers, body] = splitHeaders(std::string(bytes->begin(), bytes->end()));
    EXPECT_EQ(headers["MIME-Version"], "1.0");
    EXPECT_EQ(headers["To"], "ann@example.com");
    EXPECT_FALSE(headers["Date"].empty());
    // A subject with non-ASCII letters travels as encoded words.
    EXPECT_EQ(headers["Subject"].rfind("=?UTF-8?B?", 0), 0u);
    const std::string contentType = headers["Content-Type"];
    ASSERT_EQ(contentType.rfind("multipart/mixed; boundary=\"", 0), 0u);
    // The prefix up to and including the opening quote is 27 characters long; taking 28 off the
    // length also drops the closing quote. The assertion above guarantees that prefix.
    const std::string boundary = contentType.substr(27, contentType.size() - 28);
    auto ps = parts(body, boundary);
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(ps[0].headers["Content-Type"], "text/plain; charset=UTF-8");
    EXPECT_EQ(ps[0].content, "Created using Tavex® Dorvo");
    EXPECT_EQ(ps[1].headers["Content-Type"], "application/pdf; name=\"Sketch 1.pdf\"");
    EXPECT_EQ(ps[1].headers["Content-Disposition"], "attachment; filename=\"Sketch 1.pdf\"");
    EXPECT_EQ(ps[1].content, std::string(pdf.begin(), pdf.end()));

    // The mail program gets the message's parts as arguments, the attachment as a file beside the message.
    const std::string attachment = MailComposeViewController::outboxDirectory() + "/Message-0001/Sketch 1.pdf";
    ASSERT_EQ(host.launchedPrograms().size(), 1u);
    // Subject and body are passed as plain UTF-8 here, not in the encoded form used inside the
    // message file. The recipient comes last, as a mailto address.
    EXPECT_EQ(host.launchedPrograms()[0],
              (std::vector<std::string>{"xdg-email", "--utf8", "--subject", "My dorvo - Sketch 1 ä", "--body",
                                        "Created using Tavex® Dorvo", "--attach", attachment,
                                        "mailto:ann@example.com"}));
    EXPECT_EQ(ns::readFile(attachment), pdf);
}

TEST(MailComposeViewControllerTest, CancelAndSaveReportTheirResults) {
    host::HeadlessHost host;
    auto recorder = std::make_shared<MailRecorder>();
    auto mail = MailComposeViewController::make();
    mail->setMailComposeDelegate(recorder);
    mail->setSubject("Draft");
    mail->cancel();
    mail->saveDraft();
    mail->saveDraft();
    EXPECT_EQ(recorder->results, (std::vector<MailComposeResult>{MailComposeResult::Cancelled,
                                                                 MailComposeResult::Saved, MailComposeResult::Saved}));
    // Two drafts were saved, so the last path is number 2. The cancelled attempt used up no number
    // in the drafts folder.
    EXPECT_EQ(mail->lastMessagePath(), MailComposeViewController::draftsDirectory() + "/Message-0002.eml");
    EXPECT_TRUE(fs::exists(MailComposeViewController::draftsDirectory() + "/Message-0001.eml"));
    EXPECT_TRUE(host.launchedPrograms().empty());
}

TEST(MailComposeViewControllerTest, CallerTextCannotAddHeadersOrEscapeTheFolder) {
    MailMessage m;
    // Kept as they are, the line breaks would start a new header that splitHeaders would list as
    // "Bcc". The expected value shows that just the break is removed and the words stay within the
    // same header.
    m.to = {"ann@example.com\r\nBcc: eve@example.com"};
    m.subject = "Hi\r\nBcc: eve@example.com";
    // The bad content type is not trimmed but replaced by application/octet-stream, and the file
    // name is cut to its last component.
    m.attachments.push_back({{'x'}, "text/plain\r\nX-Evil: 1", "../../etc/passwd"});
    // Date and boundary are passed in, so the text does not depend on the clock and `parts` knows
    // which boundary to look for.
    const std::string text = mimeMessageText(m, "Wed, 16 Dec 2026 06:00:00 +0000", "=_b");
    auto [headers, body] = splitHeaders(text);
    EXPECT_EQ(headers.count("Bcc"), 0u);
    EXPECT_EQ(headers.count("X-Evil"), 0u);
    EXPECT_EQ(headers["To"], "ann@example.comBcc: eve@example.com");
    auto ps = parts(body, "=_b");
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(ps[1].headers["Content-Type"], "application/octet-stream; name=\"passwd\"");
    EXPECT_EQ(ps[1].headers.count("X-Evil"), 0u);

    struct Case { std::string name, safe; };
    // A backslash separates folders just like a slash, a leading dot is dropped and a control
    // character becomes "_". Names with nothing usable left, ".." and the empty one, become
    // "attachment".
    for (const auto& c : {Case{"../../etc/passwd", "passwd"}, Case{"..", "attachment"}, Case{".hidden", "hidden"},
                          Case{"a\nb.pdf", "a_b.pdf"}, Case{"dir\\x.pdf", "x.pdf"}, Case{"", "attachment"}}) {
        EXPECT_EQ(safeFileName(c.name), c.safe) << c.name;
    }
    EXPECT_EQ(mimeDate(0), "Thu, 01 Jan 1970 00:00:00 +0000");
    // Two bytes are 16 bits, which need three characters of 6 bits and one "=" to fill the group
    // of four.
    EXPECT_EQ(base64Encode({'M', 'a'}), "TWE=");
}

}  // namespace
