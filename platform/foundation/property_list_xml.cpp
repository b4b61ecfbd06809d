/*
 * Converts between the bytes of an XML property list and Value trees, and formats and parses the
 * date text those lists use. Reading parses the bytes with libxml2 into a document tree, which
 * XmlReader walks recursively, building a Value from the leaves up. Writing goes the other way
 * without libxml2: XmlWriter appends text to one string while it recurses through the Value. Both
 * walkers stop at the first problem, leave a reason in their failure field and return an empty or
 * false result through each level. The two entry points at the end turn that reason into an
 * ErrorPtr and drop whatever was built so far.
 */
#include "platform/foundation/property_list_xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

#include "platform/foundation/civil_days.h"
#include "platform/foundation/strings.h"

namespace ns::detail {

namespace {

// --- dates -----------------------------------------------------------------------------------------

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    // Moves day zero from 1970-01-01 to 0000-03-01. With years starting in March the leap day
    // falls at the end of a year, so the month arithmetic below needs no leap case. Day 0 becomes
    // 719468, which gives era 4, yoe 369, doy 306 and mp 10, and so 1970-01-01.
    z += 719468;
    // An era is 400 years, or 146097 days. Division truncates toward zero, so negative days are
    // shifted first to round down; otherwise doe would be negative and wrap when cast to unsigned.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The divisions take out the leap days gathered so far in the era, so that dividing by 365
    // gives a year of the era from 0 to 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0 here. March to July and August to December each span 153 days,
    // which lets this linear formula find the month without a table.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February end the March-based year, so they belong to the next calendar year.
    y += m <= 2;
}

// --- errors ----------------------------------------------------------------------------------------

ErrorPtr cocoaError(long code, const std::string& description, const std::string& reason) {
    Dictionary info;
    info[NSLocalizedDescriptionKey] = description;
    // An empty reason leaves the key out, so the error carries the general description alone.
    if (!reason.empty()) info[NSLocalizedFailureReasonErrorKey] = reason;
    return Error::make(NSCocoaErrorDomain, code, std::move(info));
}

// --- reading ---------------------------------------------------------------------------------------

struct XmlReader {
    // Set before a method returns nothing. It is read once, after the whole walk, so callers
    // further up must pass the failure on without overwriting a more exact reason.
    std::string failure;

    bool isElement(xmlNode* node) const { return node->type == XML_ELEMENT_NODE; }

    // Only text and CDATA may sit inside a scalar element; anything else (an unknown entity, a child
    // element) makes the document malformed.
    std::optional<std::string> textOf(xmlNode* element) {
        // Text may arrive split over several nodes, for instance around a comment or a CDATA
        // section. The pieces are joined in document order and comments are skipped; an element
        // without children gives an empty string, not a failure.
        std::string text;
        for (xmlNode* child = element->children; child; child = child->next) {
            if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
                if (child->content) text += reinterpret_cast<const char*>(child->content);
            } else if (child->type != XML_COMMENT_NODE) {
                // An entity declared in the document ends up here, because the parser is not asked
                // to expand entities and leaves a reference node. Character references and
                // built-in ones such as &amp; are already plain text by then.
                failure = "unexpected content in <" + name(element) + ">";
                return std::nullopt;
            }
        }
        return text;
    }

    static std::string name(xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

    // The element children of a container; stray text other than white space is malformed.
    std::optional<std::vector<xmlNode*>> elementsOf(xmlNode* element) {
        // The pointers collected here belong to the libxml2 document, so they are valid only until
        // it is freed.
        std::vector<xmlNode*> out;
        for (xmlNode* child = element->children; child; child = child->next) {
            if (isElement(child)) {
                out.push_back(child);
            } else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
                // The loop ends at the terminator, so strchr is never given a zero byte, which it
                // would report as found.
                for (const xmlChar* c = child->content; c && *c; ++c) {
                    if (!std::strchr(" \t\r\n", *c)) {
                        failure = "unexpected text in <" + name(element) + ">";
                        return std::nullopt;
                    }
                }
            } else if (child->type != XML_COMMENT_NODE) {
                failure = "unexpected content in <" + name(element) + ">";
                return std::nullopt;
            }
        }
        return out;
    }

