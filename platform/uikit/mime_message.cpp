/*
 * Builds the text of a mail message and the small encodings it needs. mimeMessageText writes the
 * headers, then the body and each attachment as base64 parts between boundary lines. Subject and
 * date pass through headerText, addresses through addressList, and attachment names through
 * safeFileName and then fileNameParameter, so a caller's line breaks don't reach a header. The
 * functions keep no state between calls.
 */
#include "platform/uikit/mime_message.h"

#include <algorithm>
#include <cctype>
#include <ctime>

namespace ui {

namespace {

bool isPlainASCII(const std::string& s) {
    // Read as unsigned so that UTF-8 bytes compare as 0x80 and above, not as negative numbers. An
    // empty string counts as plain.
    for (unsigned char c : s) {
        if (c < 0x20 || c >= 0x7f) return false;
    }
    return true;
}

// A header value: as it is when it is printable ASCII, else one RFC 2047 encoded word per chunk, which
// also turns any line break into encoded bytes rather than a new header.
std::string headerText(const std::string& value) {
    if (isPlainASCII(value)) return value;
    std::string out;
    // 45 bytes become 60 base64 characters: each encoded word stays within the 75-character limit.
    for (std::size_t i = 0; i < value.size();) {
        // Takes up to 45 bytes, then steps back while the next chunk would begin with a
        // continuation byte (10xxxxxx). If a two-byte character sits at bytes 44 and 45, n drops
        // to 44 and the character moves whole to the next word. Stopping at 1 ensures progress
        // even on malformed text.
        std::size_t n = std::min<std::size_t>(45, value.size() - i);
        // Never split a UTF-8 sequence between two words.
        while (n > 1 && i + n < value.size() && (static_cast<unsigned char>(value[i + n]) & 0xC0) == 0x80) --n;
        // A line break followed by a space continues the same header, and decoders drop that gap
        // between two encoded words.
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + base64Encode(ns::Data(value.begin() + i, value.begin() + i + n)) + "?=";
        i += n;
    }
    return out;
}

// An address list: line breaks and other control characters are dropped from each address.
std::string addressList(const std::vector<std::string>& addresses) {
    std::string out;
    for (const auto& a : addresses) {
        std::string clean;
        for (unsigned char c : a) {
            // A comma inside an address would read as the separator between two, so it is dropped
            // too.
            if (c >= 0x20 && c != 0x7f && c != ',') clean += static_cast<char>(c);
        }
        // An address with nothing left is skipped, so the list has no empty entries.
        if (clean.empty()) continue;
        if (!out.empty()) out += ", ";
        out += clean;
    }
    return out;
}

bool isToken(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s) {
        // Rejects spaces, control characters, non-ASCII bytes and the listed punctuation, so a
        // type such as "text/plain; x" falls back to the default and can't add parameters.
        if (c <= 0x20 || c >= 0x7f || std::string("()<>@,;:\\\"[]?=").find(static_cast<char>(c)) != std::string::npos)
            return false;
    }
    return true;
}

// "type/subtype" made of tokens, else the generic binary type.
std::string mimeTypeOrDefault(const std::string& type) {
    const auto slash = type.find('/');
    if (slash == std::string::npos || !isToken(type.substr(0, slash)) || !isToken(type.substr(slash + 1)))
        return "application/octet-stream";
    return type;
}

// A file-name parameter: quoted when ASCII, else the RFC 2231 form.
std::string fileNameParameter(const std::string& key, const std::string& name) {
    if (isPlainASCII(name)) {
        std::string quoted;
        for (char c : name) {
            // A quote or backslash gets a backslash before it, else it would end the quoted value
            // early or escape the next character.
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        return key + "=\"" + quoted + "\"";
    }
    static const char* hex = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            // High half first, then low half: byte 0xE9 becomes %E9.
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return key + "*=UTF-8''" + encoded;
}

void appendBase64Lines(std::string& out, const ns::Data& data) {
    const std::string b64 = base64Encode(data);
    // 76 characters carry 57 bytes, and the last line may be shorter. Empty data adds no line at
    // all.
    for (std::size_t i = 0; i < b64.size(); i += 76) out += b64.substr(i, 76) + "\r\n";
}

}  // namespace

std::string base64Encode(const ns::Data& data) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((data.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < data.size(); i += 3) {
        const unsigned a = data[i], b = i + 1 < data.size() ? data[i + 1] : 0, c = i + 2 < data.size() ? data[i + 2] : 0;
        // Packs three bytes into 24 bits and reads them back as four 6-bit indexes. Missing bytes
        // count as zero and their characters become '=': the single byte 77 gives indexes 19 and
        // 16, so "TQ==".
        const unsigned triple = (a << 16) | (b << 8) | c;
        out += table[(triple >> 18) & 63];
        out += table[(triple >> 12) & 63];
        out += i + 1 < data.size() ? table[(triple >> 6) & 63] : '=';
        out += i + 2 < data.size() ? table[triple & 63] : '=';
    }
    return out;
}

std::string mimeDate(long long unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    // Converts to UTC, which is what makes the fixed +0000 in the format correct.
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    return buf;
}

// The same input gives the same result, which the composer relies on when it writes a file and
// later names it to the mail program.
std::string safeFileName(const std::string& name) {
    std::string last = name;
    // Both slash kinds count as separators: "../.profile" leaves ".profile", then "profile". A
    // name ending in a slash, or one of dots alone, leaves nothing and becomes "attachment".
    if (auto slash = last.find_last_of("/\\"); slash != std::string::npos) last = last.substr(slash + 1);
    std::string out;
    for (unsigned char c : last) out += (c < 0x20 || c == 0x7f) ? '_' : static_cast<char>(c);
    while (!out.empty() && out[0] == '.') out.erase(0, 1);
    return out.empty() ? "attachment" : out;
}

std::string mimeMessageText(const MailMessage& m, const std::string& date, const std::string& boundary) {
    std::string out;
    out += "MIME-Version: 1.0\r\n";
    out += "Date: " + headerText(date) + "\r\n";
    if (!m.to.empty()) out += "To: " + addressList(m.to) + "\r\n";
    if (!m.cc.empty()) out += "Cc: " + addressList(m.cc) + "\r\n";
    if (!m.bcc.empty()) out += "Bcc: " + addressList(m.bcc) + "\r\n";
    out += "Subject: " + headerText(m.subject) + "\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    out += "\r\n";
    out += "This is a multi-part message in MIME format.\r\n";
    out += "--" + boundary + "\r\n";
    out += std::string("Content-Type: ") + (m.bodyIsHTML ? "text/html" : "text/plain") + "; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    // The body is encoded too, so its line breaks, long lines and non-ASCII text need no handling
    // of their own.
    appendBase64Lines(out, ns::Data(m.body.begin(), m.body.end()));
    for (const auto& a : m.attachments) {
        const std::string name = safeFileName(a.fileName);
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + mimeTypeOrDefault(a.mimeType) + "; " + fileNameParameter("name", name) + "\r\n";
        out += "Content-Disposition: attachment; " + fileNameParameter("filename", name) + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n\r\n";
        appendBase64Lines(out, a.data);
    }
    // The two trailing dashes mark the end of the last part.
    out += "--" + boundary + "--\r\n";
    return out;
}

}  // namespace ui
