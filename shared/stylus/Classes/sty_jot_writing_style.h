#pragma once
// The user's choice of Jot writing style, kept in the user defaults under "prefStylusWritingStyle". Nothing
// in Dorvo writes it; without it the style follows the stylus manager's handedness.

inline constexpr const char* kJotWritingStyleKey = "prefStylusWritingStyle";

// Whether the user defaults hold a value under the key.
bool jotWritingStyleIsChosen();
// The style the kit is given: the chosen one when it lies in 0 to 5 (anything else counts as 1), or 4 for
// a left-handed user and 1 otherwise.
unsigned jotWritingStyle(bool isLeftHanded);
