#pragma once
// Renames a document in its folder when its tile's title was edited. Main thread.

#include <string>

#include "framework/Classes/control/kpx_any_command.h"
#include "platform/foundation/error.h"

class KPXRenameDocumentCommand : public KPXAnyCommand {
public:
    enum Result : int {
        kRenamed = 0,        // moved to the new name, or the name did not change
        kRenameFailed = 1,   // the name is empty or invalid (nothing shown), or the move failed
        kNameTaken = 2,      // another document has the name in some letter case
    };

    // `path` is the document's file-system path, `newName` its new title. A change of letter case
    // alone renames.
    static int performForDocumentAtPathNewName(const std::string& path, const std::string& newName);
    // With an error: presents it and returns the result, failed in place of renamed. Without: the result.
    static int handleErrorResult(const ns::ErrorPtr& error, int result);
};
