#include "platform/foundation/property_list.h"

#include <plist/plist.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>
#include <algorithm>

#include "platform/foundation/property_list_xml.h"
#include "platform/foundation/strings.h"

namespace ns {

namespace {

using detail::corruptPropertyListError;
using detail::invalidPropertyListError;
using detail::kMaxPropertyListDepth;

constexpr const char* kUidKey = "CF$UID";

struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

bool isBinary(const Data& data) { return data.size() >= 8 && std::memcmp(data.data(), "bplist00", 8) == 0; }

std::uint64_t readBigEndian(const Data& data, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < size; ++k) value = (value << 8) | data[at + k];
    return value;
}

// The whole seconds a date node can carry: libplist keeps them as a 32-bit integer, so the binary form
// holds dates from 1933 to 2069 (the XML form holds any).
bool dateFitsBinaryForm(double seconds) {
    if (!std::isfinite(seconds)) return false;
    const double whole = std::trunc(seconds);
    return whole >= std::numeric_limits<std::int32_t>::min() && whole <= std::numeric_limits<std::int32_t>::max();
}

// Integers of up to 8 bytes are signed 64-bit values. 16-byte ones hold what does not fit in those, which
// a value cannot carry: libplist would hand over only the low half, so 2^64 - 1 would read as -1.
bool integerFits(const Data& data, std::size_t at, std::size_t sizeExponent, std::size_t end) {
    if (sizeExponent < 4) return true;
    if (sizeExponent > 4 || at + 16 > end) return false;
    const std::uint64_t high = readBigEndian(data, at, 8);
    const std::uint64_t low = readBigEndian(data, at + 8, 8);
    const bool lowNegative = (low >> 63) != 0;
    return lowNegative ? high == UINT64_MAX : high == 0;
}

// A UTF-16 string whose surrogates all come in pairs; libplist turns one with a lone surrogate into "".
bool utf16IsText(const Data& data, std::size_t at, std::size_t units) {
    for (std::size_t i = 0; i < units; ++i) {
        const auto unit = static_cast<std::uint16_t>(readBigEndian(data, at + 2 * i, 2));
        if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 == units) return false;
            const auto next = static_cast<std::uint16_t>(readBigEndian(data, at + 2 * (i + 1), 2));
            if (next < 0xDC00 || next > 0xDFFF) return false;
            ++i;
        }
    }
    return true;
}

