#pragma once
// Typed events. Dispatch selects listeners by an event's exact dynamic type.

namespace base {

class Event {
public:
    virtual ~Event() = default;
};

// Placeholders for the event positions a dispatcher does not need; nothing is ever delivered
// for them.
struct NullEvent2 : Event {};
struct NullEvent3 : Event {};
struct NullEvent4 : Event {};
struct NullEvent5 : Event {};
struct NullEvent6 : Event {};

template <class E>
inline constexpr bool isNullEvent = false;
template <> inline constexpr bool isNullEvent<NullEvent2> = true;
template <> inline constexpr bool isNullEvent<NullEvent3> = true;
template <> inline constexpr bool isNullEvent<NullEvent4> = true;
template <> inline constexpr bool isNullEvent<NullEvent5> = true;
template <> inline constexpr bool isNullEvent<NullEvent6> = true;

// Names the event type in the registration form for platform objects.
template <class E>
struct EventName {};

}  // namespace base
