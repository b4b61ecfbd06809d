#pragma once
// Renames the document open for editing and keeps the open page pointing at its folder under the new
// name: the photo layer's image path and the page's resources follow, so the next save writes there.
// Main thread; the files change before the call returns.

#include <string>

#include "app/Classes/control/commands/any_command.h"

class RenameSketchCommand : public AnyCommand {
public:
    static constexpr const char* kInvalidNameText = "$$$/RenamePageHandler/Failed=Invalid file name.";
    static constexpr const char* kDuplicateNameText =
        "$$$/RenamePageHandler/FailedDuplicateName=Duplicate, please enter a different name.";

    // True when the name was changed. The same name (exactly) changes and shows nothing. A failure is
    // shown through the error presenter; `isDuplicate`, when given, is set only when another document
    // has the name, and left alone otherwise.
    static bool performWithNameIsDuplicate(const std::string& name, bool* isDuplicate = nullptr);
};