// libplist's binary reader recurses once per level of nesting, and it copies an object each time it is
// referenced again, so a small file of deeply nested arrays exhausts the stack and one of arrays that
// reference the same array twice, level after level, exhausts memory. This walks the object graph
// first, without recursion, and refuses cycles, references out of range, nesting deeper than the
// readers allow and values that would expand far beyond the file's own objects.
bool binaryStructureIsSound(const Data& data, std::string& failure) {
    constexpr std::size_t kHeader = 8, kTrailer = 32;
    if (data.size() < kHeader + kTrailer) {
        failure = "truncated binary property list";
        return false;
    }
    const std::size_t trailer = data.size() - kTrailer;
    const std::size_t offsetSize = data[trailer + 6];
    const std::size_t refSize = data[trailer + 7];
    const std::uint64_t objectCount = readBigEndian(data, trailer + 8, 8);
    const std::uint64_t topObject = readBigEndian(data, trailer + 16, 8);
    const std::uint64_t tableOffset = readBigEndian(data, trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || objectCount == 0 ||
        topObject >= objectCount || tableOffset < kHeader || tableOffset > trailer ||
        objectCount > (trailer - tableOffset) / offsetSize) {
        failure = "bad binary property list trailer";
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(objectCount);
    const std::size_t table = static_cast<std::size_t>(tableOffset);
    auto offsetOf = [&](std::size_t object) {
        return readBigEndian(data, table + object * offsetSize, offsetSize);
    };

    // The references a container holds: where they start and how many; none for other objects.
    // The count that follows a marker: its low nibble, or an integer object after it when that is 0xF.
    auto readCount = [&](std::uint8_t marker, std::size_t& cursor, std::uint64_t& n) -> bool {
        n = marker & 0x0F;
        if (n != 0x0F) return true;
        if (cursor >= table || (data[cursor] >> 4) != 0x1) return false;
        std::size_t size = std::size_t(1) << (data[cursor] & 0x0F);
        ++cursor;
        if (size > 8 || cursor + size > table) return false;
        n = readBigEndian(data, cursor, size);
        cursor += size;
        return true;
    };

    // libplist asserts, ending the process, on a dictionary key holding a NUL character.
    auto keyHasNul = [&](std::size_t object) -> bool {
        std::uint64_t at = offsetOf(object);
        if (at < kHeader || at >= table) return false;
        std::size_t cursor = static_cast<std::size_t>(at);
        const std::uint8_t marker = data[cursor++];
        const std::uint8_t type = marker >> 4;
        if (type != 0x5 && type != 0x6) return false;
        std::uint64_t n = 0;
        if (!readCount(marker, cursor, n)) return false;
        const std::size_t unit = type == 0x6 ? 2 : 1;
        if (n > (table - cursor) / unit) return false;
        for (std::size_t i = 0; i < n; ++i) {
            if (readBigEndian(data, cursor + i * unit, unit) == 0) return true;
        }
        return false;
    };

    // The references a container holds: where they start and how many; none for other objects.
    auto references = [&](std::size_t object, std::size_t& first, std::size_t& refs) -> bool {
        refs = 0;
        std::uint64_t at = offsetOf(object);
        if (at < kHeader || at >= table) return false;
        std::size_t cursor = static_cast<std::size_t>(at);
        const std::uint8_t marker = data[cursor++];
        const std::uint8_t type = marker >> 4;
        if (type == 0x1) return integerFits(data, cursor, marker & 0x0F, table);
        // libplist turns a stored date beyond its 32-bit seconds into 1933 without a word.
        if (type == 0x3) {
            if (marker != 0x33 || cursor + 8 > table) return false;
            const std::uint64_t bits = readBigEndian(data, cursor, 8);
            double seconds = 0;
            std::memcpy(&seconds, &bits, sizeof seconds);
            return dateFitsBinaryForm(seconds);
        }
        if (type != 0x6 && type != 0xA && type != 0xB && type != 0xC && type != 0xD) return true;
        std::uint64_t n = 0;
        if (!readCount(marker, cursor, n)) return false;
        if (type == 0x6) return n <= (table - cursor) / 2 && utf16IsText(data, cursor, static_cast<std::size_t>(n));
        std::uint64_t keys = 0;
        if (type == 0xD) {
            if (n > std::numeric_limits<std::uint64_t>::max() / 2) return false;
            keys = n;
            n *= 2;
        }
        if (n > (table - cursor) / refSize) return false;
        for (std::uint64_t k = 0; k < keys; ++k) {
            const std::uint64_t key = readBigEndian(data, cursor + k * refSize, refSize);
            if (key < count && keyHasNul(static_cast<std::size_t>(key))) return false;
        }
        first = cursor;
        refs = static_cast<std::size_t>(n);
        return true;
    };

    // Iterative depth-first walk that records each object's height once; an object met again while
    // it is still open is a cycle.
    enum : std::uint8_t { Unseen, Open, Done };
    std::vector<std::uint8_t> state(count, Unseen);
    std::vector<int> height(count, 0);
    // Objects in the expanded tree, checked as they add up and limited to a generous multiple of the stored objects.
    std::vector<std::uint64_t> expanded(count, 1);
    const std::uint64_t expansionLimit = 32 * objectCount + 1000000;
    struct Frame { std::size_t object, first, refs, next; };
    std::vector<Frame> stack;
    auto open = [&](std::size_t object) -> bool {
        std::size_t first = 0, refs = 0;
        if (!references(object, first, refs)) {
            failure = "bad object in binary property list";
            return false;
        }
        state[object] = Open;
        stack.push_back({object, first, refs, 0});
        if (static_cast<int>(stack.size()) > detail::kMaxPropertyListDepth) {
            failure = "nesting too deep";
            return false;
        }
        return true;
    };
    if (!open(static_cast<std::size_t>(topObject))) return false;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.refs) {
            state[frame.object] = Done;
            int h = height[frame.object] + 1;
            std::size_t finished = frame.object;
            stack.pop_back();
            height[finished] = h;
            if (!stack.empty()) {
                std::size_t parent = stack.back().object;
                height[parent] = std::max(height[parent], h);
                expanded[parent] += expanded[finished];
                if (expanded[parent] > expansionLimit) {
                    failure = "binary property list expands too far";
                    return false;
                }
            }
            continue;
        }
        std::uint64_t child = readBigEndian(data, frame.first + frame.next * refSize, refSize);
        ++frame.next;
        if (child >= count) {
            failure = "reference out of range in binary property list";
            return false;
        }
        std::size_t c = static_cast<std::size_t>(child);
        if (state[c] == Open) {
            failure = "cycle in binary property list";
            return false;
        }
        if (state[c] == Done) {
            if (height[c] + static_cast<int>(stack.size()) > detail::kMaxPropertyListDepth) {
                failure = "nesting too deep";
                return false;
            }
            height[frame.object] = std::max(height[frame.object], height[c]);
            expanded[frame.object] += expanded[c];
            if (expanded[frame.object] > expansionLimit) {
                failure = "binary property list expands too far";
                return false;
            }
            continue;
        }
        if (!open(c)) return false;
    }
    return true;
}

