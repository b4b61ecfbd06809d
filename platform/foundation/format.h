#pragma once
// printf-style formatting with the platform's "%@" object specifier and positional arguments
// ("%1$@", "%2$d"). Arguments carry their type, so a format whose specifiers do not fit its arguments
// (a translated text from a downloaded language pack, say) cannot read past them or misread them:
// a specifier without a fitting argument is printed as it is written. Numbers are formatted the same
// in every process locale (a point for decimals); the localized forms put the user's decimal separator
// in real numbers instead, for readouts the user reads.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

class Value;

class FormatArg {
public:
    enum class Kind { Null, Signed, Unsigned, Real, Text };

    FormatArg(std::nullptr_t) : kind_(Kind::Null) {}
    FormatArg(bool b) : kind_(Kind::Signed), signed_(b ? 1 : 0) {}
    FormatArg(char c) : kind_(Kind::Signed), signed_(static_cast<unsigned char>(c)) {}
    FormatArg(int i) : kind_(Kind::Signed), signed_(i) {}
    FormatArg(long i) : kind_(Kind::Signed), signed_(i) {}
    FormatArg(long long i) : kind_(Kind::Signed), signed_(i) {}
    FormatArg(unsigned u) : kind_(Kind::Unsigned), unsigned_(u) {}
    FormatArg(unsigned long u) : kind_(Kind::Unsigned), unsigned_(u) {}
    FormatArg(unsigned long long u) : kind_(Kind::Unsigned), unsigned_(u) {}
    FormatArg(float f) : kind_(Kind::Real), real_(f) {}
    FormatArg(double d) : kind_(Kind::Real), real_(d) {}
    // A null C string is an absent object: "%@" prints "(null)".
    FormatArg(const char* s) : kind_(s ? Kind::Text : Kind::Null), text_(s ? s : "") {}
    FormatArg(std::string s) : kind_(Kind::Text), text_(std::move(s)) {}
    FormatArg(std::string_view s) : kind_(Kind::Text), text_(s) {}
    // Strings, numbers and null keep their kind; other values are described as text.
    FormatArg(const Value& value);

    Kind kind() const { return kind_; }
    std::int64_t signedValue() const { return signed_; }
    std::uint64_t unsignedValue() const { return unsigned_; }
    double realValue() const { return real_; }
    const std::string& text() const { return text_; }

private:
    Kind kind_;
    std::int64_t signed_ = 0;
    std::uint64_t unsigned_ = 0;
    double real_ = 0;
    std::string text_;
};

// Specifiers: "%%", "%@" (any argument, as its description), "%d" "%i" "%u" "%x" "%X" "%o" "%c"
// (integers), "%f" "%F" "%e" "%E" "%g" "%G" "%a" "%A" (any number), "%s" (text), with flags, width,
// precision ("%.1f", "%.f", "%*d") and length modifiers ("%ld", "%lld", "%lu", "%zu", "%qd"), which are
// accepted and ignored because the argument knows its own size. "%n$" picks argument n (1-based);
// specifiers without it take the arguments in order.
std::string formatArgs(std::string_view format, const std::vector<FormatArg>& args);

template <typename... Args>
std::string format(std::string_view fmt, const Args&... args) {
    return formatArgs(fmt, std::vector<FormatArg>{FormatArg(args)...});
}

// The decimal separator of the process locale, named by the first of LC_ALL, LC_NUMERIC and LANG that is
// set ("de_DE.UTF-8" gives ","); "." for the C and POSIX locales, an unknown name or none.
std::string localeDecimalSeparator();

// As formatArgs, with the real-number specifiers ("%f", "%.1f", "%g", ...) written with the process
// locale's decimal separator. Integers and texts are unchanged.
std::string localizedFormatArgs(std::string_view format, const std::vector<FormatArg>& args);

template <typename... Args>
std::string localizedFormat(std::string_view fmt, const Args&... args) {
    return localizedFormatArgs(fmt, std::vector<FormatArg>{FormatArg(args)...});
}

}  // namespace ns
