#pragma once
// The cloud-storage client's exception, thrown only for a broken precondition.

#include "assetkit/core/common/exception.h"

namespace assetra::nimbo {

class ExceptionImpl : public Exception {
public:
    // `message` must outlive the exception: only string literals are passed.
    explicit ExceptionImpl(const char* message) noexcept : mMessage(message ? message : "") {}
    const char* what() const noexcept override { return mMessage; }

    [[noreturn]] static void Raise(const char* message);

private:
    const char* mMessage;
};

// Raises "Require failure" unless the condition holds.
void Require(bool condition);

}  // namespace assetra::nimbo
