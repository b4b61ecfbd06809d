#pragma once
// The base of every exception the asset kit throws. Exceptions mark broken preconditions only; the
// kit catches and drops them wherever work crosses a thread or callback boundary.

#include <exception>

namespace assetra {

class Exception : public std::exception {
public:
    Exception() noexcept = default;
};

}  // namespace assetra
