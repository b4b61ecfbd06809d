/*
 * Gives access to an answer's in-memory body, under the lock inherited from the response state.
 * SetData swaps in a whole new body and never edits the old one.
 */
#include "assetkit/core/network/detail/http/iosx_http_response_impl.h"

namespace assetra::network {

std::string IosxHttpResponseImpl::GetBodyString() const {
    thread::LockGuard<thread::Lockable> guard(*this);
    if (!mData) return {};
    return std::string(mData->begin(), mData->end());
}

const void* IosxHttpResponseImpl::GetBodyData(unsigned long& size) const {
    thread::LockGuard<thread::Lockable> guard(*this);
    if (!mData || mData->empty()) return nullptr;
    size = static_cast<unsigned long>(mData->size());
    return mData->data();
}

// The shared pointer keeps the bytes alive even after the response is gone.
std::shared_ptr<const BodyData> IosxHttpResponseImpl::GetBodyNSData() const {
    thread::LockGuard<thread::Lockable> guard(*this);
    return mData.Shared();
}

void IosxHttpResponseImpl::SetData(const ReferenceHandler<const BodyData>& data) {
    // Outlives the guard, so the previous body is released outside the lock.
    ReferenceHandler<const BodyData> released = data;
    thread::LockGuard<thread::Lockable> guard(*this);
    std::swap(mData, released);
}

}  // namespace assetra::network
