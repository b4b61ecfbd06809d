#pragma once
// The host's way to set the kit up. Each call reaches the one session and never lets an exception out.

#include <functional>
#include <optional>
#include <string>

#include "assetkit/source/core/assetra_types.h"
#include "assetkit/source/core/localization.h"
#include "assetkit/source/core/tavex_assetra_account_token_provider.h"

extern "C" {

void AssetraChangeHandler_TranslateZString(assetra::mui::TranslateZStringHandler handler);
void AssetraChangeQISInterface(TavexAssetraAccountTokenProviderPtr provider);
// A file URL of a folder.
void AssetraChangeDownloadLocation(std::optional<std::string> folderURL);
void AssetraChangeValidInterfaceOrientations(AssetraInterfaceOrientation orientations);

}