    static std::string trimmed(const std::string& s) {
        auto begin = s.find_first_not_of(" \t\r\n");
        // Text of white space alone becomes empty, which the number and date parsers then refuse.
        if (begin == std::string::npos) return {};
        auto end = s.find_last_not_of(" \t\r\n");
        return s.substr(begin, end - begin + 1);
    }

    std::optional<Value> integer(const std::string& raw) {
        std::string text = trimmed(raw);
        const char* begin = text.data();
        const char* end = text.data() + text.size();
        // from_chars accepts no leading plus sign, so it is skipped by hand. The minus is taken
        // off below because the digits are read as an unsigned magnitude, which also allows a sign
        // before a hexadecimal number: -0x10 gives -16.
        if (begin < end && *begin == '+') ++begin;
        int base = 10;
        bool negative = false;
        if (begin < end && *begin == '-') {
            negative = true;
            ++begin;
        }
        // Requires at least one character after the prefix. A bare "0x" is read as decimal
        // instead, stops at the x and fails the check below.
        if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
            base = 16;
            begin += 2;
        }
        std::uint64_t magnitude = 0;
        auto result = std::from_chars(begin, end, magnitude, base);
        // from_chars stops quietly at the first character it cannot use, so "12a" would pass as 12
        // without the comparison of ptr with end. The error code covers missing digits and
        // magnitudes above 64 bits.
        if (begin == end || result.ec != std::errc() || result.ptr != end) {
            failure = "bad <integer> \"" + text + "\"";
            return std::nullopt;
        }
        if (negative) {
            // The negative range reaches one further than the positive one, so a magnitude of
            // exactly 2^63 is still allowed and gives the smallest 64-bit integer.
            if (magnitude > std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1) {
                failure = "<integer> out of range";
                return std::nullopt;
            }
            // Negates while still unsigned, where wrapping is well defined; negating 2^63 as a
            // signed number would overflow. For 5 this gives 2^64 - 5, which converts to -5.
            return Value(static_cast<long long>(0 - magnitude));
        }
        // Values from 2^63 up would turn negative in the conversion, so they are refused.
        if (magnitude > std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
            failure = "<integer> out of range";
            return std::nullopt;
        }
        return Value(static_cast<long long>(magnitude));
    }

    std::optional<Value> real(const std::string& raw) {
        std::string text = trimmed(raw);
        std::string lower;
        // Lower case serves only the comparisons with the special names, so "NaN" and "Infinity"
        // match too. The number itself is parsed from the unchanged text.
        for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "nan") return Value(std::numeric_limits<double>::quiet_NaN());
        if (lower == "inf" || lower == "+inf" || lower == "infinity" || lower == "+infinity") {
            return Value(std::numeric_limits<double>::infinity());
        }
        if (lower == "-inf" || lower == "-infinity") return Value(-std::numeric_limits<double>::infinity());
        const char* begin = text.data();
        const char* end = text.data() + text.size();
        if (begin < end && *begin == '+') ++begin;
        double out = 0;
        // Unlike strtod, from_chars ignores the locale, so the decimal separator is always a
        // point. A number too large for a double, such as 1e999, is an error and does not become
        // infinity.
        auto result = std::from_chars(begin, end, out);
        if (begin == end || result.ec != std::errc() || result.ptr != end) {
            failure = "bad <real> \"" + text + "\"";
            return std::nullopt;
        }
        return Value(out);
    }

    std::optional<Value> data(const std::string& text) {
        static const std::string alphabet =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // Each character adds six bits to the accumulator, and a byte is taken off the top once
        // eight are there. "TWE=" gives 19, 22 and 4: after W there are 12 bits and 77 comes out,
        // after E there are 10 and 97 comes out, and the last two bits are dropped.
        Data out;
        std::uint32_t accumulator = 0;
        int bits = 0;
        int padding = 0;
        for (char c : text) {
            // White space may stand anywhere, since encoded data is usually broken into indented
            // lines.
            if (std::strchr(" \t\r\n", c)) continue;
            if (c == '=') {
                ++padding;
                continue;
            }
            auto index = alphabet.find(c);
            // Once a pad character has been seen, only more padding or white space may follow.
            if (index == std::string::npos || padding > 0) {
                failure = "bad base64 in <data>";
                return std::nullopt;
            }
            // Old bits are never cleared. They move up and fall off the top, and the mask below
            // keeps them out of the output.
            accumulator = (accumulator << 6) | static_cast<std::uint32_t>(index);
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                out.push_back(static_cast<std::uint8_t>((accumulator >> bits) & 0xFF));
            }
        }
        // Six leftover bits cannot come from whole bytes; more than two pad characters never occur.
        if (bits >= 6 || padding > 2) {
            failure = "bad base64 in <data>";
            return std::nullopt;
        }
        return Value(std::move(out));
    }

    std::optional<Value> value(xmlNode* element, int depth) {
        // Bounds the recursion, so that deeply nested input ends in an error and not in an
        // exhausted stack.
        if (depth > kMaxPropertyListDepth) {
            failure = "nesting too deep";
            return std::nullopt;
        }
        const std::string tag = name(element);
        if (tag == "true" || tag == "false") {
            // elementsOf is used here for its checks: it refuses stray text, and the list it
            // returns must be empty. If it failed it has already given a reason, which the test on
            // failure preserves.
            auto children = elementsOf(element);
            if (!children || !children->empty()) {
                if (failure.empty()) failure = "<" + tag + "> holds elements";
                return std::nullopt;
            }
            return Value(tag == "true");
        }
        if (tag == "array") {
            auto children = elementsOf(element);
            if (!children) return std::nullopt;
            Array out;
            out.reserve(children->size());
            for (xmlNode* child : *children) {
                auto item = value(child, depth + 1);
                if (!item) return std::nullopt;
                out.push_back(std::move(*item));
            }
            return Value(std::move(out));
        }
        if (tag == "dict") {
            auto children = elementsOf(element);
            if (!children) return std::nullopt;
            // Keys and values alternate as siblings, so the children are taken in pairs. An odd
            // count means the last key has no value, and refusing it here keeps the i + 1 access
            // in range.
            if (children->size() % 2 != 0) {
                failure = "<dict> with a key and no value";
                return std::nullopt;
            }
            Dictionary out;
            for (std::size_t i = 0; i < children->size(); i += 2) {
                if (name((*children)[i]) != "key") {
                    failure = "<dict> entry without <key>";
                    return std::nullopt;
                }
                auto key = textOf((*children)[i]);
                if (!key) return std::nullopt;
                auto item = value((*children)[i + 1], depth + 1);
                if (!item) return std::nullopt;
                // With a repeated key the later value replaces the earlier one.
                out[*key] = std::move(*item);
            }
            return Value(std::move(out));
        }
        // Everything from here on is treated as a scalar. The text is read before the tag is known
        // to be valid, so an unknown element with child elements is reported as unexpected
        // content, not as an unknown element.
        auto text = textOf(element);
        if (!text) return std::nullopt;
        // Strings keep their white space, unlike numbers and dates, which are trimmed.
        if (tag == "string") return Value(std::move(*text));
        if (tag == "integer") return integer(*text);
        if (tag == "real") return real(*text);
        if (tag == "data") return data(*text);
        if (tag == "date") {
            auto date = dateFromIso8601(trimmed(*text));
            if (!date) {
                failure = "bad <date> \"" + *text + "\"";
                return std::nullopt;
            }
            return Value(*date);
        }
        failure = "unknown element <" + tag + ">";
        return std::nullopt;
    }
};

