/*
 * Gives every file its neutral base: five observable properties bound to virtual getters, and a
 * default answer for each operation. The defaults together describe a file that does not exist,
 * has no file system or parent, and is neither synchronised nor being transferred. No state is
 * kept here, so nothing a caller does to a plain KPXFile changes what it answers later.
 */
#include "framework/Classes/model/kpx_file.h"

#include "framework/Classes/model/kpx_file_system.h"
#include "framework/Classes/model/kpx_folder_index.h"

namespace {

// Keeps unknown progress apart from zero progress: 0.0 becomes a Variant holding 0.0, while
// nullopt becomes an empty Variant.
ns::Variant variantOf(const std::optional<double>& number) {
    return number ? ns::Variant(*number) : ns::Variant();
}

}  // namespace

KPXFile::KPXFile() {
    // The getters are virtual, so the concrete file's values are what observers read.
    declareProperty("isSynchronized", [this] { return ns::Variant(isSynchronized()); });
    declareProperty("percentSynchronized", [this] { return variantOf(percentSynchronized()); });
    declareProperty("isSynchronizingUp", [this] { return ns::Variant(isSynchronizingUp()); });
    declareProperty("isSynchronizingDown", [this] { return ns::Variant(isSynchronizingDown()); });
    declareProperty("didChangeCount", [this] { return ns::Variant(didChangeCount()); });
}

KPXFile::~KPXFile() = default;

std::shared_ptr<KPXFileSystem> KPXFile::fileSystem() const { return nullptr; }
std::string KPXFile::path() const { return "/"; }
std::string KPXFile::name() const { return ""; }
std::optional<ns::Date> KPXFile::creationDate() const { return std::nullopt; }
bool KPXFile::exists() const { return false; }
bool KPXFile::isFolder() const { return false; }
std::shared_ptr<KPXFolderIndex> KPXFile::folderIndex() const { return nullptr; }
std::optional<std::string> KPXFile::cachePath() const { return std::nullopt; }
bool KPXFile::isSynchronized() const { return false; }
std::optional<double> KPXFile::percentSynchronized() const { return std::nullopt; }
bool KPXFile::isSynchronizingUp() const { return false; }
bool KPXFile::isSynchronizingDown() const { return false; }
std::int32_t KPXFile::didChangeCount() const { return 0; }
std::shared_ptr<KPXFile> KPXFile::parent() const { return nullptr; }

void KPXFile::lockCache() {}
void KPXFile::unlockCache() {}
// The base counts no locks, so this stays false even right after lockCache.
bool KPXFile::isLocked() const { return false; }

// Null means success for the operations that return an ErrorPtr, so the base reports success
// without ever calling the unpack or pack callable.
ns::ErrorPtr KPXFile::acquireContents(const UnpackBlock&) { return nullptr; }
ns::ErrorPtr KPXFile::updateData(const PackBlock&) { return nullptr; }
ns::ErrorPtr KPXFile::moveTo(const std::shared_ptr<KPXFile>&) { return nullptr; }
ns::ErrorPtr KPXFile::duplicateTo(const std::shared_ptr<KPXFile>&) { return nullptr; }
// Here the empty answer means failure, unlike the null errors around it.
std::optional<std::string> KPXFile::duplicateToTemporaryDirectory() { return std::nullopt; }
ns::ErrorPtr KPXFile::moveFrom(const std::string&) { return nullptr; }
ns::ErrorPtr KPXFile::deleteFile() { return nullptr; }
ns::ErrorPtr KPXFile::swapCache(const std::shared_ptr<KPXFile>&) { return nullptr; }
