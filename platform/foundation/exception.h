#pragma once
// The platform's named exceptions: misuse of an interface is raised with a name that says what kind of
// misuse it is and a reason that says what went wrong, both shown to whoever catches it.

#include <stdexcept>
#include <string>

namespace ns {

class Exception : public std::logic_error {
public:
    Exception(std::string name, std::string reason)
        : std::logic_error(name + ": " + reason), name_(std::move(name)), reason_(std::move(reason)) {}

    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }

private:
    std::string name_;
    std::string reason_;
};

[[noreturn]] inline void raise(const std::string& name, const std::string& reason) { throw Exception(name, reason); }

}  // namespace ns
