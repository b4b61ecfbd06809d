#pragma once
// The kit's error record: a code and a UTF-8 text. Operations answer false and fill one of these.

#include <string>

namespace synckit {

// Codes the kit itself sets; file systems add their own (authentication, not found, refused, ...).
inline constexpr int kSibErrNone = 0;
inline constexpr int kSibErrLostConnection = 4;  // time-out, lost or aborted connection
inline constexpr int kSibErrLocal = 5;           // bad configuration or a local file error
inline constexpr int kSibErrRefused = 7;         // refused or unreadable answer
inline constexpr int kSibErrStopped = 10;        // stopped on request
inline constexpr int kSibErrInternal = 11;
// The item is no longer what the analysis saw (saved, replaced or removed meanwhile): nothing was changed,
// and the job looks at it again.
inline constexpr int kSibErrChangedMeanwhile = 12;

struct SibTermErr {
    int code = kSibErrNone;
    std::string text;

    bool isSet() const { return code != kSibErrNone; }
    void set(int newCode, std::string newText) {
        code = newCode;
        text = std::move(newText);
    }
    void clear() {
        code = kSibErrNone;
        text.clear();
    }
};

}  // namespace synckit
