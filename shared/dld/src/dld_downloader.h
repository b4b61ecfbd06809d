#pragma once
// The conditional download of one language pack: a GET with "If-Modified-Since" when a pack is stored,
// the body kept in memory up to a cap and written atomically to the target path when the answer was 200.
// Main thread only; the connection's callbacks come on the main run loop. Entering the background cancels
// a running download without telling the delegate, so the check is not recorded and the next one is not
// held back.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/error.h"
#include "platform/foundation/observer_token.h"
#include "platform/foundation/value.h"
#include "platform/net/url_connection.h"

inline constexpr const char* kDldDownloaderErrorDomain = "com.tavex.globalization.dld.downloader";

enum DldDownloaderErrorCode : std::int64_t {
    kDldDownloadInProgress = 100,
    kDldCouldNotCreateURL = 101,
    kDldCouldNotCreateRequest = 102,
    kDldConnectionFailed = 103,
    kDldBadStatus = 104,
};

// Every method defaults to nothing, as when the delegate does not answer it.
class DldDownloaderDelegate {
public:
    virtual ~DldDownloaderDelegate() = default;
    virtual void downloadSuccess(const std::string& path) {}
    virtual void downloadError(const ns::ErrorPtr& error) {}
    virtual void fileNotModified() {}
};

class DldDownloader : public net::URLConnectionDelegate, public std::enable_shared_from_this<DldDownloader> {
public:
    // A pack is a few hundred kilobytes at most; a larger answer is no pack and fails the check.
    static constexpr std::int64_t kDefaultMaximumBodySize = 4 * 1024 * 1024;
    static constexpr double kTimeoutInterval = 30;

    // The delegate is held weakly.
    static std::shared_ptr<DldDownloader> make(std::weak_ptr<DldDownloaderDelegate> delegate);

    // Starts the conditional GET of `address`; on a 200 answer the body goes to `path`. False with an error
    // of kDldDownloaderErrorDomain (codes 100 to 103) when it could not start; a running download is then
    // left alone.
    bool download(const std::string& address, const std::string& path, const std::optional<ns::Date>& lastModified,
                  ns::ErrorPtr* error = nullptr);
    // Ends a running download without a callback.
    void cancelCurrentConnection();

    bool isDownloading() const { return isDownloading_; }
    std::int32_t lastStatusCode() const { return lastStatusCode_; }
    // The last answer's "Last-Modified", when it had a readable one.
    const std::optional<ns::Date>& lastModifiedServer() const { return lastModifiedServer_; }
    const std::string& url() const { return url_; }
    const std::string& path() const { return path_; }

    std::int64_t maximumBodySize() const { return maximumBodySize_; }
    void setMaximumBodySize(std::int64_t bytes) { maximumBodySize_ = bytes; }

    void connectionDidReceiveResponse(const net::URLConnectionPtr& connection,
                                      const net::HTTPURLResponsePtr& response) override;
    void connectionDidReceiveData(const net::URLConnectionPtr& connection, const ns::Data& data) override;
    void connectionDidFinishLoading(const net::URLConnectionPtr& connection) override;
    void connectionDidFailWithError(const net::URLConnectionPtr& connection, const ns::ErrorPtr& error) override;

    explicit DldDownloader(std::weak_ptr<DldDownloaderDelegate> delegate);

private:
    void observeBackground();
    // Answers for the connection now running only; a cancelled one may still have a call on its way.
    bool isCurrent(const net::URLConnectionPtr& connection) const { return connection && connection == currentConnection_; }

    ns::Data receivedData_;
    std::string path_;
    std::string url_;
    net::URLConnectionPtr currentConnection_;
    bool isDownloading_ = false;
    std::weak_ptr<DldDownloaderDelegate> delegate_;
    std::int32_t lastStatusCode_ = 0;
    std::optional<ns::Date> lastModifiedServer_;
    std::int64_t maximumBodySize_ = kDefaultMaximumBodySize;
    ns::ObserverToken backgroundObserver_;
};
