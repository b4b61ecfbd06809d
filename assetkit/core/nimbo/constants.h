/*
 * Gives each wire string a single definition, grouped into one nested namespace per vocabulary.
 * The constants are inline, so every source that includes the header shares the same objects. They
 * are plain character pointers: == between two of them compares addresses, so compare the text
 * through std::string or strcmp.
 */
#pragma once
// The cloud-storage client's wire vocabulary: metadata keys, header fields, rendition classes and
// formats, MIME types and the service's own values.

namespace assetra::nimbo {

namespace metadata {
inline constexpr const char* kAspectRatio = "aspect_ratio";
inline constexpr const char* kCreated = "created";
inline constexpr const char* kModified = "modified";
inline constexpr const char* kName = "name";
inline constexpr const char* kShared = "shared";
inline constexpr const char* kSize = "size";
inline constexpr const char* kType = "type";
inline constexpr const char* kTrashed = "trashed";
inline constexpr const char* kHeight = "height";
inline constexpr const char* kRenditionFormats = "rendition_formats";
// The key on the wire is "pages", unlike the constant's name.
inline constexpr const char* kPageCount = "pages";
inline constexpr const char* kWidth = "width";
}  // namespace metadata

namespace header_field {
inline constexpr const char* kAuthorization = "Authorization";
// The trailing space belongs to the value: it separates the scheme from the token, which can be
// appended directly.
inline constexpr const char* kBearer = "Bearer ";
inline constexpr const char* kContentType = "Content-Type";
inline constexpr const char* kUserAgent = "User-Agent";
inline constexpr const char* kApiKey = "X-Api-Key";
}  // namespace header_field

namespace rendition_class {
inline constexpr const char* kSource = "source";
inline constexpr const char* kIcon = "icon";
inline constexpr const char* kThumbnail = "thumbnail";
inline constexpr const char* kTile = "tile";
inline constexpr const char* kPreview = "preview";
}  // namespace rendition_class

namespace rendition_formats {
// These short names do not turn into MIME types by adding a prefix: "jpg" pairs with "image/jpeg",
// and "pdf" with "application/pdf".
inline constexpr const char* kJpg = "jpg";
inline constexpr const char* kPng = "png";
inline constexpr const char* kPdf = "pdf";
}  // namespace rendition_formats

namespace mime_types {
inline constexpr const char* kApplicationPdf = "application/pdf";
inline constexpr const char* kImageJpeg = "image/jpeg";
inline constexpr const char* kImagePng = "image/png";
}  // namespace mime_types

namespace sv {
inline constexpr const char* kRootCollectionType = "application/vnd.tavex.driftcell.collection.root";
inline constexpr const char* kDirectoryType = "application/vnd.tavex.directory+json";
}  // namespace sv

}  // namespace assetra::nimbo
