/*
 * Fetches one file over HTTP and hands the outcome to a weakly held delegate. A download that
 * starts stores its connection, and the connection's callbacks then move through response, data
 * and finish or failure. Each callback first checks that it comes from the stored connection, so
 * calls from a cancelled one are dropped. A status other than 200 is reported as soon as the
 * response arrives, while a 200 is reported only after the whole body has been written to the
 * target path.
 */
#include "shared/dld/src/dld_downloader.h"

#include <utility>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/net/http_date.h"
#include "platform/net/url.h"
#include "platform/net/url_request.h"
#include "platform/uikit/application.h"

namespace {

ns::ErrorPtr downloaderError(std::int64_t code, std::string description) {
    return ns::Error::make(kDldDownloaderErrorDomain, static_cast<long>(code),
                           ns::Dictionary{{ns::NSLocalizedDescriptionKey, std::move(description)}});
}

}  // namespace

DldDownloader::DldDownloader(std::weak_ptr<DldDownloaderDelegate> delegate) : delegate_(std::move(delegate)) {}

std::shared_ptr<DldDownloader> DldDownloader::make(std::weak_ptr<DldDownloaderDelegate> delegate) {
    auto downloader = std::make_shared<DldDownloader>(std::move(delegate));
    // Observing has to wait until a shared_ptr owns the object, because weak_from_this yields an
    // empty pointer inside the constructor.
    downloader->observeBackground();
    return downloader;
}

void DldDownloader::observeBackground() {
    // The downloader owns the observer token, so the block holds it weakly rather than keeping its
    // own owner alive.
    std::weak_ptr<DldDownloader> weakSelf = weak_from_this();
    backgroundObserver_ = ns::NotificationCenter::defaultCenter()->addObserver(
        ui::ApplicationDidEnterBackgroundNotification, nullptr, [weakSelf](const ns::Notification&) {
            if (auto self = weakSelf.lock()) self->cancelCurrentConnection();
        });
}

bool DldDownloader::download(const std::string& address, const std::string& path,
                             const std::optional<ns::Date>& lastModified, ns::ErrorPtr* error) {
    auto fail = [error](std::int64_t code, std::string description) {
        if (error) *error = downloaderError(code, std::move(description));
        return false;
    };
    // This test precedes the assignments below, so a refused call cannot change the path or
    // address of the running download.
    if (isDownloading_) return fail(kDldDownloadInProgress, "Another download in progress");

    url_ = address;
    path_ = path;
    lastStatusCode_ = 0;
    lastModifiedServer_.reset();

    auto url = net::URL::URLWithString(address);
    if (!url) return fail(kDldCouldNotCreateURL, ns::format("Could not create URL from string %@", address));

    net::URLRequest request(*url, net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, kTimeoutInterval);
    request.setMaximumResponseBodySize(maximumBodySize_);
    if (lastModified) request.setValueForHTTPHeaderField(net::httpDateString(*lastModified), "If-Modified-Since");

    auto connection = net::URLConnection::make(request, shared_from_this());
    if (!connection) return fail(kDldConnectionFailed, ns::format("URL connection failed for string %@", address));

    // The connection and flag are set before start, since callbacks from a connection that is not
    // the current one are ignored.
    currentConnection_ = connection;
    isDownloading_ = true;
    receivedData_.clear();
    connection->start();
    return true;
}

void DldDownloader::cancelCurrentConnection() {
    if (currentConnection_) currentConnection_->cancel();
    // Letting go of the connection makes isCurrent false for its late callbacks; bytes already
    // received stay until the next download clears them.
    currentConnection_.reset();
    isDownloading_ = false;
}

void DldDownloader::connectionDidReceiveResponse(const net::URLConnectionPtr& connection,
                                                 const net::HTTPURLResponsePtr& response) {
    if (!isCurrent(connection)) return;
    // A missing response counts as status 0 and so takes the bad-status branch below.
    lastStatusCode_ = response ? response->statusCode() : 0;
    lastModifiedServer_.reset();
    if (response) {
        if (auto header = response->valueForHTTPHeaderField("Last-Modified")) {
            lastModifiedServer_ = net::dateFromHTTPDateString(*header);
        }
    }
    receivedData_.clear();

    // For a 200 the delegate hears nothing yet, as the body is still to come.
    if (lastStatusCode_ == 200) return;
    auto delegate = delegate_.lock();
    if (!delegate) return;
    if (lastStatusCode_ == 304) {
        delegate->fileNotModified();
    } else {
        delegate->downloadError(downloaderError(
            kDldBadStatus, ns::format("Error downloading from URL [%@]; status received [%d]", url_, lastStatusCode_)));
    }
}

void DldDownloader::connectionDidReceiveData(const net::URLConnectionPtr& connection, const ns::Data& data) {
    if (!isCurrent(connection)) return;
    receivedData_.insert(receivedData_.end(), data.begin(), data.end());
}

void DldDownloader::connectionDidFailWithError(const net::URLConnectionPtr& connection, const ns::ErrorPtr& error) {
    if (!isCurrent(connection)) return;
    isDownloading_ = false;
    currentConnection_.reset();
    receivedData_.clear();
    if (auto delegate = delegate_.lock()) delegate->downloadError(error);
}

void DldDownloader::connectionDidFinishLoading(const net::URLConnectionPtr& connection) {
    if (!isCurrent(connection)) return;
    // The downloader is idle again before the delegate is called, so the delegate may start
    // another download from its callback.
    isDownloading_ = false;
    currentConnection_.reset();
    ns::Data body = std::move(receivedData_);
    receivedData_.clear();
    // Other statuses were already reported when the response arrived; their bodies are dropped
    // here.
    if (lastStatusCode_ != 200) return;
    // A failed write is not reported: the check counts as not having happened.
    if (!ns::writeFileAtomically(path_, body)) return;
    if (auto delegate = delegate_.lock()) delegate->downloadSuccess(path_);
}
