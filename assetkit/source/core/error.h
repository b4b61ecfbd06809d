#pragma once
// The exception the picker code throws when one of its preconditions does not hold. Only the result is
// kept; the condition's text and where it failed are for the thrower's reader.

#include "assetkit/source/core/assetra_types.h"

namespace assetra::mui {

class Error {
public:
    Error(AssetraResult result, const char* condition, const char* file, int line) : mResult(result) {}
    virtual ~Error() = default;

    AssetraResult GetResult() const { return mResult; }

private:
    AssetraResult mResult;
};

}  // namespace assetra::mui
