/*
 * Scans an HTML string once from left to right and turns it into plain text plus a list of links.
 * Characters outside tags go through white-space collapsing into a raw buffer, and at the same
 * time into the title of the link being read, if one is open. Tags add no text: they break
 * paragraphs, open or close a link, or make the scan jump past a script or style body. Entities in
 * the text stay encoded until the scan is over.
 */
#include "platform/uikit/html_text.h"

#include <cctype>
#include <cstdint>
#include <optional>

#include "platform/foundation/strings.h"

namespace ui {

namespace {

// Works byte by byte, so the result has the same length as the input and an offset found in one is
// valid in the other; the callers rely on this. The cast is needed because tolower is undefined
// for negative char values.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Decodes in a single pass and never rescans its output: "&amp;lt;" becomes "&lt;", not "<". An
// entity that isn't recognised is kept as written.
std::string decodeEntities(std::string_view text) {
    static const std::pair<const char*, const char*> kNamed[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}};
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t semicolon = text[i] == '&' ? text.find(';', i) : std::string_view::npos;
        // The semicolon may be at most 10 places after the ampersand, so a stray "&" doesn't pair
        // with a distant one. "&#x10FFFF;" has it at 9.
        if (semicolon == std::string_view::npos || semicolon - i > 10) {
            out += text[i];
            continue;
        }
        const std::string_view name = text.substr(i + 1, semicolon - i - 1);
        std::optional<std::string> replacement;
        for (const auto& [entity, character] : kNamed) {
            if (name == entity) replacement = character;
        }
        if (!replacement && name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            try {
                const unsigned long code = std::stoul(std::string(name.substr(hex ? 2 : 1)), nullptr, hex ? 16 : 10);
                // Zero, surrogates and values past the Unicode range are refused. "&#x41;" parses
                // as hex 41, which is 65, and gives "A"; stoul throws when there are no digits or
                // the number overflows, and the text then stays literal.
                if (code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                    replacement = ns::fromUtf32(std::u32string(1, static_cast<char32_t>(code)));
                }
            } catch (const std::exception&) {
            }
        }
        if (!replacement) {
            out += text[i];
            continue;
        }
        out += *replacement;
        i = semicolon;
    }
    return out;
}

std::string attributeValue(const std::string& tag, const std::string& name) {
    const std::string lowered = lower(tag);
    for (std::size_t at = lowered.find(name + "="); at != std::string::npos; at = lowered.find(name + "=", at + 1)) {
        // Requires white space before the name, so looking for href skips the one inside
        // "data-href=".
        if (at == 0 || !std::isspace(static_cast<unsigned char>(lowered[at - 1]))) continue;
        std::size_t start = at + name.size() + 1;
        // The value is cut from the original tag, not the lowered copy, to keep its case. A quote
        // that is never closed yields an empty value.
        if (start < tag.size() && (tag[start] == '"' || tag[start] == '\'')) {
            const std::size_t end = tag.find(tag[start], start + 1);
            return end == std::string::npos ? std::string() : decodeEntities(tag.substr(start + 1, end - start - 1));
        }
        std::size_t end = start;
        while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end]))) ++end;
        return decodeEntities(tag.substr(start, end - start));
    }
    return {};
}

// Appends text, collapsing white space (newlines included) into single spaces.
void appendWords(std::string& out, std::string_view text) {
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            // Checks the end of the whole buffer, so collapsing carries across calls: "a " and "
            // b" from either side of a tag give "a b".
            if (!out.empty() && out.back() != ' ' && out.back() != '\n') out += ' ';
        } else {
            out += c;
        }
    }
}

void breakParagraph(std::string& out) {
    while (!out.empty() && out.back() == ' ') out.pop_back();
    // Adjacent block tags such as "</p><p>" give one newline, and none is added at the very start.
    if (!out.empty() && out.back() != '\n') out += '\n';
}

}  // namespace

HTMLText htmlText(const std::string& html) {
    HTMLText result;
    const std::string lowered = lower(html);
    std::string raw;  // text with entities still encoded, so that "&lt;" never opens a tag
    std::optional<HTMLLink> link;
    std::size_t i = 0;
    while (i < html.size()) {
        if (html[i] != '<') {
            const std::size_t next = html.find('<', i);
            const std::string_view piece(html.data() + i, (next == std::string::npos ? html.size() : next) - i);
            appendWords(raw, piece);
            if (link) link->title += piece;
            i = next == std::string::npos ? html.size() : next;
            continue;
        }
        if (lowered.compare(i, 4, "<!--") == 0) {
            const std::size_t end = lowered.find("-->", i + 4);
            i = end == std::string::npos ? html.size() : end + 3;
            continue;
        }
        const std::size_t close = html.find('>', i);
        // A "<" with no ">" after it ends the scan; the rest is dropped.
        if (close == std::string::npos) break;
        const std::string tag = html.substr(i + 1, close - i - 1);
        // The search starts after a leading slash, so closing tags keep it in their name ("/p"),
        // while "br/" becomes "br".
        std::string name = lower(tag.substr(0, tag.find_first_of(" \t\r\n/>", tag[0] == '/' ? 1 : 0)));
        i = close + 1;
        if (name == "script" || name == "style") {
            const std::size_t end = lowered.find("</" + name, i);
            i = end == std::string::npos ? html.size() : lowered.find('>', end) + 1;
            // find returned npos and adding 1 wrapped it to 0: the closing tag has no ">", so skip
            // to the end.
            if (i == 0) i = html.size();
            continue;
        }
        if (name == "a") {
            // Replaces a link still open; only "/a" stores one.
            link = HTMLLink{"", attributeValue(tag, "href")};
        } else if (name == "/a" && link) {
            std::string title;
            appendWords(title, decodeEntities(link->title));
            while (!title.empty() && title.back() == ' ') title.pop_back();
            link->title = title;
            if (!link->href.empty()) result.links.push_back(*link);
            link.reset();
        } else if (name == "br" || name == "p" || name == "/p" || name == "div" || name == "/div" || name == "li" ||
                   name == "/li" || name == "tr" || (name.size() == 3 && name[0] == '/' && name[1] == 'h') ||
                   (name.size() == 2 && name[0] == 'h' && std::isdigit(static_cast<unsigned char>(name[1])))) {
            breakParagraph(raw);
        }
    }
    // Entities decoded last: a decoded "<" is text, never markup.
    std::string text = decodeEntities(raw);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
    // Leading blanks can still appear here, from entities decoded after collapsing.
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\n')) ++start;
    result.text = text.substr(start);
    return result;
}

}  // namespace ui
