#pragma once
// The short text that travels with a shared page: the page's name, the application's credit and the
// successor product's hashtag, kept within what the short-message services take.

#include <cstddef>
#include <string>

class SocialShareText {
public:
    SocialShareText() = delete;

    // Longest text, in UTF-16 units.
    static constexpr std::size_t kMaximumLength = 106;
    // How much of a very long name is kept, in UTF-16 units.
    static constexpr std::size_t kShortenedNameLength = 89;
    static constexpr const char* kBodyText = "$$$/MailComposer/Body=Created using Tavex® Dorvo";

    // "N - C. #plumo" when it fits, else "N #plumo" when that fits, else the name's first units and
    // "... #plumo". The cut never splits a character: it falls on the last code-point boundary at or
    // before the limit.
    static std::string textForName(const std::string& name);
    // The text for the document being edited (no document: an empty name).
    static std::string socialDefaultText();
    // The leading code points of `text` that together take at most `units` UTF-16 units.
    static std::string prefixWithinUtf16Units(const std::string& text, std::size_t units);
};
