#pragma once

#include <string>
#include <utility>

// The library's exceptions deliberately stand apart from std::exception: callers that catch
// std::exception must not swallow a broken precondition of the fitting code by accident.
template <class Message>
class brs1_exception {
public:
    explicit brs1_exception(Message message) : _message(std::move(message)) {}
    virtual ~brs1_exception() = default;

    const Message& message() const { return _message; }

private:
    Message _message;
};

class brs1_assertion : public brs1_exception<std::string> {
public:
    brs1_assertion(const std::string& condition, const std::string& unit, int line);

    [[noreturn]] static void throw_assertion(const brs1_assertion& assertion);
};

// Checks a precondition; `text` is the condition as callers see it in the message.
#define BRS1_REQUIRE(expr, text, unit)                                                     \
    do {                                                                                   \
        if (!(expr)) brs1_assertion::throw_assertion(brs1_assertion((text), (unit), __LINE__)); \
    } while (0)
