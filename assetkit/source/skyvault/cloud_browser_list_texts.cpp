/*
 * Turns a cloud file's type, size and creation date into text for display in the user's language.
 * The three functions do not depend on one another and keep no state between calls; each takes the
 * localization to use, which supplies translated strings or the locale for numbers and dates.
 */
#include "assetkit/source/skyvault/cloud_browser_list_texts.h"

#include <map>

#include "platform/foundation/format.h"
#include "platform/foundation/locale_formatting.h"

namespace assetra::mui {

namespace {

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. Keys match exactly, including case.
const std::map<std::string, std::string>& fileTypeNames() {
    static const std::map<std::string, std::string> names = {
        {"image/jpg", "$$$/AssetraMui/DataSource/Skyvault/FileType/JPG=JPG"},
        {"image/jpeg", "$$$/AssetraMui/DataSource/Skyvault/FileType/JPG=JPG"},
        {"image/pjpeg", "$$$/AssetraMui/DataSource/Skyvault/FileType/ProgressiveJPEG=Progressive JPEG"},
        {"image/png", "$$$/AssetraMui/DataSource/Skyvault/FileType/PNG=PNG"},
        {"image/gif", "$$$/AssetraMui/DataSource/Skyvault/FileType/GIF=GIF"},
        {"application/vnd.tavex.driftcell.collection", "$$$/AssetraMui/DataSource/Skyvault/FileType/collection=collection"},
        {"application/postscript", "$$$/AssetraMui/DataSource/Skyvault/FileType/postscript=postscript"},
        {"application/x-rastelle", "$$$/AssetraMui/DataSource/Skyvault/FileType/Rastelle=Rastelle"},
        {"application/x-paginor", "$$$/AssetraMui/DataSource/Skyvault/FileType/Paginor=Paginor"},
        {"application/vnd.tavex.dorvo", "$$$/AssetraMui/DataSource/Skyvault/FileType/Dorvo=Dorvo"},
        {"application/vnd.tavex.vellosa", "$$$/AssetraMui/DataSource/Skyvault/FileType/Vellosa=Vellosa"},
        {"application/vnd.tavex.mosaiq", "$$$/AssetraMui/DataSource/Skyvault/FileType/Mosaiq=Mosaiq"},
        {"application/pdf", "$$$/AssetraMui/DataSource/Skyvault/FileType/PDF=PDF"},
        {"text/html", "$$$/AssetraMui/DataSource/Skyvault/FileType/HTML=HTML"},
    };
    return names;
}

// Ordered so that the index equals the number of divisions by 1024; a new unit must go at its
// place in that order.
constexpr const char* kSizeUnits[] = {
    "$$$/AssetraMui/DataSource/Skyvault/DataSize/Bytes=bytes", "$$$/AssetraMui/DataSource/Skyvault/DataSize/KB=KB",
    "$$$/AssetraMui/DataSource/Skyvault/DataSize/MB=MB", "$$$/AssetraMui/DataSource/Skyvault/DataSize/GB=GB",
    "$$$/AssetraMui/DataSource/Skyvault/DataSize/TB=TB"};

}  // namespace

// No type gives no text. An unlisted type falls back to the untranslated part after the slash, so
// "video/mp4" gives "mp4", and text without a slash comes back whole.
std::optional<std::string> MimeTypeToCommonType(const Localization& localization,
                                                 const std::optional<std::string>& mimeType) {
    if (!mimeType) return std::nullopt;
    const auto& names = fileTypeNames();
    if (const auto found = names.find(*mimeType); found != names.end())
        return localization.TranslateZString(found->second);
    const auto slash = mimeType->find('/');
    return slash == std::string::npos ? *mimeType : mimeType->substr(slash + 1);
}

// The comparison is strict, so 1024 stays in bytes while 1536 becomes 1.5 KB. Values beyond the
// last unit stay in TB, however large the number gets.
std::string FileSizeText(const Localization& localization, std::uint64_t bytes) {
    constexpr std::size_t kLastUnit = std::size(kSizeUnits) - 1;
    double x = static_cast<double>(bytes);
    std::size_t unit = 0;
    if (bytes > 1024) {
        while (x > 1024 && unit < kLastUnit) {
            x *= 1.0 / 1024;
            ++unit;
        }
    }
    return ns::format("%@ %@", ns::decimalString(x, 2, localization.GetLocale()),
                      localization.TranslateZString(kSizeUnits[unit]));
}

// Empty or unreadable input gives an empty string, not an error. The time zone matters even for a
// bare date: 23:30 UTC already falls on the next day two hours further east.
std::string CreationDateText(const Localization& localization, const std::string& iso8601,
                             const std::optional<std::string>& timeZone) {
    if (iso8601.empty()) return {};
    const auto date = ns::dateFromIso8601(iso8601);
    if (!date) return {};
    return ns::shortDateString(*date, localization.GetLocale(), timeZone);
}

}  // namespace assetra::mui
