/*
 * Each call reads the user defaults again, so a changed style counts from the next call without
 * any notification.
 */
#include "shared/stylus/Classes/sty_jot_writing_style.h"

#include "platform/foundation/user_defaults.h"

namespace {
constexpr unsigned kRightHandedMiddle = 1;
constexpr unsigned kLeftHandedMiddle = 4;
constexpr long long kHighestStyle = 5;
}  // namespace

bool jotWritingStyleIsChosen() { return !ns::UserDefaults::standard()->objectForKey(kJotWritingStyleKey).isNull(); }

unsigned jotWritingStyle(bool isLeftHanded) {
    if (jotWritingStyleIsChosen()) {
        const auto style = ns::UserDefaults::standard()->integerForKey(kJotWritingStyleKey);
        // The range test runs on the signed value, so a stored -1 gives 1 instead of wrapping to a
        // huge unsigned number.
        return style >= 0 && style <= kHighestStyle ? static_cast<unsigned>(style) : kRightHandedMiddle;
    }
    return isLeftHanded ? kLeftHandedMiddle : kRightHandedMiddle;
}
