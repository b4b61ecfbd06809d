/*
 * Turns JSON text into Value trees and back. For reading, rapidjson's event parser drives a
 * Builder, which keeps the unfinished containers on a stack of its own and notes in flags why it
 * stopped a parse. For writing, a recursive walk feeds the tree to a compact rapidjson writer, and
 * pretty printing is a second pass over that finished text. Both directions share the limit
 * kMaxPropertyListDepth, and both report failure through an optional error object without handing
 * out a partial result.
 */
#include "platform/foundation/json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/foundation/property_list.h"
#include "platform/foundation/property_list_xml.h"
#include "platform/foundation/strings.h"

namespace ns {

namespace {

using detail::kMaxPropertyListDepth;

ErrorPtr jsonError(long code, const std::string& description, const std::string& reason) {
    Dictionary info;
    info[NSLocalizedDescriptionKey] = description;
    info[NSLocalizedFailureReasonErrorKey] = reason;
    return Error::make(NSCocoaErrorDomain, code, std::move(info));
}

// Builds the value while parsing, with an explicit stack, so that the depth of the text never becomes
// the depth of the C++ stack.
class Builder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Builder> {
public:
    bool Null() { return add(Value()); }
    bool Bool(bool b) { return add(Value(b)); }
    bool Int(int i) { return add(Value(i)); }
    bool Uint(unsigned u) { return add(Value(static_cast<long long>(u))); }
    bool Int64(std::int64_t i) { return add(Value(static_cast<long long>(i))); }
    // Value holds signed integers, so the upper half of the unsigned range turns into reals:
    // 9223372036854775807 stays an integer, 9223372036854775808 becomes a real and may lose low
    // digits.
    bool Uint64(std::uint64_t u) {
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return add(Value(static_cast<long long>(u)));
        }
        return add(Value(static_cast<double>(u)));
    }
    bool Double(double d) { return add(Value(d)); }
    // Numbers arrive as their text: rapidjson 1.1's own full-precision conversion reads outside its
    // tables for long runs of digits with large exponents, so the C library converts instead, correctly
    // rounded as full precision promises. Integers keep the types the parser would have given them.
    bool RawNumber(const char* s, rapidjson::SizeType length, bool) {
        // The copy ends the digits with a terminator, which the C conversions below need to know
        // where to stop.
        const std::string number(s, length);
        if (number.find_first_of(".eE") == std::string::npos) {
            // The conversions set errno on overflow but do not clear it on success, so a stale
            // value would make a good integer look out of range.
            errno = 0;
            char* end = nullptr;
            if (number[0] == '-') {
                long long i = std::strtoll(number.c_str(), &end, 10);
                if (errno == 0) return Int64(i);
            } else {
                unsigned long long u = std::strtoull(number.c_str(), &end, 10);
                if (errno == 0) return Uint64(u);
            }
        }
        // Fractions and exponents come here, and so do integers beyond 64 bits:
        // 18446744073709551616 sets errno in strtoull and ends up as a real.
        errno = 0;
        double d = std::strtod(number.c_str(), nullptr);
        // The result is tested instead of errno because underflow may set errno too. So 1e999 is
        // refused, while 1e-999 is kept as zero.
        if (std::isinf(d)) {
            numberTooBig_ = true;
            return false;
        }
        return Double(d);
    }
    bool numberTooBig() const { return numberTooBig_; }
    // An escaped lone surrogate ("\udc00") reaches here encoded as if it were a character, which is not
    // UTF-8; such text is refused like any other that is not.
    bool String(const char* s, rapidjson::SizeType length, bool) {
        if (!isText(s, length)) return false;
        return add(Value(std::string(s, length)));
    }
    bool Key(const char* s, rapidjson::SizeType length, bool) {
        if (!isText(s, length)) return false;
        // A key is only reported inside an object, so the stack has a frame here. The key waits in
        // that frame until its value is complete, even if the value is itself a deep container
        // with keys of its own.
        stack_.back().key.assign(s, length);
        return true;
    }
    bool StartObject() { return open(Value(Dictionary{})); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(Value(Array{})); }
    bool EndArray(rapidjson::SizeType) { return close(); }

