/*
 * Keeps a request's configuration, its observer and its latest response behind the request's own
 * lock. Callers fill it through the setters; the body and response-target setters also pass the
 * new value to a matching Impl hook once the lock is released. TakeSnapshot copies the
 * configuration in one locked pass, so that a transfer can work from it while the setters go on
 * being used. The Notify methods report progress through one template, which collects what it
 * needs under the lock and calls the observer outside it.
 */
#include "assetkit/core/network/detail/http/http_request_impl.h"

namespace assetra::network {

HttpRequestImpl::HttpRequestImpl() : mOptions(CreateDefaultOptions()) {}

std::shared_ptr<IosxHttpRequestOptions> HttpRequestImpl::GetOptions() const {
    thread::LockGuard<thread::Lockable> guard(*this);
    return mOptions;
}

void HttpRequestImpl::SetOptions(const std::shared_ptr<IosxHttpRequestOptions>& options) {
    // Null asks for fresh defaults, built before the lock is taken. After the swap this variable
    // holds the old options, and because it is declared before the guard it is destroyed after the
    // unlock; swapping the two declarations would run that release under the lock.
    std::shared_ptr<IosxHttpRequestOptions> installed = options ? options : CreateDefaultOptions();
    thread::LockGuard<thread::Lockable> guard(*this);
    mOptions.swap(installed);
}

std::string HttpRequestImpl::GetUrl() const {
    thread::LockGuard<thread::Lockable> guard(*this);
    return mUrl;
}

void HttpRequestImpl::SetUrl(const std::string& url) {
    thread::LockGuard<thread::Lockable> guard(*this);
    mUrl = url;
}

std::string HttpRequestImpl::GetMethod() const {
    thread::LockGuard<thread::Lockable> guard(*this);
    return mMethod;
}

void HttpRequestImpl::SetMethod(const std::string& method) {
    thread::LockGuard<thread::Lockable> guard(*this);
    mMethod = method;
}

std::string HttpRequestImpl::GetHeaderField(const std::string& name) const {
    thread::LockGuard<thread::Lockable> guard(*this);
    auto it = mHeaders.find(name);
    // A missing field and a field set to an empty value read the same here.
    return it == mHeaders.end() ? std::string() : it->second;
}

void HttpRequestImpl::SetHeaderField(const std::string& name, const std::string& value) {
    thread::LockGuard<thread::Lockable> guard(*this);
    // Setting a name again replaces its value; the two are not joined.
    mHeaders[name] = value;
}

std::shared_ptr<const HeaderMap> HttpRequestImpl::GetHeaderFields() const {
    thread::LockGuard<thread::Lockable> guard(*this);
    // The caller gets a copy, so a later SetHeaderField does not change a map already handed out.
    return std::make_shared<const HeaderMap>(mHeaders);
}

std::shared_ptr<HttpRequestObserver> HttpRequestImpl::GetObserver() const {
    thread::LockGuard<thread::Lockable> guard(*this);
    return mObserver;
}

void HttpRequestImpl::SetObserver(const std::shared_ptr<HttpRequestObserver>& observer) {
    // Declared ahead of the guard, as in SetOptions, so that an old observer whose last reference
    // this is gets destroyed without the lock and may call the request from its destructor.
    std::shared_ptr<HttpRequestObserver> installed = observer;
    thread::LockGuard<thread::Lockable> guard(*this);
    mObserver.swap(installed);
}

// The caller must already hold the lock. Each body setter runs this before storing its own form,
// so a file, a string, raw bytes and a stream never stand side by side. The raw bytes are only
// forgotten, not freed, since the request does not own them.
void HttpRequestImpl::ClearRequestBodyLocked() {
    mRequestBodyData = nullptr;
    mRequestBodyDataSize = 0;
    mRequestBodyString.clear();
    mRequestBodyFile.clear();
    mRequestBodyStream.reset();
    mRequestBodyStreamLength = 0;
}

std::string HttpRequestImpl::GetRequestBodyFile() const {
    thread::LockGuard<thread::Lockable> guard(*this);
    return mRequestBodyFile;
}

void HttpRequestImpl::SetRequestBodyFile(const std::string& path) {
    {
        thread::LockGuard<thread::Lockable> guard(*this);
        ClearRequestBodyLocked();
        mRequestBodyFile = path;
    }
    // The inner block has ended, so the hook runs unlocked and may use the locking getters. It
    // gets the argument itself, because another thread may have stored a different body by now.
    SetRequestBodyFileImpl(path);
}

std::string HttpRequestImpl::GetRequestBodyString() const {
    thread::LockGuard<thread::Lockable> guard(*this);
    return mRequestBodyString;
}

void HttpRequestImpl::SetRequestBodyString(const std::string& text) {
    {
        thread::LockGuard<thread::Lockable> guard(*this);
        ClearRequestBodyLocked();
        mRequestBodyString = text;
    }
    SetRequestBodyStringImpl(text);
}

const void* HttpRequestImpl::GetRequestBodyData(unsigned long& size) const {
    thread::LockGuard<thread::Lockable> guard(*this);
    // Size and pointer are read under one lock, so they belong to the same SetRequestBodyData
    // call.
    size = mRequestBodyDataSize;
    return mRequestBodyData;
}

void HttpRequestImpl::SetRequestBodyData(const void* bytes, unsigned long size) {
    {
        thread::LockGuard<thread::Lockable> guard(*this);
        ClearRequestBodyLocked();
        // Only the address is kept: the caller must keep the bytes alive and unchanged for as long
        // as the request or a snapshot of it may read them.
        mRequestBodyData = bytes;
        mRequestBodyDataSize = size;
    }
    SetRequestBodyDataImpl(bytes, size);
}

std::shared_ptr<InputStream> HttpRequestImpl::GetRequestBodyStream(unsigned long long& length) const {
    thread::LockGuard<thread::Lockable> guard(*this);
    length = mRequestBodyStreamLength;
    return mRequestBodyStream;
}

void HttpRequestImpl::SetRequestBodyStream(const std::shared_ptr<InputStream>& stream, unsigned long long length) {
    {
        thread::LockGuard<thread::Lockable> guard(*this);
        ClearRequestBodyLocked();
        mRequestBodyStream = stream;
        mRequestBodyStreamLength = length;
    }
    SetRequestBodyStreamImpl(stream, length);
}

std::string HttpRequestImpl::GetResponseBodyFile() const {
    thread::LockGuard<thread::Lockable> guard(*this);
    return mResponseBodyFile;
}

void HttpRequestImpl::SetResponseBodyFile(const std::string& path) {
    {
        thread::LockGuard<thread::Lockable> guard(*this);
        mResponseBodyFile = path;
        // A response goes to a file or to a stream, so naming one drops the other. Even an empty
        // path drops the stream.
        mResponseBodyStream.reset();
    }
    SetResponseBodyFileImpl(path);
}

std::shared_ptr<OutputStream> HttpRequestImpl::GetResponseBodyStream() const {
    thread::LockGuard<thread::Lockable> guard(*this);
    return mResponseBodyStream;
}

void HttpRequestImpl::SetResponseBodyStream(const std::shared_ptr<OutputStream>& stream) {
    {
        thread::LockGuard<thread::Lockable> guard(*this);
        mResponseBodyFile.clear();
        // A null stream leaves neither target set, since the file was cleared just before.
        mResponseBodyStream = stream;
    }
    SetResponseBodyStreamImpl(stream);
}

std::shared_ptr<const HttpResponse> HttpRequestImpl::GetResponse() const {
    thread::LockGuard<thread::Lockable> guard(*this);
    return mResponse;
}

// Everything is copied under a single lock, so a body cannot be paired with the length of another.
// Strings and headers are copies, but options and streams are shared objects and the raw bytes are
// still the caller's.
HttpRequestImpl::Snapshot HttpRequestImpl::TakeSnapshot() const {
    thread::LockGuard<thread::Lockable> guard(*this);
    Snapshot snapshot;
    // A strong reference, which keeps the request alive as long as the snapshot is; it is null if
    // SetWeakSelf has not been called.
    snapshot.self = mWeakSelf.lock();
    snapshot.url = mUrl;
    snapshot.method = mMethod;
    snapshot.options = mOptions;
    snapshot.headers = mHeaders;
    snapshot.bodyData = mRequestBodyData;
    snapshot.bodyDataSize = mRequestBodyDataSize;
    snapshot.bodyString = mRequestBodyString;
    snapshot.bodyFile = mRequestBodyFile;
    snapshot.bodyStream = mRequestBodyStream;
    snapshot.bodyStreamLength = mRequestBodyStreamLength;
    snapshot.responseFile = mResponseBodyFile;
    snapshot.responseStream = mResponseBodyStream;
    return snapshot;
}

void HttpRequestImpl::ForgetResponse() {
    // Takes the old response out and, declared before the guard, lets it go after the unlock.
    std::shared_ptr<const HttpResponse> released;
    thread::LockGuard<thread::Lockable> guard(*this);
    mResponse.swap(released);
}

void HttpRequestImpl::SetWeakSelf(const std::shared_ptr<HttpRequestImpl>& self) {
    thread::LockGuard<thread::Lockable> guard(*this);
    // Held weakly, because a strong reference to itself would keep the request from ever being
    // destroyed. It must be set before a transfer starts, or Self, the snapshot and the observer's
    // calls carry a null request.
    mWeakSelf = self;
}

std::shared_ptr<HttpRequestImpl> HttpRequestImpl::Self() const {
    thread::LockGuard<thread::Lockable> guard(*this);
    return mWeakSelf.lock();
}

// A null `record` leaves the stored response alone; otherwise what it points to replaces that
// response, even when there is no observer. Observer and request are held by local strong
// references, so both outlive the call even if the observer replaces itself or drops the last
// outside reference to the request.
template <class Call>
void HttpRequestImpl::Notify(const std::shared_ptr<const HttpResponse>* record, Call call) {
    std::shared_ptr<HttpRequestObserver> observer;
    std::shared_ptr<HttpRequestImpl> self;
    std::shared_ptr<const HttpResponse> released;
    {
        thread::LockGuard<thread::Lockable> guard(*this);
        observer = mObserver;
        self = mWeakSelf.lock();
        if (record) {
            // Keeps the replaced response alive past this block, so that it is not destroyed under
            // the lock.
            released = mResponse;
            mResponse = *record;
        }
    }
    // Without the lock, so that the observer may call back into the request.
    if (!observer) return;
    try {
        call(*observer, std::shared_ptr<HttpRequest>(self));
    } catch (...) {
        // The observer's trouble is not the transfer's.
    }
}

void HttpRequestImpl::NotifyDataReceived(const HttpRequestObserver::ProgressInfo& progress) {
    Notify(nullptr, [&](HttpRequestObserver& o, const std::shared_ptr<HttpRequest>& r) { o.OnDataReceived(r, progress, 0.0); });
}

void HttpRequestImpl::NotifyDataSent(const HttpRequestObserver::ProgressInfo& progress) {
    Notify(nullptr, [&](HttpRequestObserver& o, const std::shared_ptr<HttpRequest>& r) { o.OnDataSent(r, progress, 0.0); });
}

void HttpRequestImpl::NotifyBegin() {
    Notify(nullptr, [](HttpRequestObserver& o, const std::shared_ptr<HttpRequest>& r) { o.OnRequestBegin(r); });
}

void HttpRequestImpl::NotifyEnd() {
    Notify(nullptr, [](HttpRequestObserver& o, const std::shared_ptr<HttpRequest>& r) { o.OnRequestEnd(r, 0.0); });
}

void HttpRequestImpl::NotifyResponseReceived(const std::shared_ptr<const HttpResponse>& response) {
    // Passing the address makes Notify store the response before it calls out, so GetResponse
    // already returns it inside OnResponseReceived.
    Notify(&response, [&](HttpRequestObserver& o, const std::shared_ptr<HttpRequest>& r) {
        o.OnResponseReceived(r, response, 0.0);
    });
}

}  // namespace assetra::network