// libplist splits the stored seconds into whole seconds, truncated toward zero, and a fraction of
// truncated microseconds whose sign it drops. The sign of the seconds restores it, except within the
// one second before the reference date, where libplist leaves no sign to read.
double dateOfNode(plist_t node) {
    std::int32_t sec = 0, usec = 0;
    plist_get_date_val(node, &sec, &usec);
    const double fraction = std::abs(usec) / 1e6;
    return sec < 0 ? sec - fraction : sec + fraction;
}

// What a date node reads back as once written in the binary form and parsed again.
std::optional<double> dateReadBack(plist_t node) {
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    if (!bytes) return std::nullopt;
    plist_t raw = nullptr;
    plist_from_bin(bytes, length, &raw);
    plist_to_bin_free(bytes);
    PlistPtr parsed(raw);
    if (!parsed || plist_get_node_type(parsed.get()) != PLIST_DATE) return std::nullopt;
    return dateOfNode(parsed.get());
}

// libplist takes whole seconds and microseconds and stores their sum in floating point, and splits
// what it reads by truncating, so the obvious pair for a date may read back a microsecond off. Of the
// few pairs that make nearly the same sum (seconds floored with a positive fraction, or truncated with
// a signed one; the microseconds nudged by up to two), the first that reads back exactly is taken;
// without one, the floored pair. None, with the failure, outside the binary form's seconds. `exact`, when
// given, tells whether the node reads back as `seconds`.
plist_t newDateNode(double seconds, std::string& failure, bool* exact = nullptr) {
    if (exact) *exact = false;
    if (!dateFitsBinaryForm(seconds)) {
        failure = "date out of range";
        return nullptr;
    }
    struct Split { std::int64_t sec, usec; };
    auto split = [&](double whole) {
        Split pair{static_cast<std::int64_t>(whole), std::lround((seconds - whole) * 1e6)};
        if (pair.usec >= 1000000) { pair.usec -= 1000000; ++pair.sec; }
        if (pair.usec <= -1000000) { pair.usec += 1000000; --pair.sec; }
        return pair;
    };
    auto makeNode = [](const Split& pair) -> plist_t {
        if (pair.sec < std::numeric_limits<std::int32_t>::min() || pair.sec > std::numeric_limits<std::int32_t>::max())
            return nullptr;
        return plist_new_date(static_cast<std::int32_t>(pair.sec), static_cast<std::int32_t>(pair.usec));
    };
    const Split floored = split(std::floor(seconds));
    const Split truncated = split(std::trunc(seconds));
    for (const Split& base : {floored, truncated}) {
        for (int nudge : {0, 1, -1, 2, -2}) {
            PlistPtr node(makeNode({base.sec, base.usec + nudge}));
            if (!node) continue;
            const auto back = dateReadBack(node.get());
            if (back && *back == seconds) {
                if (exact) *exact = true;
                return node.release();
            }
        }
    }
    if (plist_t node = makeNode(floored)) return node;
    if (plist_t node = makeNode(truncated)) return node;
    failure = "date out of range";
    return nullptr;
}

