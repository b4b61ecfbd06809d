#pragma once
// What one synchronous picker transfer keeps while it runs: the body (in memory, or passed on to a file in
// pieces of a little over 512 KiB), the response, the failure, and the progress it reports to the task's
// proxy. A download counts received bytes; a request that states its body length counts sent bytes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/error.h"
#include "platform/foundation/value.h"
#include "platform/net/http_url_response.h"
#include "platform/net/url_request.h"

class TavexAssetraNetworkTaskProxy;

class TavexAssetraMuiNetworkDataDelegate {
public:
    // Bytes held before they are written to the target file.
    static constexpr std::size_t kFileWriteThreshold = 524288;

    // A download into the file at `path`: an old file there is removed and an empty one made. Null when
    // the file cannot be prepared.
    static std::unique_ptr<TavexAssetraMuiNetworkDataDelegate> initWithFile(const std::string& path,
                                                                          TavexAssetraNetworkTaskProxy* proxy,
                                                                          bool enableProgressInfo);
    // A download into memory, or an upload when the request states a "Content-Length".
    static std::unique_ptr<TavexAssetraMuiNetworkDataDelegate> initWithRequest(const net::URLRequest& request,
                                                                             TavexAssetraNetworkTaskProxy* proxy,
                                                                             bool enableProgressInfo);
    ~TavexAssetraMuiNetworkDataDelegate();
    TavexAssetraMuiNetworkDataDelegate(const TavexAssetraMuiNetworkDataDelegate&) = delete;
    TavexAssetraMuiNetworkDataDelegate& operator=(const TavexAssetraMuiNetworkDataDelegate&) = delete;

    void didReceiveResponse(const net::HTTPURLResponsePtr& response);
    // False when the bytes could not be written to the file.
    bool didReceiveData(const std::uint8_t* bytes, std::size_t length);
    void didSendBodyData(std::int64_t totalBytesWritten, std::int64_t totalBytesExpectedToWrite);
    // A file download's last bytes go to the disk here; when they cannot all get there (a full disk) the
    // load ends with NSURLErrorCannotWriteToFile and the file goes, whatever the status said.
    void didFinishLoading();
    void didFailWithError(const ns::ErrorPtr& error);
    // The transfer was cancelled through the proxy: a file download's partial file goes.
    void didCancel();
    bool isCancelled() const;

    bool mDone() const { return mIsDone; }
    const ns::ErrorPtr& mError() const { return mFailure; }
    const net::HTTPURLResponsePtr& mURLResponse() const { return mResponse; }
    ns::Data& mReceiveData() { return mBuffer; }
    // The largest number of body bytes held at once (for a file download, before a write).
    std::size_t largestHeldBytes() const { return mLargestHeld; }

private:
    TavexAssetraMuiNetworkDataDelegate(TavexAssetraNetworkTaskProxy* proxy, bool enableProgressInfo);
    bool writeBuffer();
    void closeFile();
    void removeFile();
    void reportProgress();

    int mFile = -1;
    std::string mFilePath;
    TavexAssetraNetworkTaskProxy* mProxy;
    struct {
        std::uint64_t mExpectedBytes = 0;
        std::uint64_t mCurrentBytes = 0;
        bool mIsEnabled = false;
        bool mIsDownload = true;
    } mProgressInfo;
    bool mIsDone = false;
    ns::ErrorPtr mFailure;
    net::HTTPURLResponsePtr mResponse;
    ns::Data mBuffer;
    std::size_t mLargestHeld = 0;
};
