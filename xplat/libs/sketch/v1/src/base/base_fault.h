#pragma once
// The drawing core's coded exception.

#include <cstdint>
#include <exception>

class BaseFault : public std::exception {
public:
    using Code = std::int32_t;

    // Codes in use: 0 when the fault only wraps an error object, 1 for a drawing file that
    // cannot be read.
    static constexpr Code kWrapsError = 0;
    static constexpr Code kUnreadableFile = 1;

    explicit BaseFault(Code code) : code_(code) {}
    ~BaseFault() override = default;

    Code code() const { return code_; }

private:
    Code code_;
};
