// The cloud source's download-options block: what the menu's rules choose for each picked asset.

#include "framework/Classes/view/assetpicker/kpx_file_import_menu_internal.h"

void KPXFileImportMenuInternal::installDownloadOptions(TavexAssetraSVBOptions&, std::weak_ptr<KPXFileImportMenuInternal>) {}
