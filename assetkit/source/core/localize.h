#pragma once
// Puts a translated kit text on a control, and on request resizes the control around it.

#include <string>

#include "assetkit/source/core/localization.h"
#include "platform/uikit/button.h"
#include "platform/uikit/label.h"

namespace assetra::mui {

// The normal-state title; with resize, the button grows or shrinks to its title and image with their insets
// (never lower than it is).
void Localize(const Localization& localization, ui::Button& button, const std::string& zstring, bool resize);
// The text; with resize, the label is sized to fit it.
void Localize(const Localization& localization, ui::Label& label, const std::string& zstring, bool resize);
// A label of several lines: sized to its text at its current width.
void LocalizeMultiline(const Localization& localization, ui::Label& label, const std::string& zstring, bool resize);

}  // namespace assetra::mui
