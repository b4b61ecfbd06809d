// The cloud source's download-options block: what the menu's rules choose for each picked asset.

#include "assetkit/source/skyvault/tavex_assetra_svb_asset.h"
#include "framework/Classes/view/assetpicker/kpx_file_import_menu_internal.h"

void KPXFileImportMenuInternal::installDownloadOptions(TavexAssetraSVBOptions& options,
                                                       std::weak_ptr<KPXFileImportMenuInternal> weak) {
    // The source keeps the options and the menu keeps the source, so a shared pointer captured
    // here would close an ownership cycle.
    options.download_options = [weak](const std::shared_ptr<TavexAssetraSVBAsset>& asset)
        -> std::shared_ptr<TavexAssetraSVBDownloadOptions> {
        auto menu = weak.lock();
        if (!menu || !asset) return nullptr;
        // Also records an original's name in the menu for the later delivery; only the type and
        // edge go to the kit.
        const auto choice = menu->downloadChoiceFor(asset->type(), asset->name());
        return TavexAssetraSVBDownloadOptions::optionsWithTypePreferredLongestEdge(
            choice.type, static_cast<std::uint32_t>(choice.preferredLongestEdge));
    };
}