// A date read is taken at the first microsecond on its way toward the reference date that reads back
// as itself (one at most, in practice), so reading and writing again keeps it exactly: otherwise every
// save of what was read could move it once more.
double stableDate(double seconds) {
    for (int step = 0; step < 16; ++step) {
        std::string ignored;
        bool exact = false;
        PlistPtr node(newDateNode(seconds, ignored, &exact));
        if (!node || exact) return seconds;
        const auto back = dateReadBack(node.get());
        if (!back || *back == seconds) return seconds;
        seconds = *back;
    }
    return seconds;
}

std::optional<Value> valueFromNode(plist_t node, int depth, std::string& failure) {
    if (depth > kMaxPropertyListDepth) {
        failure = "nesting too deep";
        return std::nullopt;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT: {
        // The binary form stores signed 64-bit integers; libplist hands them over as their bit pattern.
        std::uint64_t bits = 0;
        plist_get_uint_val(node, &bits);
        return Value(static_cast<long long>(bits));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(d);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        std::string string(text ? text : "", text ? length : 0);
        // libplist passes an ASCII string's high bytes and a UTF-16 string's lone surrogates through.
        if (!isValidUtf8(string)) {
            failure = "text that is not UTF-8";
            return std::nullopt;
        }
        return Value(std::move(string));
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return Value(Data(bytes, bytes + (bytes ? length : 0)));
    }
    case PLIST_DATE: return Value(Date{stableDate(dateOfNode(node))});
    case PLIST_UID: {
        std::uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        return Value(Dictionary{{kUidKey, Value(static_cast<long long>(uid))}});
    }
    case PLIST_ARRAY: {
        Array out;
        out.reserve(plist_array_get_size(node));
        // Fetching items by index walks the library's list from its start each time; the iterator does not.
        plist_array_iter it = nullptr;
        plist_array_new_iter(node, &it);
        for (;;) {
            plist_t child = nullptr;
            plist_array_next_item(node, it, &child);
            if (!child) break;
            auto item = valueFromNode(child, depth + 1, failure);
            if (!item) {
                std::free(it);
                return std::nullopt;
            }
            out.push_back(std::move(*item));
        }
        std::free(it);
        return Value(std::move(out));
    }
    case PLIST_DICT: {
        Dictionary out;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            if (!item) {
                std::free(key);
                break;
            }
            auto converted = valueFromNode(item, depth + 1, failure);
            if (!converted || !key) {
                std::free(key);
                std::free(it);
                if (failure.empty()) failure = "bad dictionary entry";
                return std::nullopt;
            }
            // Keys are checked as texts are: libplist passes an ASCII key's high bytes through, and a
            // key that is not UTF-8 would be cut short when written again.
            if (!isValidUtf8(key)) {
                std::free(key);
                std::free(it);
                failure = "a key that is not UTF-8";
                return std::nullopt;
            }
            out[key] = std::move(*converted);
            std::free(key);
        }
        std::free(it);
        return Value(std::move(out));
    }
    default:
        failure = "unknown object type";
        return std::nullopt;
    }
}

