#pragma once
// Sends a document file to one of the maker's desktop applications on the user's computers: the file is
// uploaded to a temporary area of cloud storage under a fresh asset GUID, then a desktop-push notification
// naming that asset and the application is posted, both with the signed-in account's access token. One
// result, an error or none, reaches the completion on the main thread.
//
// Endpoints come from Info.plist: the storage API of "DorvoCloudStorageAPIURLs" and the notification
// service of "DorvoDesktopPushURLs" (each a dictionary with "stage" and "production"; https only, plain
// http only for this machine). An unset endpoint fails the push at once with NSURLErrorDomain -1009.
// Tokens never reach a log line or an error text.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/Classes/control/kpx_any_command.h"
#include "platform/foundation/error.h"

class KPXAccountToken;

inline constexpr const char* kKPXDesktopPushURLsKey = "DorvoDesktopPushURLs";

// A push as the application's send-to-desktop feature asks for it; the command below is the one the
// application uses unless another is installed in its place.
class IKPXPushToDesktopCommand {
public:
    virtual ~IKPXPushToDesktopCommand() = default;
    virtual void pushToDesktop(const std::string& path, const std::string& name, const std::string& mimeType,
                               int application, std::function<void(const ns::ErrorPtr&)> completion) = 0;
};

class KPXPushToDesktopCommand : public KPXAnyCommand {
public:
    using Completion = std::function<void(const ns::ErrorPtr&)>;

    // The most answer bytes either request takes in: only the status is read, so a longer answer fails the
    // request rather than hold memory or the push.
    static constexpr std::int64_t kMaximumAnswerBytes = 64 * 1024;
    // The header field of the API key, which like the token goes to the endpoint's own origin only.
    static constexpr const char* kAPIKeyHeaderField = "x-api-key";

    // 1: the desktop vector-illustration product ("VKTR"); any other value the image editor ("RSTL").
    static void pushToDesktop(const std::string& path, const std::string& name, const std::string& mimeType,
                              int application, Completion completion);
    // Another push in place of this one (none: this one again).
    static void setImplementation(std::shared_ptr<IKPXPushToDesktopCommand> implementation);

    // Blocking: the upload (at most twice, the second after a silent token refresh) and the notification.
    static ns::ErrorPtr sendToSkyvault(const std::string& path, const std::string& mimeType,
                                       const std::string& assetGuid, const std::shared_ptr<KPXAccountToken>& token,
                                       unsigned retryCount);
    static ns::ErrorPtr postNotification(const std::string& fileName, const std::string& mimeType,
                                         const std::string& assetGuid, const std::shared_ptr<KPXAccountToken>& token,
                                         int application, unsigned retryCount = 0);

    // The endpoints of the account's environment; empty when not configured.
    static std::string storageBaseURL();
    static std::string notificationURL();
    // The payload of a notification, as the JSON text that is embedded as a string.
    static std::string payloadText(const std::string& fileName, const std::string& mimeType,
                                   const std::string& assetGuid, int application, std::int64_t nowMilliseconds);

private:
    static void push(const std::string& path, const std::string& name, const std::string& mimeType, int application,
                     Completion completion);
};
