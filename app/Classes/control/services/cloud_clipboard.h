#pragma once
// The key/value web service behind the shared clipboard: a form POST to "<base>/clipboard" stores a
// value under a key, a GET of "<base>/clipboard?key=..." fetches it back. The base address comes from the
// bundle's information dictionary ("DorvoCloudClipboardServiceURL"); without one nothing is stored and every
// fetch answers nothing, so the clipboard works on this device alone. Main thread only.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/error.h"

class CloudClipboard {
public:
    static constexpr const char* kServiceURLKey = "DorvoCloudClipboardServiceURL";
    // Seconds a request may take in all (a number in the information dictionary); 60 when unset.
    static constexpr const char* kRequestTimeoutKey = "DorvoCloudClipboardRequestTimeout";
    static constexpr double kDefaultRequestTimeout = 60;
    // A fetched value larger than this is refused: it comes from outside and is held in memory whole.
    static constexpr std::size_t kMaximumValueSize = 32 * 1024 * 1024;

    // Called on the main thread: null when the service took the value (a 2xx answer), else why not.
    using StoreCompletion = std::function<void(const ns::ErrorPtr& error)>;

    // Stores the value under the key asynchronously. Without a configured service the completion is
    // called with an error on a later pass of the run loop.
    static void setStringForKey(const std::string& value, const std::string& key, StoreCompletion completion = {});
    // Fetches the value under the key, blocking the calling thread until the answer or the time limit.
    // Nothing on a transport error, a non-2xx answer, a body that is not UTF-8 or is too large, or
    // without a configured service.
    static std::optional<std::string> stringForKey(const std::string& key);
    // Every UTF-8 byte as "%XX" (upper-case hex) except ASCII letters, digits and "-._~".
    static std::string URLEncode(const std::string& text);

    static std::string serviceURL();
    static double requestTimeout();

    // Stores whose connection has not ended yet.
    static int storesUnderWayForTesting();
};