    bool tooDeep() const { return tooDeep_; }
    bool badText() const { return badText_; }
    // Moves the tree out, so it can be taken once, after a successful parse.
    Value result() { return std::move(root_); }

private:
    struct Frame {
        Value container;
        std::string key;
    };

    bool add(Value v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return true;
        }
        Frame& top = stack_.back();
        // A repeated key replaces the earlier value: {"a":1,"a":2} ends with 2 under "a".
        if (top.container.isArray()) top.container.mutableArray().push_back(std::move(v));
        else top.container.mutableDictionary()[top.key] = std::move(v);
        return true;
    }

    bool open(Value container) {
        // The stack holds the containers already open, so the root container is checked at size 0
        // and exactly kMaxPropertyListDepth of them may be open at once. Returning false makes the
        // parser stop.
        if (static_cast<int>(stack_.size()) >= kMaxPropertyListDepth) {
            tooDeep_ = true;
            return false;
        }
        stack_.push_back({std::move(container), {}});
        return true;
    }

    bool close() {
        // The container must leave the stack before it is added, so that add finds its parent on
        // top. In [[1]] the inner array goes into the outer one; when the outer one closes the
        // stack is empty and it becomes the root.
        Value done = std::move(stack_.back().container);
        stack_.pop_back();
        return add(std::move(done));
    }

    bool isText(const char* s, rapidjson::SizeType length) {
        if (isValidUtf8(std::string_view(s, length))) return true;
        badText_ = true;
        return false;
    }

    std::vector<Frame> stack_;
    Value root_;
    // When a handler returns false, rapidjson reports only that parsing was terminated. These
    // flags keep the actual cause for jsonFromData.
    bool tooDeep_ = false;
    bool badText_ = false;
    bool numberTooBig_ = false;
};

// Strings that are not UTF-8 are refused instead of making text that no reader accepts.
using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>,
                                     rapidjson::CrtAllocator, rapidjson::kWriteValidateEncodingFlag>;
// Writes one value and, by recursion, what it contains. Depth counts the value itself, with the
// root at 1, so a number inside two arrays is at depth 3; the check bounds the C++ stack. On false
// the writer's buffer holds unfinished text that must be dropped, and failure says why unless it
// is still empty.
bool writeValue(JsonWriter& writer, const Value& value, int depth, std::string& failure) {
    if (depth > kMaxPropertyListDepth) {
        failure = "nesting too deep";
        return false;
    }
    switch (value.type()) {
    case Value::Type::Null: return writer.Null();
    case Value::Type::Bool: return writer.Bool(value.boolValue());
    case Value::Type::Integer: return writer.Int64(value.integerValue());
    case Value::Type::Real: {
        double d = value.realValue();
        if (!std::isfinite(d)) {
            failure = "JSON has no form for NaN or infinity";
            return false;
        }
        // The writer gives whole reals a fraction or an exponent (1.0 becomes "1.0"), so RawNumber
        // reads them back as reals and not as integers.
        return writer.Double(d);
    }
    case Value::Type::String: {
        const std::string& s = value.stringValue();
        if (!writer.String(s.data(), static_cast<rapidjson::SizeType>(s.size()))) {
            failure = "text that is not UTF-8";
            return false;
        }
        return true;
    }
    case Value::Type::Data: failure = "JSON has no form for data"; return false;
    case Value::Type::Date: failure = "JSON has no form for dates"; return false;
    case Value::Type::Array:
        writer.StartArray();
        for (const auto& item : value.arrayValue()) {
            if (!writeValue(writer, item, depth + 1, failure)) return false;
        }
        return writer.EndArray();
    case Value::Type::Dictionary:
        writer.StartObject();
        for (const auto& [key, item] : value.dictionaryValue()) {
            if (!writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()))) {
                failure = "a key that is not UTF-8";
                return false;
            }
            if (!writeValue(writer, item, depth + 1, failure)) return false;
        }
        return writer.EndObject();
    }
    // Reached only by a type without a case above. It leaves failure empty, and dataFromJson then
    // says "invalid value".
    return false;
}

