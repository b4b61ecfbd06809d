#pragma once
// The handle an observer keeps for one registration (a notification observer, a key-value
// observation). Dropping the handle removes the registration, so an observer that keeps its tokens
// as members can never be called after it is gone.

#include <functional>
#include <memory>
#include <utility>

namespace ns {

class [[nodiscard]] ObserverToken {
public:
    ObserverToken() = default;
    explicit ObserverToken(std::function<void()> remove) : remove_(std::move(remove)) {}
    ObserverToken(ObserverToken&& other) noexcept : remove_(std::exchange(other.remove_, nullptr)) {}
    ObserverToken& operator=(ObserverToken&& other) noexcept {
        if (this != &other) {
            remove();
            remove_ = std::exchange(other.remove_, nullptr);
        }
        return *this;
    }
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    ~ObserverToken() { remove(); }

    // Ends the registration; safe to call more than once, and from inside the observer's own call.
    void remove() {
        if (auto remove = std::exchange(remove_, nullptr)) remove();
    }
    bool isActive() const { return static_cast<bool>(remove_); }

private:
    std::function<void()> remove_;
};

}  // namespace ns
