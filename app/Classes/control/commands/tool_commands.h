#pragma once
// The selected tool, the kind of brush in the selected slot, and the toolbar's side.

#include <cstdint>
#include <string>

#include "app/Classes/control/commands/any_command.h"

class ToolSelectedCommand : public AnyCommand {
public:
    // Remembers the tool left as the previous tool, and the last painting tools; a brush slot becomes
    // the active brush. Choosing the tool already selected does nothing.
    static void performWithToolSelected(const std::string& tool);
};

class ToolSwapCommand : public AnyCommand {
public:
    // Replaces the selected brush slot's settings with the defaults of the brush type ("pencil",
    // "brush", "marker" or "pen"). Nothing when no brush slot is selected or for another type.
    static void performWithToolType(const std::string& type);
};

class ToolbarPositionCommand : public AnyCommand {
public:
    // 0 left, 1 right.
    static void performWithToolbarPosition(std::int32_t position);
};
