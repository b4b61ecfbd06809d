#pragma once
// The analytics id of hits built before it could be known. Nobody may be asked for the id before the user
// opts in (TVXGetAID), yet hits made while the privacy status is unknown are stored to go out later. Such a
// hit carries a marker where its "aid" pair goes, right after "?AQB=1&ndh=1"; the sender, which runs only
// once the user opted in, puts the id there before the hit leaves.

#include <optional>
#include <string>

// What a hit built without its id carries in the id's place.
inline constexpr const char* kTVXAwaitedAIDPair = "&aid={awaited}";

// The tail ready to send: the awaited id put in (percent-encoded), or the tail as it is when it awaits
// none. Nothing when the id cannot be had now (the user has not opted in).
std::optional<std::string> TVXTailWithAwaitedAID(const std::string& tail);
