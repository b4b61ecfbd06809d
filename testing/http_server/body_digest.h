#pragma once
// A running SHA-256 of bytes that arrive in pieces, so that a double can check a large body it never keeps:
// it counts and digests each piece as it is read, and the test compares length and digest with what it sent.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace test_http {

class BodyDigest {
public:
    BodyDigest();
    ~BodyDigest();
    BodyDigest(const BodyDigest&) = delete;
    BodyDigest& operator=(const BodyDigest&) = delete;

    void add(std::string_view bytes);
    // The bytes added so far.
    std::size_t length() const { return length_; }
    // The SHA-256 of the bytes added so far, 64 lower-case hexadecimal digits; adding more goes on from there.
    std::string hex() const;

    static std::string of(std::string_view bytes);

private:
    struct State;
    std::unique_ptr<State> state_;
    std::size_t length_ = 0;
};

}  // namespace test_http
