#include "analytics/tvx_awaited_aid.h"

#include "analytics/tvx_identifiers.h"
#include "analytics/tvx_query_string.h"

namespace {

constexpr std::string_view kQueryStart = "?AQB=1&ndh=1";

// Where the marker stands in the tail: only in the place the builder puts it, so that a caller's context
// value of the same text elsewhere in the query is never taken for it.
std::optional<std::size_t> markerAt(const std::string& tail) {
    const std::size_t query = tail.find('?');
    if (query == std::string::npos) return std::nullopt;
    const std::string_view rest(tail.data() + query, tail.size() - query);
    const std::string_view marker(kTVXAwaitedAIDPair);
    if (!rest.starts_with(kQueryStart) || !rest.substr(kQueryStart.size()).starts_with(marker)) return std::nullopt;
    const std::size_t after = query + kQueryStart.size() + marker.size();
    if (after != tail.size() && tail[after] != '&') return std::nullopt;
    return query + kQueryStart.size();
}

}  // namespace

std::optional<std::string> TVXTailWithAwaitedAID(const std::string& tail) {
    const auto at = markerAt(tail);
    if (!at) return tail;
    const auto aid = TVXGetAID();
    if (!aid) return std::nullopt;
    std::string ready = tail;
    ready.replace(*at, std::string_view(kTVXAwaitedAIDPair).size(), "&aid=" + TVXURLEncode(*aid));
    return ready;
}
