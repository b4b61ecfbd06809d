#pragma once
// The kit's connection to one server: where it goes (https, or http to a loopback address only), its
// send/receive timeout (seconds without data moving), its transfer-rate caps, and an abort that any thread
// may call to end the exchange in progress at once. Exchanges run on the calling thread through net::'s
// synchronous loading.

#include <atomic>
#include <mutex>
#include <string>

#include "platform/synckit/copy_progress.h"
#include "platform/synckit/http_txn.h"
#include "platform/synckit/sib_term_err.h"

namespace synckit {

inline constexpr int kDefaultSocketTimeout = 90;

class SibSocketProxyHttp {
public:
    // Takes the server's base URL ("https://host[:port]"; a path is ignored). Refuses other schemes, and
    // http to anything but a loopback address, with code 5, before any name is resolved. Clears an abort.
    bool ConnectHttp(const std::string& baseUrl, ICopyProgress* progress, SibTermErr* error);
    bool IsConnected() const;
    void Close();
    std::string BaseUrl() const;

    void SetTimeout(int seconds) { timeout_ = seconds > 0 ? seconds : kDefaultSocketTimeout; }
    int GetTimeout() const { return timeout_; }

    // KiB per second, 0 for no cap.
    void SetRateLimits(int downloadKiB, int uploadKiB) {
        downloadKiB_ = downloadKiB;
        uploadKiB_ = uploadKiB;
    }
    int DownloadLimit() const { return downloadKiB_; }
    int UploadLimit() const { return uploadKiB_; }

    // Ends the exchange in progress (code 4) and every one started until the next ConnectHttp.
    void Abort() { aborted_ = true; }
    bool IsAborted() const { return aborted_; }

    // Sends `method` for `pathAndQuery` (already escaped) and fills the transaction's answer. True for a 2xx
    // status; otherwise false with code 7 and the status kept in the transaction, code 4 for a lost or timed
    // out connection or an abort, 10 for a stop request of `progress`, 5 for a local file that cannot be read
    // or written.
    bool Send(SibHttpTxn& txn, const std::string& method, const std::string& pathAndQuery, ICopyProgress* progress,
              SibTermErr* error);

    // An exchange on a connection of its own, opened and closed around it, to a full URL.
    static bool SendOneOff(const std::string& url, SibHttpTxn& txn, const std::string& method, ICopyProgress* progress,
                           SibTermErr* error);

private:
    bool exchange(const std::string& url, SibHttpTxn& txn, const std::string& method, ICopyProgress* progress,
                  SibTermErr* error);

    mutable std::mutex mutex_;
    std::string baseUrl_;
    std::atomic<int> timeout_{kDefaultSocketTimeout};
    std::atomic<int> downloadKiB_{0};
    std::atomic<int> uploadKiB_{0};
    std::atomic<bool> aborted_{false};
};

// True when the URL may be loaded by the kit: https, or http to a loopback address. Otherwise code 5.
bool GsCheckTransportAllowed(const std::string& url, SibTermErr* error);

}  // namespace synckit
