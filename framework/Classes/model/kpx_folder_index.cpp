/*
 * Gives a folder listing its neutral base: two observable properties read through virtual getters,
 * and defaults that agree with each other, since a count of 0 leaves no valid index to ask for.
 */
#include "framework/Classes/model/kpx_folder_index.h"

#include "framework/Classes/model/kpx_file.h"

KPXFolderIndex::KPXFolderIndex() {
    declareProperty("folder", [this] { return ns::Variant(folder()); });
    declareProperty("didChangeCount", [this] { return ns::Variant(didChangeCount()); });
}

KPXFolderIndex::~KPXFolderIndex() = default;

std::shared_ptr<KPXFile> KPXFolderIndex::folder() const { return nullptr; }
std::int32_t KPXFolderIndex::didChangeCount() const { return 0; }
std::int32_t KPXFolderIndex::count() { return 0; }
std::optional<std::string> KPXFolderIndex::pathForItemAtIndex(std::int32_t) { return std::nullopt; }
