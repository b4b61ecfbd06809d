#pragma once
// A drawing-core fault that may carry the platform error that caused it.

#include "platform/foundation/error.h"
#include "xplat/libs/sketch/v1/src/base/base_fault.h"

namespace base {

class Fault : public BaseFault {
public:
    explicit Fault(BaseFault::Code code) : BaseFault(code) {}
    // Code 0; the error is kept alive by the fault and every copy made while it propagates.
    explicit Fault(ns::ErrorPtr error) : BaseFault(kWrapsError), error_(std::move(error)) {}
    ~Fault() override = default;

    const char* what() const noexcept override { return ""; }

    const ns::ErrorPtr& error() const { return error_; }

private:
    ns::ErrorPtr error_;
};

}  // namespace base
