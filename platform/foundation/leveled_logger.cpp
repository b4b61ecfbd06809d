/*
 * Masks secrets in text bound for the log. scrubSecrets scans free text once from left to right,
 * copying what is harmless and putting a mask in place of a secret's value, while
 * describeParameters does the same for parameters that are already split. Both ask
 * isSecretParameterName which names count and use maskSecret for the replacement.
 */
#include "platform/foundation/leveled_logger.h"

#include <algorithm>
#include <cctype>

namespace ns {

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which bytes above 127 would be where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool isNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

}  // namespace

// The length is in bytes: "abc" becomes "<masked 3 chars>".
std::string LeveledLogger::maskSecret(std::string_view secret) {
    if (secret.empty()) return "(none)";
    return "<masked " + std::to_string(secret.size()) + " chars>";
}

// Matches a word anywhere in the name, ignoring case, so "Access_Token" counts and so does
// "zipcode", through "code".
bool LeveledLogger::isSecretParameterName(std::string_view name) {
    const std::string n = lowered(name);
    static const char* const kSecretWords[] = {"token", "code", "secret", "password", "passwd", "jump", "authorization"};
    return std::any_of(std::begin(kSecretWords), std::end(kSecretWords),
                       [&](const char* word) { return n.find(word) != std::string::npos; });
}

// For access_token=abc&x=1 the result is access_token=<masked 3 chars>&x=1.
std::string LeveledLogger::scrubSecrets(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // "Bearer <value>"
        if (i + 7 <= text.size() && lowered(text.substr(i, 7)) == "bearer ") {
            out.append(text.substr(i, 7));
            std::size_t end = i + 7;
            while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != '"' &&
                   text[end] != ',')
                ++end;
            out += maskSecret(text.substr(i + 7, end - i - 7));
            i = end;
            continue;
        }
        if (!isNameCharacter(text[i]) || (i > 0 && isNameCharacter(text[i - 1]))) {
            out += text[i++];
            continue;
        }
        std::size_t nameEnd = i;
        while (nameEnd < text.size() && isNameCharacter(text[nameEnd])) ++nameEnd;
        const std::string_view name = text.substr(i, nameEnd - i);
        out.append(name);
        i = nameEnd;
        // The name is already copied, so an ordinary one needs nothing more.
        if (!isSecretParameterName(name)) continue;
        // name=value (form, URL) or name": "value" (JSON) or name: value
        std::size_t j = i;
        // j only looks ahead. If no '=' or ':' follows, i has not moved and the skipped quote and
        // spaces are copied by the main loop.
        bool quotedName = j < text.size() && text[j] == '"';
        if (quotedName) ++j;
        while (j < text.size() && text[j] == ' ') ++j;
        if (j >= text.size() || (text[j] != '=' && text[j] != ':')) continue;
        ++j;
        while (j < text.size() && text[j] == ' ') ++j;
        const bool quotedValue = j < text.size() && text[j] == '"';
        std::size_t valueStart = quotedValue ? j + 1 : j;
        // "Authorization: Bearer <token>": the scheme stays readable, the token does not.
        if (valueStart + 7 <= text.size() && lowered(text.substr(valueStart, 7)) == "bearer ") valueStart += 7;
        std::size_t valueEnd = valueStart;
        if (quotedValue) {
            while (valueEnd < text.size() && text[valueEnd] != '"') valueEnd += text[valueEnd] == '\\' ? 2 : 1;
            // An escaped character advances by two, which oversteps the end when the text stops
            // right after a backslash.
            valueEnd = std::min(valueEnd, text.size());
        } else {
            while (valueEnd < text.size() && text[valueEnd] != '&' && text[valueEnd] != '#' && text[valueEnd] != ',' &&
                   text[valueEnd] != '}' && text[valueEnd] != ';' &&
                   !std::isspace(static_cast<unsigned char>(text[valueEnd])))
                ++valueEnd;
        }
        // Copies the separator, spaces, opening quote and any "Bearer " unchanged. A closing quote
        // is left for the main loop.
        out.append(text.substr(i, valueStart - i));
        out += maskSecret(text.substr(valueStart, valueEnd - valueStart));
        i = valueEnd;
    }
    return out;
}

std::string LeveledLogger::describeParameters(const Dictionary& parameters) {
    std::string out;
    for (const auto& [name, value] : parameters) {
        if (!out.empty()) out += "&";
        // Values that are not strings are shown through integerValue, and nothing is escaped.
        const std::string text = value.isString() ? value.stringValue() : std::to_string(value.integerValue());
        out += name + "=" + (isSecretParameterName(name) ? maskSecret(text) : text);
    }
    return out;
}

}  // namespace ns