plist_t nodeFromValue(const Value& value, int depth, std::string& failure) {
    if (depth > kMaxPropertyListDepth) {
        failure = "nesting too deep";
        return nullptr;
    }
    switch (value.type()) {
    case Value::Type::Null: failure = "a property list cannot hold null"; return nullptr;
    case Value::Type::Bool: return plist_new_bool(value.boolValue() ? 1 : 0);
    case Value::Type::Integer: return plist_new_uint(static_cast<std::uint64_t>(value.integerValue()));
    case Value::Type::Real: return plist_new_real(value.realValue());
    case Value::Type::String:
        // libplist takes C strings: a NUL character would silently cut the text short.
        if (value.stringValue().find('\0') != std::string::npos) {
            failure = "text holding a NUL character";
            return nullptr;
        }
        return plist_new_string(value.stringValue().c_str());
    case Value::Type::Data: {
        const Data& bytes = value.dataValue();
        return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    case Value::Type::Date: return newDateNode(value.dateValue().secondsSinceReferenceDate, failure);
    case Value::Type::Array: {
        PlistPtr array(plist_new_array());
        for (const auto& item : value.arrayValue()) {
            plist_t node = nodeFromValue(item, depth + 1, failure);
            if (!node) return nullptr;
            plist_array_append_item(array.get(), node);
        }
        return array.release();
    }
    case Value::Type::Dictionary: {
        const Dictionary& entries = value.dictionaryValue();
        // A keyed archive's object reference, as the XML form and our reader spell it.
        if (entries.size() == 1 && entries.begin()->first == kUidKey && entries.begin()->second.isInteger() &&
            entries.begin()->second.integerValue() >= 0) {
            return plist_new_uid(static_cast<std::uint64_t>(entries.begin()->second.integerValue()));
        }
        PlistPtr dict(plist_new_dict());
        for (const auto& [key, item] : entries) {
            if (key.find('\0') != std::string::npos) {
                failure = "text holding a NUL character";
                return nullptr;
            }
            plist_t node = nodeFromValue(item, depth + 1, failure);
            if (!node) return nullptr;
            plist_dict_set_item(dict.get(), key.c_str(), node);
        }
        return dict.release();
    }
    }
    return nullptr;
}

}  // namespace

std::optional<Value> propertyListFromData(const Data& data, ErrorPtr* error) {
    if (!isBinary(data)) return detail::xmlPropertyListFromData(data, error);
    if (data.size() > std::numeric_limits<std::uint32_t>::max()) {
        if (error) *error = corruptPropertyListError("too large");
        return std::nullopt;
    }
    if (std::string failure; !binaryStructureIsSound(data, failure)) {
        if (error) *error = corruptPropertyListError(failure);
        return std::nullopt;
    }
    plist_t raw = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(data.data()), static_cast<std::uint32_t>(data.size()), &raw);
    PlistPtr root(raw);
    if (!root) {
        if (error) *error = corruptPropertyListError("malformed binary property list");
        return std::nullopt;
    }
    std::string failure;
    auto value = valueFromNode(root.get(), 1, failure);
    if (!value && error) *error = corruptPropertyListError(failure);
    return value;
}

std::optional<Data> dataFromPropertyList(const Value& value, PropertyListFormat format, ErrorPtr* error) {
    if (format == PropertyListFormat::Xml) return detail::xmlDataFromPropertyList(value, error);
    std::string failure;
    PlistPtr root(nodeFromValue(value, 1, failure));
    if (!root) {
        if (error) *error = invalidPropertyListError(failure);
        return std::nullopt;
    }
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    if (!bytes) {
        if (error) *error = invalidPropertyListError("the binary form could not be made");
        return std::nullopt;
    }
    Data out(bytes, bytes + length);
    plist_to_bin_free(bytes);
    return out;
}

}  // namespace ns
