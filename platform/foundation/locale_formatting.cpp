/*
 * Converts between dates or numbers and text through ICU. Reading accepts two fixed ISO 8601 forms
 * and is independent of locale; writing follows the locale the caller names. Failures are
 * returned, as no date or an empty string.
 */
#include "platform/foundation/locale_formatting.h"

#include <memory>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace ns {

namespace {

// ICU dates are milliseconds since 1970.
double toIcu(Date date) { return date.unixTime() * 1000.0; }
// Dividing by 1000.0 keeps the fraction: 1500 milliseconds become 1.5 seconds.
Date fromIcu(UDate millis) { return Date::fromUnixTime(millis / 1000.0); }

std::optional<Date> parseWhole(std::string_view text, const char* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString(pattern), icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status)) return std::nullopt;
    // Lenient parsing would roll February 30 over into March; strict parsing rejects it.
    format.setLenient(false);
    // UTC applies when the pattern holds 'Z' as a literal, which carries no zone for the parser.
    // The format takes ownership of the zone.
    format.adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(),
                                                                                     static_cast<int32_t>(text.size())));
    icu::ParsePosition position(0);
    const UDate parsed = format.parse(input, position);
    // The whole text must be the date: a prefix that parses is not one.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    return fromIcu(parsed);
}

}  // namespace

std::optional<Date> dateFromIso8601(std::string_view text) {
    // The parser lets a trailing literal or a zone go missing; the forms are fixed, so their shape is checked
    // here: the zone begins right after the seconds.
    if (text.size() < 20) return std::nullopt;
    // Exactly three fraction digits with a Z make 24 characters. A text with a fraction that fails
    // here has '.' at index 19 and is turned away by the next check.
    if (text.size() == 24 && text[19] == '.' && text.back() == 'Z')
        if (auto date = parseWhole(text, "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'")) return date;
    if (text[19] != 'Z' && text[19] != '+' && text[19] != '-') return std::nullopt;
    return parseWhole(text, "yyyy-MM-dd'T'HH:mm:ssZZZZZ");
}

std::string shortDateString(Date date, const std::string& localeIdentifier, const std::optional<std::string>& timeZone) {
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(
        icu::DateFormat::kShort, icu::Locale::createCanonical(localeIdentifier.c_str())));
    if (!format) return {};
    // Without a time zone the format keeps ICU's default zone, so the same instant may show as a
    // different day on another machine.
    if (timeZone) format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(*timeZone)));
    icu::UnicodeString out;
    format->format(toIcu(date), out);
    std::string utf8;
    out.toUTF8String(utf8);
    return utf8;
}

// Groups digits and drops trailing zeros: with at most two fraction digits in en_US, 1234.5 gives
// "1,234.5" and 1234.567 gives "1,234.57".
std::string decimalString(double value, int maxFractionDigits, const std::string& localeIdentifier) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createInstance(icu::Locale::createCanonical(localeIdentifier.c_str()), status));
    if (U_FAILURE(status) || !format) return {};
    format->setGroupingUsed(true);
    format->setMinimumFractionDigits(0);
    format->setMaximumFractionDigits(maxFractionDigits);
    icu::UnicodeString out;
    format->format(value, out);
    std::string utf8;
    out.toUTF8String(utf8);
    return utf8;
}

}  // namespace ns
