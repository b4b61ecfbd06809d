#pragma once
// The layer clipboard shared between devices: copy sends the active layer to the shared clipboard service
// and keeps it as the local record; paste drops the newest copy, local or downloaded, into the active layer
// centred on a point, as one undo step; clear forgets the local copy. Main thread only.

#include <optional>
#include <string>

#include "app/Classes/control/commands/any_command.h"
#include "platform/graphics/geometry.h"

class CopyLayerToCloudClipboardCommand : public AnyCommand {
public:
    static constexpr const char* kFailed = "$$$/CopyLayerToCloudClipboardCommand/Failed=Could not copy the layer.";
    static void perform();
};

class PasteLayerFromCloudClipboardCommand : public AnyCommand {
public:
    static constexpr const char* kFailed = "$$$/PasteLayerFromCloudClipboardCommand/Failed=Could not copy the layer.";
    // False when nothing was pasted for lack of content or after a failure.
    static bool performWithPoint(cg::Point point);
};

class ClearClipboardCommand : public AnyCommand {
public:
    static void perform();
};

namespace cloud_clipboard {

// The content key: the text under "prefClipboardKey" in the standard defaults, else "dorvo".
std::string contentKey();
// The content key followed by "-timestamp".
std::string timestampKey();
// The leading decimal number of the text, as the platform reads one; 0 when there is none.
double leadingNumber(const std::optional<std::string>& text);

}  // namespace cloud_clipboard
