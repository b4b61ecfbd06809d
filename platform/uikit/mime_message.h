#pragma once
// A mail message written as MIME (RFC 5322 / 2045): a multipart/mixed message with the text and each
// attachment base64-encoded, the form mail programs open as an ".eml" file. Header values never carry a
// line break through, so no text of the caller can add headers of its own.

#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace ui {

struct MailAttachment {
    ns::Data data;
    std::string mimeType;
    std::string fileName;
};

struct MailMessage {
    std::vector<std::string> to, cc, bcc;
    std::string subject;
    std::string body;
    bool bodyIsHTML = false;
    std::vector<MailAttachment> attachments;
};

// The message as MIME text with CRLF line ends. `date` is the Date header's value; `boundary` separates the
// parts (it must not occur in the encoded content; base64 and the given headers never contain "=_").
std::string mimeMessageText(const MailMessage& message, const std::string& date, const std::string& boundary);

// An RFC 5322 date for seconds since 1970 in UTC ("Wed, 16 Dec 2026 06:10:00 +0000").
std::string mimeDate(long long unixSeconds);

std::string base64Encode(const ns::Data& data);

// A file name safe to write inside a folder: the last path component, with control characters, "/" and
// "\" replaced and leading dots dropped; "attachment" when nothing is left.
std::string safeFileName(const std::string& name);

}  // namespace ui
