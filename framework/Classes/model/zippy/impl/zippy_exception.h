#pragma once
// The zip library's own failure type; the archiver classes turn it into error values.

#include <exception>
#include <string>

namespace kpx::zippy {

class ZippyException : public std::exception {
public:
    explicit ZippyException(std::string message) : message_(std::move(message)) {}
    ~ZippyException() override = default;
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// An entry whose bytes do not match what the central directory promises (a truncated or damaged
// deflate stream, a wrong size or CRC-32). Kept apart so callers can report a damaged archive.
class ZipIntegrityException : public ZippyException {
public:
    using ZippyException::ZippyException;
};

}  // namespace kpx::zippy
