/*
 * Turns a failed precondition into a thrown ExceptionImpl that carries a fixed message.
 */
#include "assetkit/core/nimbo/exception_impl.h"

namespace assetra::nimbo {

void ExceptionImpl::Raise(const char* message) { throw ExceptionImpl(message); }

void Require(bool condition) {
    if (!condition) ExceptionImpl::Raise("Require failure");
}

}  // namespace assetra::nimbo
