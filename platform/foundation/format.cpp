/*
 * Expands printf-like format strings from a list of typed arguments instead of C varargs. Both
 * public functions run formatWithSeparator, which scans the format once, copies ordinary
 * characters and splits each specifier into position, flags, width, precision and conversion.
 * Numbers go through snprintf with a spec rebuilt from those parts and a length modifier that fits
 * the stored type; text is cut and padded by code points. A specifier that is malformed, lacks its
 * argument or meets one of the wrong kind is printed as it was written.
 */
#include "platform/foundation/format.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/foundation/json.h"
#include "platform/foundation/property_list_xml.h"
#include "platform/foundation/strings.h"
#include "platform/foundation/value.h"

namespace ns {

namespace {

// The shortest text that reads back as the same double, as number objects describe themselves.
std::string describeReal(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    char buffer[64];
    // to_chars writes no terminator, so the end comes from result.ptr. It takes the shorter of
    // plain and exponent form: 0.1 gives "0.1", but 100000.0 gives "1e+05".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
    return std::string(buffer, result.ptr);
}

std::string describe(const FormatArg& arg) {
    switch (arg.kind()) {
    case FormatArg::Kind::Null: return "(null)";
    case FormatArg::Kind::Signed: return std::to_string(arg.signedValue());
    case FormatArg::Kind::Unsigned: return std::to_string(arg.unsignedValue());
    case FormatArg::Kind::Real: return describeReal(arg.realValue());
    case FormatArg::Kind::Text: return arg.text();
    }
    return {};
}

// snprintf in the C locale, whatever the process locale is (Qt sets it from the environment).
class CNumericLocale {
public:
    // uselocale affects the calling thread alone, so other threads keep their locale. The C locale
    // is made once and kept; if that failed, previous_ is null and the destructor changes nothing.
    CNumericLocale() {
        static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        previous_ = c ? uselocale(c) : static_cast<locale_t>(nullptr);
    }
    ~CNumericLocale() {
        if (previous_) uselocale(previous_);
    }

private:
    locale_t previous_;
};

// T must be the type that the conversion at the end of spec expects, since snprintf reads the
// argument by the spec alone.
template <typename T>
std::string printfOne(const std::string& spec, T value) {
    CNumericLocale cLocale;
    char small[128];
    int needed = std::snprintf(small, sizeof small, spec.c_str(), value);
    if (needed < 0) return {};
    // The needed length leaves out the terminator: 127 characters still fit, 128 take a second
    // pass into a string one longer, which is then cut back.
    if (static_cast<std::size_t>(needed) < sizeof small) return std::string(small, static_cast<std::size_t>(needed));
    std::string out(static_cast<std::size_t>(needed) + 1, '\0');
    std::snprintf(out.data(), out.size(), spec.c_str(), value);
    out.resize(static_cast<std::size_t>(needed));
    return out;
}

// Pads or cuts text by code points, for "%@" and "%s" with a width or precision.
std::string fitText(std::string text, const std::string& flags, int width, int precision) {
    // Cutting comes before padding: width 6 and precision 3 turn "abcdef" into three spaces and
    // "abc", or "abc" and three spaces with '-'. The padding is spaces even when the '0' flag is
    // given.
    if (precision >= 0) {
        std::u32string points = toUtf32(text);
        if (points.size() > static_cast<std::size_t>(precision)) {
            points.resize(static_cast<std::size_t>(precision));
            text = fromUtf32(points);
        }
    }
    std::size_t length = codePointCount(text);
    if (width > 0 && length < static_cast<std::size_t>(width)) {
        std::string pad(static_cast<std::size_t>(width) - length, ' ');
        text = flags.find('-') != std::string::npos ? text + pad : pad + text;
    }
    return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a decimal number, refusing values that would not fit an int.
bool readNumber(std::string_view f, std::size_t& i, int& out) {
    if (i >= f.size() || !isDigit(f[i])) return false;
    long long value = 0;
    while (i < f.size() && isDigit(f[i])) {
        value = value * 10 + (f[i] - '0');
        // The index stays on the digit that broke the limit. For "%1234567d" that is the 6: the
        // caller prints "%12345" and the rest follows as ordinary text, so the output equals the
        // input.
        if (value > 100000) return false;  // no sane width; refuse instead of allocating it
        ++i;
    }
    out = static_cast<int>(value);
    return true;
}

}  // namespace

// Reduces a value to the kinds the specifiers test for. Whatever is neither a number, a boolean
// nor null becomes text, so "%s" accepts dates, data and containers too, while booleans go with
// the integers.
FormatArg::FormatArg(const Value& value) : kind_(Kind::Text) {
    switch (value.type()) {
    case Value::Type::Null: kind_ = Kind::Null; break;
    case Value::Type::Bool:
    case Value::Type::Integer:
        kind_ = Kind::Signed;
        signed_ = value.integerValue();
        break;
    case Value::Type::Real:
        kind_ = Kind::Real;
        real_ = value.realValue();
        break;
    case Value::Type::String: text_ = value.stringValue(); break;
    case Value::Type::Date: {
        // As dates describe themselves: "2001-01-01 00:00:00 +0000".
        std::string iso = detail::iso8601FromDate(value.dateValue());
        // Takes the date from the first ten characters and the time from the eight at index 11,
        // leaving out the separator between them and what follows the seconds.
        text_ = iso.substr(0, 10) + " " + iso.substr(11, 8) + " +0000";
        break;
    }
    case Value::Type::Data: text_ = "<" + std::to_string(value.dataValue().size()) + " bytes>"; break;
    default: {
        auto json = dataFromJson(value);
        text_ = json ? *json : std::string("(value)");
    }
    }
}

namespace {

std::string formatWithSeparator(std::string_view f, const std::vector<FormatArg>& args,
                                const std::string& decimalSeparator) {
    std::string out;
    out.reserve(f.size() + 16);
    // The argument for the next specifier without a position. Numbered ones do not move it: with
    // "a" and "b", "%2$@ %@" gives "b a".
    std::size_t nextSequential = 0;
    std::size_t i = 0;
    while (i < f.size()) {
        char c = f[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        const std::size_t start = i;
        ++i;
        if (i < f.size() && f[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // From here on, anything that does not fit prints the specifier's own text.
        auto literal = [&](std::size_t end) { out.append(f.substr(start, end - start)); i = end; };

        // Positional argument "n$".
        std::size_t position = 0;
        {
            // Looks ahead on its own index, because the digits may be a width: in "%5d" no '$'
            // follows, so i stays and the 5 is read again below.
            std::size_t k = i;
            int n = 0;
            if (readNumber(f, k, n) && k < f.size() && f[k] == '$') {
                if (n < 1) {
                    literal(k + 1);
                    continue;
                }
                position = static_cast<std::size_t>(n);
                i = k + 1;
            }
        }
        std::string flags;
        while (i < f.size() && std::strchr("-+ #0'", f[i])) {
            if (f[i] != '\'') flags += f[i];  // grouping is a locale feature; plain digits instead
            ++i;
        }
        int width = -1;
        bool widthFromArgument = false;
        if (i < f.size() && f[i] == '*') {
            widthFromArgument = true;
            ++i;
        } else if (i < f.size() && isDigit(f[i]) && !readNumber(f, i, width)) {
            literal(i);
            continue;
        }
        // -1 stands for no precision, which is not the same as 0: a '.' without digits means 0, so
        // "%.f" prints no decimals.
        int precision = -1;
        if (i < f.size() && f[i] == '.') {
            ++i;
            precision = 0;
            if (i < f.size() && isDigit(f[i]) && !readNumber(f, i, precision)) {
                literal(i);
                continue;
            }
        }
        while (i < f.size() && std::strchr("hlqLzjt", f[i])) ++i;
        if (i >= f.size()) {
            literal(f.size());
            continue;
        }
        // The length modifiers skipped above change nothing, as an argument carries its own type:
        // "%hhd" with 300 prints 300. A '*' given as precision arrives here as an unknown
        // conversion, so "%.*f" is printed as written.
        const char conversion = f[i];
        const std::size_t end = i + 1;

        // "*" takes the width from an integer argument before the value (sequential only).
        if (widthFromArgument) {
            if (position != 0 || nextSequential >= args.size() || args[nextSequential].kind() == FormatArg::Kind::Real ||
                args[nextSequential].kind() == FormatArg::Kind::Text || args[nextSequential].kind() == FormatArg::Kind::Null) {
                literal(end);
                continue;
            }
            const FormatArg& w = args[nextSequential];
            long long requested = w.kind() == FormatArg::Kind::Signed ? w.signedValue()
                                                                     : static_cast<long long>(w.unsignedValue());
            // As in C, a negative width aligns left: -6 and then 42 give "42" and four spaces.
            if (requested < 0) {
                flags += '-';
                requested = -requested;
            }
            // The limit is the one readNumber has, but a larger width is lowered to it here
            // instead of being refused.
            width = static_cast<int>(std::min<long long>(requested, 100000));
            // Moved on before the index below is worked out, so that the value is the argument
            // after the width.
            ++nextSequential;
        }

        const std::size_t index = position != 0 ? position - 1 : nextSequential;
        if (index >= args.size() || !std::strchr("@diuxXocfFeEgGaAs", conversion)) {
            literal(end);
            continue;
        }
        const FormatArg& arg = args[index];
        // Holds only parsed parts, and the cases below add a conversion that suits the argument,
        // so the caller's format itself is never handed to snprintf.
        std::string spec = "%" + flags;
        if (width >= 0) spec += std::to_string(width);
        if (precision >= 0) spec += "." + std::to_string(precision);

        bool fits = true;
        std::string piece;
        switch (conversion) {
        case '@': piece = fitText(describe(arg), flags, width, precision); break;
        case 's':
            if (arg.kind() == FormatArg::Kind::Text) piece = fitText(arg.text(), flags, width, precision);
            else if (arg.kind() == FormatArg::Kind::Null) piece = fitText("(null)", flags, width, precision);
            else fits = false;
            break;
        case 'c':
            if (arg.kind() == FormatArg::Kind::Signed || arg.kind() == FormatArg::Kind::Unsigned) {
                std::string ch;
                // The number is taken as a code point, so 8364 prints the euro sign.
                appendUtf8(ch, static_cast<char32_t>(arg.kind() == FormatArg::Kind::Signed ? arg.signedValue()
                                                                                          : arg.unsignedValue()));
                piece = fitText(ch, flags, width, -1);
            } else {
                fits = false;
            }
            break;
        case 'd':
        case 'i':
            // Unsigned values use "llu" even for "%d", so those beyond the signed range do not
            // turn negative.
            if (arg.kind() == FormatArg::Kind::Signed) piece = printfOne(spec + "lld", static_cast<long long>(arg.signedValue()));
            else if (arg.kind() == FormatArg::Kind::Unsigned) piece = printfOne(spec + "llu", static_cast<unsigned long long>(arg.unsignedValue()));
            else fits = false;
            break;
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            std::string conv = std::string("ll") + conversion;
            // A negative number shows its 64-bit pattern: -1 with "%x" gives sixteen times f.
            if (arg.kind() == FormatArg::Kind::Signed) piece = printfOne(spec + conv, static_cast<unsigned long long>(arg.signedValue()));
            else if (arg.kind() == FormatArg::Kind::Unsigned) piece = printfOne(spec + conv, static_cast<unsigned long long>(arg.unsignedValue()));
            else fits = false;
            break;
        }
        default: {  // floating point: any number
            double value;
            if (arg.kind() == FormatArg::Kind::Real) value = arg.realValue();
            else if (arg.kind() == FormatArg::Kind::Signed) value = static_cast<double>(arg.signedValue());
            else if (arg.kind() == FormatArg::Kind::Unsigned) value = static_cast<double>(arg.unsignedValue());
            else {
                fits = false;
                break;
            }
            piece = printfOne(spec + conversion, value);
            // Output in the C locale has no grouping and at most one point, so replacing the first
            // is enough: "2.5" becomes "2,5" for a comma, and "inf" stays as it is.
            if (decimalSeparator != ".") {
                const std::size_t point = piece.find('.');
                if (point != std::string::npos) piece.replace(point, 1, decimalSeparator);
            }
        }
        }
        // With the arguments 1 and 2, "%s %d" prints "%s 2".
        if (!fits) {
            // The argument keeps its slot, so later sequential specifiers still meet their own arguments.
            if (position == 0) ++nextSequential;
            literal(end);
            continue;
        }
        out += piece;
        if (position == 0) ++nextSequential;
        i = end;
    }
    return out;
}

}  // namespace

std::string formatArgs(std::string_view f, const std::vector<FormatArg>& args) {
    return formatWithSeparator(f, args, ".");
}

// Differs from formatArgs only in the floating-point conversions; a real printed with "%@" keeps
// its '.' here too.
std::string localizedFormatArgs(std::string_view f, const std::vector<FormatArg>& args) {
    return formatWithSeparator(f, args, localeDecimalSeparator());
}

}  // namespace ns
