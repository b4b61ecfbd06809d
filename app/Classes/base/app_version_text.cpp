#include "app/Classes/base/app_version_text.h"

#include <vector>

#include "platform/foundation/format.h"
#include "platform/foundation/strings.h"

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

// The component's integer value as the platform reads it: leading white space, an optional sign and
// digits; text that is no number counts as 0.
bool isZero(const std::string& component) {
    const std::u32string text = ns::toUtf32(component);
    std::size_t i = 0;
    while (i < text.size() && ns::isWhitespaceOrNewline(text[i])) ++i;
    if (i < text.size() && (text[i] == U'+' || text[i] == U'-')) ++i;
    for (; i < text.size() && text[i] >= U'0' && text[i] <= U'9'; ++i) {
        if (text[i] != U'0') return false;
    }
    return true;
}

}  // namespace

std::string appVersionText(const std::string& shortVersion, const std::string& build, const std::string& format1,
                           const std::string& format2) {
    const std::vector<std::string> components = split(shortVersion, '.');
    std::size_t n = components.size();
    if (n >= 3) {
        // Walk back from the last component to the third, dropping zeros, until a non-zero one.
        while (n > 2 && isZero(components[n - 1])) --n;
        if (n >= 3) return ns::format(format2, components[0], components[1], components[2], build);
    }
    if (n == 2) return ns::format(format1, components[0], components[1], build);
    return shortVersion;
}