// --- writing ---------------------------------------------------------------------------------------

struct XmlWriter {
    // Grows as the walk proceeds and is not rolled back on failure, so it holds a complete
    // document only if write returned true.
    std::string out;
    std::string failure;

    void indent(int depth) { out.append(static_cast<std::size_t>(depth), '\t'); }

    // XML 1.0 cannot hold most control characters, not even as references, and a reader refuses
    // malformed UTF-8: such text fails the write instead of producing a file that cannot be read back.
    // A carriage return is written as a reference, since readers turn a literal one into a line feed.
    bool escaped(const std::string& text) {
        // Checked over the whole text first, so the loop below can work byte by byte and copy
        // multi-byte characters through unchanged.
        if (!isValidUtf8(text)) {
            failure = "text that is not UTF-8";
            return false;
        }
        // U+FFFE and U+FFFF are no XML characters either.
        if (text.find("\xEF\xBF\xBE") != std::string::npos || text.find("\xEF\xBF\xBF") != std::string::npos) {
            failure = "a character the XML form cannot hold";
            return false;
        }
        for (char c : text) {
            switch (c) {
            case '<': out += "&lt;"; break;
            // A bare > is mostly legal in XML, but the sequence ]]> is not allowed in text;
            // escaping each one rules it out.
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '\r': out += "&#13;"; break;
            default:
                // The cast matters where char is signed: bytes of multi-byte characters would be
                // negative there and look like control characters.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') {
                    failure = "a control character the XML form cannot hold";
                    return false;
                }
                out += c;
            }
        }
        return true;
    }

    void base64(const Data& bytes, int depth) {
        static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string encoded;
        // Packs three bytes into 24 bits and emits four characters of six bits each. A short last
        // group is filled with zero bits and padded: bytes 77 and 97 give the indexes 19, 22 and
        // 4, then a pad character, so "TWE=".
        for (std::size_t i = 0; i < bytes.size(); i += 3) {
            std::uint32_t chunk = std::uint32_t(bytes[i]) << 16;
            if (i + 1 < bytes.size()) chunk |= std::uint32_t(bytes[i + 1]) << 8;
            if (i + 2 < bytes.size()) chunk |= bytes[i + 2];
            encoded += alphabet[(chunk >> 18) & 63];
            encoded += alphabet[(chunk >> 12) & 63];
            encoded += i + 1 < bytes.size() ? alphabet[(chunk >> 6) & 63] : '=';
            encoded += i + 2 < bytes.size() ? alphabet[chunk & 63] : '=';
        }
        // Lines of 76 characters, as the platform writes them.
        for (std::size_t i = 0; i < encoded.size(); i += 76) {
            indent(depth);
            out += encoded.substr(i, 76);
            out += '\n';
        }
    }

    bool write(const Value& value, int depth) {
        if (depth > kMaxPropertyListDepth) {
            failure = "nesting too deep";
            return false;
        }
        // Each call writes one whole element, from its indentation to the line feed at its end, so
        // containers only have to add their own tags around the calls.
        indent(depth);
        switch (value.type()) {
        case Value::Type::Null:
            failure = "a property list cannot hold null";
            return false;
        case Value::Type::Bool: out += value.boolValue() ? "<true/>\n" : "<false/>\n"; return true;
        case Value::Type::Integer: out += "<integer>" + std::to_string(value.integerValue()) + "</integer>\n"; return true;
        case Value::Type::Real: {
            double d = value.realValue();
            std::string text;
            // These spellings are among those XmlReader::real accepts, so the special values can
            // be read back.
            if (std::isnan(d)) text = "nan";
            else if (std::isinf(d)) text = d > 0 ? "+infinity" : "-infinity";
            else {
                char buffer[64];
                // Without a precision, to_chars writes the shortest text that reads back as the
                // same double, 0.1 as "0.1". It adds no terminator, so the end comes from
                // result.ptr.
                auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
                text.assign(buffer, result.ptr);
            }
            out += "<real>" + text + "</real>\n";
            return true;
        }
        case Value::Type::String:
            out += "<string>";
            if (!escaped(value.stringValue())) return false;
            out += "</string>\n";
            return true;
        case Value::Type::Data:
            out += "<data>\n";
            base64(value.dataValue(), depth);
            indent(depth);
            out += "</data>\n";
            return true;
        case Value::Type::Date: out += "<date>" + iso8601FromDate(value.dateValue()) + "</date>\n"; return true;
        case Value::Type::Array:
            if (value.arrayValue().empty()) {
                out += "<array/>\n";
                return true;
            }
            out += "<array>\n";
            for (const auto& item : value.arrayValue()) {
                if (!write(item, depth + 1)) return false;
            }
            indent(depth);
            out += "</array>\n";
            return true;
        case Value::Type::Dictionary:
            if (value.dictionaryValue().empty()) {
                out += "<dict/>\n";
                return true;
            }
            out += "<dict>\n";
            for (const auto& [key, item] : value.dictionaryValue()) {
                indent(depth + 1);
                out += "<key>";
                if (!escaped(key)) return false;
                out += "</key>\n";
                if (!write(item, depth + 1)) return false;
            }
            indent(depth);
            out += "</dict>\n";
            return true;
        }
        // Every case above returns, so this is reached only by a type that has no case. The
        // failure field is then empty and the error carries no reason.
        return false;
    }
};

}  // namespace

