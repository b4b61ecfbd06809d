#pragma once
// The cloud file system's settings, from the application's Info.plist:
//   "DorvoCloudStorageAPIURLs"  {"stage", "production"}: the cloud storage service (production is used);
//   "DorvoIdentityServiceURLs"  {"development", "stage", "production"}: the identity service that issues
//                               the file system's tokens (production is used);
//   "DorvoSyncClientID"         the client id of the token request;
//   "DorvoSyncClientSecret"     its client secret, which packagers supply (or DORVO_SYNC_CLIENT_SECRET);
//   "DorvoSyncReadBlockSize"    the read-block text of uploads.
// Only https addresses are taken, and plain http for this machine (the loopback doubles).

#include <string>

namespace tse {

inline constexpr const char* kCloudStorageURLsKey = "DorvoCloudStorageAPIURLs";
inline constexpr const char* kSyncClientIDKey = "DorvoSyncClientID";
inline constexpr const char* kSyncClientSecretKey = "DorvoSyncClientSecret";
inline constexpr const char* kSyncClientSecretVariable = "DORVO_SYNC_CLIENT_SECRET";
inline constexpr const char* kSyncReadBlockSizeKey = "DorvoSyncReadBlockSize";
inline constexpr const char* kDefaultSyncClientID = "BckkXzphXavydaONN3";

// "host" or "host:port"; empty when not configured.
std::string CsGetCloudServer();
std::string CsGetZivServer();
std::string CsGetClientID();
// Empty when no packager supplied one.
std::string CsGetClientSecret();
// Bytes; 0 means reading in fixed blocks is off. Computed once.
int CsGetReadBlockSize();
// The rule behind it: "" → 1024, "off" in any case → 0, a number from 32 to 16384 → itself, else 1024.
int CsReadBlockSizeFromText(const std::string& text);
// "https://" + host, or "http://" + host for a loopback host.
std::string CsBaseUrlForHost(const std::string& host);

}  // namespace tse
