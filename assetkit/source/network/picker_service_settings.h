#pragma once
// Where the picker's web image sources live, from the application's Info.plist:
//   "DorvoPhotoSharingServiceURL"       the photo-sharing REST root (its path ends in "/services");
//   "DorvoPhotoSharingImageHostDomain"  the image hosts' domain ("farm<n>." is put before it; may name a port);
//   "DorvoPhotoSharingAPIKey"           the API key, a deployment setting (or DORVO_PHOTO_SHARING_API_KEY);
//   "DorvoImageSearchServiceURL"        the image-search service root;
//   "DorvoImageSearchRefererURL"        the page the image-search requests name as their Referer;
//   "DorvoPickerImageTransferLimit"     the most bytes one image transfer may bring (50 MiB unless set).
// Only https addresses are taken, and plain http for this machine (the loopback doubles).

#include <cstdint>
#include <string>
#include <string_view>

namespace assetra::mui {

inline constexpr const char* kPhotoSharingServiceURLKey = "DorvoPhotoSharingServiceURL";
inline constexpr const char* kPhotoSharingImageHostDomainKey = "DorvoPhotoSharingImageHostDomain";
inline constexpr const char* kPhotoSharingAPIKeyKey = "DorvoPhotoSharingAPIKey";
inline constexpr const char* kPhotoSharingAPIKeyVariable = "DORVO_PHOTO_SHARING_API_KEY";
inline constexpr const char* kImageSearchServiceURLKey = "DorvoImageSearchServiceURL";
inline constexpr const char* kImageSearchRefererURLKey = "DorvoImageSearchRefererURL";
inline constexpr const char* kPickerImageTransferLimitKey = "DorvoPickerImageTransferLimit";
inline constexpr std::int64_t kDefaultPickerImageTransferLimit = 50 * 1024 * 1024;

// Each without a trailing "/"; empty when missing or not an address the picker may use.
std::string PhotoSharingRestRoot();
std::string ImageSearchServiceRoot();
// Empty when missing; a host name, optionally with ":port".
std::string PhotoSharingImageHostDomain();
std::string PhotoSharingAPIKey();
std::string ImageSearchReferer();
std::int64_t PickerImageTransferLimit();

// The host is this machine: a loopback address, "localhost" or a name below ".localhost".
bool IsLoopbackHostName(std::string_view host);

}  // namespace assetra::mui