ErrorPtr corruptPropertyListError(const std::string& reason) {
    return cocoaError(NSPropertyListReadCorruptError,
                      "The data couldn\u2019t be read because it isn\u2019t in the correct format.", reason);
}

ErrorPtr invalidPropertyListError(const std::string& reason) {
    return cocoaError(NSPropertyListWriteInvalidError, "The data couldn\u2019t be written because it isn\u2019t in the correct format.",
                      reason);
}

std::string iso8601FromDate(Date date) {
    // Fractions of a second are dropped by rounding down, so times before 1970 move to the earlier
    // second: -0.5 becomes -1.
    double seconds = std::floor(date.unixTime());
    // NaN and the infinities have no integer form, so they are written as 1970-01-01T00:00:00Z.
    if (!std::isfinite(seconds)) seconds = 0;
    auto whole = static_cast<std::int64_t>(seconds);
    // Rounds down for negative times too, which keeps secondOfDay between 0 and 86399. For -1 it
    // gives day -1 and second 86399, written as 1969-12-31T23:59:59Z.
    std::int64_t days = whole >= 0 ? whole / 86400 : -((-whole + 86399) / 86400);
    std::int64_t secondOfDay = whole - days * 86400;
    std::int64_t y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<long long>(y), m, d,
                  static_cast<long long>(secondOfDay / 3600), static_cast<long long>(secondOfDay / 60 % 60),
                  static_cast<long long>(secondOfDay % 60));
    return buffer;
}

