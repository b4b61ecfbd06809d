#pragma once
// The state of a request, guarded by its lock, and the way it tells its observer. The transport supplies
// Send and the hooks that follow each body setter.

#include <atomic>
#include <memory>
#include <string>

#include "assetkit/core/network/http_request.h"
#include "assetkit/core/thread/lockable.h"

namespace assetra::network {

class HttpRequestImpl : public HttpRequest, public thread::Lockable {
public:
    HttpRequestImpl();

    std::shared_ptr<IosxHttpRequestOptions> GetOptions() const override;
    void SetOptions(const std::shared_ptr<IosxHttpRequestOptions>& options) override;
    std::string GetUrl() const override;
    void SetUrl(const std::string& url) override;
    std::string GetMethod() const override;
    void SetMethod(const std::string& method) override;
    std::string GetHeaderField(const std::string& name) const override;
    void SetHeaderField(const std::string& name, const std::string& value) override;
    std::shared_ptr<const HeaderMap> GetHeaderFields() const override;
    std::shared_ptr<HttpRequestObserver> GetObserver() const override;
    void SetObserver(const std::shared_ptr<HttpRequestObserver>& observer) override;

    std::string GetRequestBodyFile() const override;
    void SetRequestBodyFile(const std::string& path) override;
    std::string GetRequestBodyString() const override;
    void SetRequestBodyString(const std::string& text) override;
    const void* GetRequestBodyData(unsigned long& size) const override;
    void SetRequestBodyData(const void* bytes, unsigned long size) override;
    std::shared_ptr<InputStream> GetRequestBodyStream(unsigned long long& length) const override;
    void SetRequestBodyStream(const std::shared_ptr<InputStream>& stream, unsigned long long length) override;
    std::string GetResponseBodyFile() const override;
    void SetResponseBodyFile(const std::string& path) override;
    std::shared_ptr<OutputStream> GetResponseBodyStream() const override;
    void SetResponseBodyStream(const std::shared_ptr<OutputStream>& stream) override;

    void Cancel() override { mCancelled = true; }
    bool IsCancelled() const override { return mCancelled; }
    std::shared_ptr<const HttpResponse> GetResponse() const override;

    // The factory hands the request its own shared pointer once; notifications pass it to the observer.
    virtual void SetWeakSelf(const std::shared_ptr<HttpRequestImpl>& self);

    // The transport's part of each body setter, called after the lock is released.
    virtual void SetRequestBodyFileImpl(const std::string& path) = 0;
    virtual void SetRequestBodyStringImpl(const std::string& text) = 0;
    virtual void SetRequestBodyDataImpl(const void* bytes, unsigned long size) = 0;
    virtual void SetRequestBodyStreamImpl(const std::shared_ptr<InputStream>& stream, unsigned long long length) = 0;
    virtual void SetResponseBodyStreamImpl(const std::shared_ptr<OutputStream>& stream) = 0;
    virtual void SetResponseBodyFileImpl(const std::string& path) = 0;

    virtual void NotifyDataReceived(const HttpRequestObserver::ProgressInfo& progress);
    virtual void NotifyDataSent(const HttpRequestObserver::ProgressInfo& progress);
    virtual void NotifyBegin();
    virtual void NotifyEnd();
    // Also records the response as the request's answer.
    virtual void NotifyResponseReceived(const std::shared_ptr<const HttpResponse>& response);

protected:
    // Everything an exchange needs, taken under one lock.
    struct Snapshot {
        std::shared_ptr<HttpRequestImpl> self;
        std::string url;
        std::string method;
        std::shared_ptr<IosxHttpRequestOptions> options;
        HeaderMap headers;
        const void* bodyData = nullptr;
        unsigned long bodyDataSize = 0;
        std::string bodyString;
        std::string bodyFile;
        std::shared_ptr<InputStream> bodyStream;
        unsigned long long bodyStreamLength = 0;
        std::string responseFile;
        std::shared_ptr<OutputStream> responseStream;
    };
    Snapshot TakeSnapshot() const;

    // Forgets the previous exchange's answer, so that a request sent again never shows a stale one.
    void ForgetResponse();
    // The request's own shared pointer, or empty while it is being destroyed.
    std::shared_ptr<HttpRequestImpl> Self() const;

private:
    template <class Call>
    void Notify(const std::shared_ptr<const HttpResponse>* record, Call call);
    void ClearRequestBodyLocked();

    std::shared_ptr<const HttpResponse> mResponse;
    std::shared_ptr<IosxHttpRequestOptions> mOptions;
    std::string mUrl;
    std::string mMethod = http_method::kGet;
    HeaderMap mHeaders;
    std::shared_ptr<HttpRequestObserver> mObserver;
    std::atomic<bool> mCancelled{false};
    std::string mRequestBodyString;
    std::string mRequestBodyFile;
    const void* mRequestBodyData = nullptr;
    unsigned long mRequestBodyDataSize = 0;
    std::shared_ptr<InputStream> mRequestBodyStream;
    unsigned long long mRequestBodyStreamLength = 0;
    std::string mResponseBodyFile;
    std::shared_ptr<OutputStream> mResponseBodyStream;
    std::weak_ptr<HttpRequestImpl> mWeakSelf;
};

}  // namespace assetra::network
