#pragma once
// The texts of the cloud browser's list columns: a file type's common name, a size in binary units and a
// creation date in the locale's short style.
#include <cstdint>
#include <optional>
#include <string>
#include "assetkit/source/core/localization.h"

namespace assetra::mui {

// The label of a MIME type: a known type's translated name, else the text after the first "/", else the
// whole type; no type gives no label.
std::optional<std::string> MimeTypeToCommonType(const Localization& localization, const std::optional<std::string>& mimeType);

// "1,024 bytes", "1.5 KB": the size in units of 1024 with at most two fraction digits in the locale's
// form. Terabytes are the last unit.
std::string FileSizeText(const Localization& localization, std::uint64_t bytes);

// The short date of an ISO 8601 creation date (with milliseconds and a Z, or with a zone offset); the empty
// string for empty text or text in neither form.
std::string CreationDateText(const Localization& localization, const std::string& iso8601,
                             const std::optional<std::string>& timeZone = std::nullopt);

}  // namespace assetra::mui
