#pragma once
// The kit's JSON reader over ns::jsonFromData: parse an answer (with a size cap) and read values by dotted
// path ("data.uri").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace synckit {

// Answers larger than this are refused unread.
inline constexpr std::size_t kMaxJsonBytes = 16 * 1024 * 1024;

class GsJsonReader {
public:
    // False with the parser's text (or the size refusal) in `error`.
    bool Parse(std::string_view text, std::string* error, std::size_t maxBytes = kMaxJsonBytes);

    const ns::Value& Root() const { return root_; }

    // The value at a dotted path below `node` (the root when null), or nothing.
    static const ns::Value* Find(const ns::Value& node, std::string_view dottedPath);

    // Typed reads: false when the path is missing or holds another type.
    static bool GetStr(const ns::Value& node, std::string_view path, std::string* out);
    static bool GetInt(const ns::Value& node, std::string_view path, std::int64_t* out);
    static const ns::Array* GetArray(const ns::Value& node, std::string_view path);

    bool GetStr(std::string_view path, std::string* out) const { return GetStr(root_, path, out); }
    bool GetInt(std::string_view path, std::int64_t* out) const { return GetInt(root_, path, out); }
    const ns::Array* GetArray(std::string_view path) const { return GetArray(root_, path); }

private:
    ns::Value root_;
};

}  // namespace synckit
