#pragma once
// A compiled ECMAScript regular expression over UTF-8 bytes, as the standard library's matcher reads it.
// The matcher is a very large template: every file that used it directly paid seconds of compile time to
// instantiate it again, so it is instantiated once, behind this class. Immutable; copies share the compiled
// expression; may be used from any thread.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace ns {

class RegularExpression {
public:
    enum Options : unsigned {
        None = 0,
        CaseInsensitive = 1u << 0,
        // Spends more when compiling to match faster (for expressions kept and used many times).
        OptimizeForMatching = 1u << 1,
    };

    // Throws std::invalid_argument for a pattern the matcher cannot compile.
    explicit RegularExpression(const std::string& pattern, unsigned options = None);
    // Nothing for a pattern the matcher cannot compile.
    static std::optional<RegularExpression> make(const std::string& pattern, unsigned options = None);

    // Whether the expression matches anywhere in the text; any match will do, not only the leftmost.
    bool matchesAnywhere(const std::string& text) const;
    // The leftmost match's position and length in bytes; nothing also when the matcher gives up (an
    // expression too complex for the text).
    std::optional<std::pair<std::size_t, std::size_t>> firstMatch(const std::string& text) const;
    // Every match replaced by `format`, in which $1 ... $99 stand for the groups, $& for the match and $$
    // for a dollar sign.
    std::string replacingMatches(const std::string& text, const std::string& format) const;

private:
    struct Compiled;
    explicit RegularExpression(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}
    std::shared_ptr<const Compiled> compiled_;
};

}  // namespace ns
