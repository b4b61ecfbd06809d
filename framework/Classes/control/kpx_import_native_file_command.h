#pragma once
// Imports a document package fetched from cloud storage into the organizer's current folder under the
// asset's title (a free copy title when that one is taken). Main thread.

#include <memory>
#include <string>

#include "framework/Classes/control/kpx_any_command.h"
#include "framework/Classes/model/kpx_document.h"
#include "framework/Classes/model/kpx_file.h"

class KPXImportNativeFileCommand : public KPXAnyCommand {
public:
    // Moves the device file `devicePath` into the current folder and returns the closed document, or
    // none after presenting the failure. The title is the asset name's last component; a title that is
    // no valid document name (empty, "." or "..", a colon...) becomes the next untitled title instead.
    static std::shared_ptr<KPXDocument> performWithFilePathAssetName(const std::string& devicePath,
                                                                     const std::string& assetName);
    // The file for `title` in the current folder.
    static std::shared_ptr<KPXFile> fileFromAssetName(const std::string& title);
};