std::optional<Date> dateFromIso8601(const std::string& text) {
    int y, mo, d, h, mi, s;
    char z = 0;
    int consumed = 0;
    // The widths in sscanf are upper limits, so "2024-1-05T00:00:00Z" would match; the length of
    // 20 refuses it. %n does not count as a conversion, hence 7, and consumed must equal the size
    // so that nothing follows the Z.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%n", &y, &mo, &d, &h, &mi, &s, &z, &consumed) != 7 ||
        z != 'Z' || static_cast<std::size_t>(consumed) != text.size() || text.size() != 20) {
        return std::nullopt;
    }
    // The lower bounds are needed because %2d also reads a sign, as in "-1". Second 60 is let
    // through for leap seconds and counts as the first second of the next minute.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60 || h < 0 || mi < 0 || s < 0) {
        return std::nullopt;
    }
    std::int64_t days = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    return Date::fromUnixTime(static_cast<double>(days * 86400 + h * 3600 + mi * 60 + s));
}

std::optional<Value> xmlPropertyListFromData(const Data& data, ErrorPtr* error) {
    // xmlReadMemory takes its length as an int, so a larger size would be cut by the cast below.
    if (data.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        if (error) *error = corruptPropertyListError("too large");
        return std::nullopt;
    }
    // libxml2 sets up its global tables on first use; doing that on two threads at once is unsafe.
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });
    // No network, no external entities and no entity expansion: a property list needs none of them.
    xmlDocPtr doc = xmlReadMemory(reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size()),
                                  nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
        if (error) *error = corruptPropertyListError("malformed XML");
        return std::nullopt;
    }
    XmlReader reader;
    std::optional<Value> result;
    xmlNode* root = xmlDocGetRootElement(doc);
    // The plist wrapper is optional: any other root element is read as the value itself.
    if (root && XmlReader::name(root) == "plist") {
        auto children = reader.elementsOf(root);
        // If elementsOf failed, children is empty and its own reason stands; the message below is
        // only for a wrong number of elements.
        if (children && children->size() == 1) result = reader.value(children->front(), 1);
        else if (children) reader.failure = "<plist> must hold exactly one value";
    } else if (root) {
        result = reader.value(root, 1);
    } else {
        reader.failure = "no root element";
    }
    // Freed only after the walk, since the reader follows pointers into the document. The result
    // holds copies of the text, not nodes, so it stays valid afterwards.
    xmlFreeDoc(doc);
    // On success the caller's error is left untouched.
    if (!result && error) *error = corruptPropertyListError(reader.failure);
    return result;
}

std::optional<Data> xmlDataFromPropertyList(const Value& value, ErrorPtr* error) {
    XmlWriter writer;
    writer.out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    // Depth 0 puts the top value at the same indentation as the plist tag. On failure the partly
    // written text is dropped with the writer.
    if (!writer.write(value, 0)) {
        if (error) *error = invalidPropertyListError(writer.failure);
        return std::nullopt;
    }
    writer.out += "</plist>\n";
    return Data(writer.out.begin(), writer.out.end());
}

}  // namespace ns::detail
