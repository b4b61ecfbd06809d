#include "xplat/libs/sketch/v1/src/base/platform/ns_error_with_exception.h"

#include <cerrno>
#include <new>
#include <string>

#include "xplat/libs/sketch/v1/src/base/platform/fault.h"

namespace base {

namespace {

std::string describeFaultCode(BaseFault::Code code) {
    switch (code) {
        case BaseFault::kUnreadableFile:
            return "The drawing file could not be read.";
        default:
            return "The drawing could not be changed.";
    }
}

ns::ErrorPtr sketchError(long code, std::string description) {
    ns::Dictionary info;
    info[ns::NSLocalizedDescriptionKey] = std::move(description);
    return ns::Error::make(kSketchErrorDomain, code, std::move(info));
}

}  // namespace

ns::ErrorPtr NSErrorWithException(const std::exception& e) {
    // Made once, up front, so that the answer to running out of memory needs no allocation.
    static const ns::ErrorPtr kOutOfMemory = ns::Error::make(ns::NSPOSIXErrorDomain, ENOMEM);
    try {
        if (auto* fault = dynamic_cast<const Fault*>(&e); fault && fault->error()) return fault->error();
        if (auto* fault = dynamic_cast<const BaseFault*>(&e)) {
            // A fault built from a code carries no error; reporting nothing would make the
            // failure reach the user as a silent success.
            return sketchError(fault->code(), describeFaultCode(fault->code()));
        }
        if (dynamic_cast<const std::bad_alloc*>(&e)) return ns::Error::make(ns::NSPOSIXErrorDomain, ENOMEM);
        const char* text = e.what();
        return sketchError(-1, text ? text : "");
    } catch (...) {
        return kOutOfMemory;
    }
}

}  // namespace base
