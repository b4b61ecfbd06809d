#pragma once
// The transport's answer: the response state plus the body when it was kept in memory.

#include "assetkit/core/common/reference_handler.h"
#include "assetkit/core/network/detail/http/http_response_impl.h"

namespace assetra::network {

class IosxHttpResponseImpl : public HttpResponseImpl {
public:
    using HttpResponseImpl::HttpResponseImpl;

    std::string GetBodyString() const override;
    const void* GetBodyData(unsigned long& size) const override;
    std::shared_ptr<const BodyData> GetBodyNSData() const override;

    void SetData(const ReferenceHandler<const BodyData>& data);

private:
    ReferenceHandler<const BodyData> mData;
};

}  // namespace assetra::network