// Compact JSON text laid out one value a line, two spaces a level, "key": value; empty containers stay
// "{}" and "[]". Text inside strings is copied as it is.
std::string indented(const std::string& compact) {
    // Relies on input without whitespace between tokens, as the writer makes it. {"a":[1,2]}
    // becomes the lines {, "a": [, 1,, 2, ] and }, indented by 0, 2, 4, 4, 2 and 0 spaces.
    std::string out;
    out.reserve(compact.size() * 2);
    int level = 0;
    bool inString = false;
    bool escaped = false;
    auto newline = [&] {
        out += '\n';
        out.append(static_cast<std::size_t>(level) * 2, ' ');
    };
    for (std::size_t i = 0; i < compact.size(); ++i) {
        const char c = compact[i];
        if (inString) {
            out += c;
            // A backslash protects exactly one following character. In "\"" the middle quote does
            // not end the string, while in "\\" the second backslash is used up and the last quote
            // does.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            out += c;
            break;
        case '{':
        case '[':
            out += c;
            // Takes both brackets of an empty container at once. Skipping the closing one keeps it
            // from lowering a level that was never raised.
            if (i + 1 < compact.size() && (compact[i + 1] == '}' || compact[i + 1] == ']')) {
                out += compact[++i];
                break;
            }
            ++level;
            newline();
            break;
        case '}':
        case ']':
            // The level drops before the line break, so the closing bracket lines up with the line
            // that opened the container.
            --level;
            newline();
            out += c;
            break;
        case ',':
            out += c;
            newline();
            break;
        case ':': out += ": "; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace

std::optional<Value> jsonFromData(std::string_view text, ErrorPtr* error) {
    Builder builder;
    rapidjson::Reader reader;
    // The stream is bounded by the size, so the view needs no terminator. Empty text is a parse
    // error, not a null value.
    rapidjson::MemoryStream stream(text.data(), text.size());
    auto result = reader.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag |
                               rapidjson::kParseNumbersAsStringsFlag>(stream, builder);
    if (result.IsError()) {
        if (error) {
            // The builder's flags come first, because for a stop it caused the parser's own code
            // is just a general termination. The parser's message is used for the errors it found
            // itself.
            std::string reason = builder.tooDeep()   ? std::string("Nesting too deep")
                                 : builder.badText() ? std::string("Text that is not UTF-8")
                                 : builder.numberTooBig() ? std::string(rapidjson::GetParseError_En(
                                                                rapidjson::kParseErrorNumberTooBig))
                                                     : std::string(rapidjson::GetParseError_En(result.Code()));
            reason += " (at offset " + std::to_string(result.Offset()) + ")";
            *error = jsonError(NSPropertyListReadCorruptError,
                               "The data couldn\u2019t be read because it isn\u2019t in the correct format.", reason);
        }
        return std::nullopt;
    }
    return builder.result();
}

std::optional<std::string> dataFromJson(const Value& value, ErrorPtr* error, JSONWriting writing) {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    std::string failure;
    // The root starts at depth 1, matching the count in writeValue. On failure the text written so
    // far is discarded with the buffer.
    if (!writeValue(writer, value, 1, failure)) {
        if (error) {
            *error = jsonError(NSPropertyListWriteInvalidError,
                               "The data couldn\u2019t be written because it isn\u2019t in the correct format.",
                               failure.empty() ? "invalid value" : failure);
        }
        return std::nullopt;
    }
    std::string compact(buffer.GetString(), buffer.GetSize());
    return writing == JSONWriting::PrettyPrinted ? indented(compact) : compact;
}

}  // namespace ns
