/*
 * Compiles a pattern into a shared, constant std::regex and runs searches and replacements against
 * it. The constructor and make() compile alike and differ in how they report a bad pattern: one
 * throws, the other returns nothing.
 */
#include "platform/foundation/regular_expression.h"

#include <regex>
#include <stdexcept>

namespace ns {

struct RegularExpression::Compiled {
    std::regex expression;
};

namespace {

// The options are bits and combine: 0 gives plain ECMAScript, 3 adds both icase and optimize.
std::regex::flag_type flagsFor(unsigned options) {
    std::regex::flag_type flags = std::regex::ECMAScript;
    if (options & RegularExpression::CaseInsensitive) flags |= std::regex::icase;
    if (options & RegularExpression::OptimizeForMatching) flags |= std::regex::optimize;
    return flags;
}

}  // namespace

RegularExpression::RegularExpression(const std::string& pattern, unsigned options) {
    try {
        compiled_ = std::make_shared<const Compiled>(Compiled{std::regex(pattern, flagsFor(options))});
    } catch (const std::regex_error& error) {
        throw std::invalid_argument(std::string("bad regular expression: ") + error.what());
    }
}

std::optional<RegularExpression> RegularExpression::make(const std::string& pattern, unsigned options) {
    try {
        return RegularExpression(std::make_shared<const Compiled>(Compiled{std::regex(pattern, flagsFor(options))}));
    } catch (const std::regex_error&) {
        return std::nullopt;
    }
}

bool RegularExpression::matchesAnywhere(const std::string& text) const {
    return std::regex_search(text, compiled_->expression, std::regex_constants::match_any);
}

std::optional<std::pair<std::size_t, std::size_t>> RegularExpression::firstMatch(const std::string& text) const {
    std::smatch match;
    try {
        if (!std::regex_search(text, match, compiled_->expression)) return std::nullopt;
    } catch (const std::regex_error&) {
        return std::nullopt;
    }
    // Group 0 is the whole match, and positions count from the start of the text: "b+" in "abbc"
    // gives (1, 2). An empty match has length 0 but is still a match.
    return std::make_pair(static_cast<std::size_t>(match.position(0)), static_cast<std::size_t>(match.length(0)));
}

std::string RegularExpression::replacingMatches(const std::string& text, const std::string& format) const {
    // A text without a match comes back unchanged.
    return std::regex_replace(text, compiled_->expression, format);
}

}  // namespace ns
