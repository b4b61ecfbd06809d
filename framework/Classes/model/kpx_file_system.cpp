/*
 * Gives every document store its neutral base: observable properties bound to virtual getters,
 * defaults for the lifecycle, settings and file operations, and one operation queue shared by all
 * file systems. Apart from that queue no state is kept here. Setters drop their argument and
 * announce nothing, so a concrete store has to hold the values and report their changes itself.
 */
#include "framework/Classes/model/kpx_file_system.h"

#include "framework/Classes/model/kpx_file.h"

KPXFileSystem::KPXFileSystem() {
    // The getters are virtual, so the concrete file system's values are what observers read.
    auto synchronizingOn = [this] { return ns::Variant(isSynchronizingOn()); };
    // Both names share one closure and so read the same value, but they are separate keys: a
    // change has to be announced under each to reach the observers of both.
    declareProperty("synchronizingOn", synchronizingOn);
    declareProperty("isSynchronizingOn", synchronizingOn);
    declareProperty("isWifiOnly", [this] { return ns::Variant(isWifiOnly()); });
    declareProperty("downloadBandwidthLimit", [this] { return ns::Variant(downloadBandwidthLimit()); });
    declareProperty("uploadBandwidthLimit", [this] { return ns::Variant(uploadBandwidthLimit()); });
    declareProperty("isSynchronizing", [this] { return ns::Variant(isSynchronizing()); });
    declareProperty("isSynchronized", [this] { return ns::Variant(isSynchronized()); });
    // Unknown progress is passed on as an empty Variant, so an observer can tell it from a pass
    // that stands at 0.
    declareProperty("percentSynchronized", [this] {
        const auto percent = percentSynchronized();
        return percent ? ns::Variant(*percent) : ns::Variant();
    });
    declareProperty("synchronizationErrorCode", [this] { return ns::Variant(synchronizationErrorCode()); });
    declareProperty("quotaExceeded", [this] { return ns::Variant(isQuotaExceeded()); });
    declareProperty("fileSystemFull", [this] { return ns::Variant(isFileSystemFull()); });
}

KPXFileSystem::~KPXFileSystem() = default;

std::shared_ptr<ns::OperationQueue> KPXFileSystem::operationQueue() {
    // A static local is initialised once, even when several threads arrive together, and the
    // others wait for it. The limit of two is set inside the initialiser, so no caller can get the
    // queue before it applies.
    static const std::shared_ptr<ns::OperationQueue> queue = [] {
        auto made = ns::OperationQueue::make();
        made->setMaxConcurrentOperationCount(kMaxConcurrentOperations);
        return made;
    }();
    return queue;
}

void KPXFileSystem::initiate() {}
void KPXFileSystem::saveState() {}
void KPXFileSystem::resumeState() {}
void KPXFileSystem::terminate() {}
void KPXFileSystem::checkConnectivity() {}
void KPXFileSystem::setCredentialsAccessTokenServerEndpoint(const std::optional<std::string>&,
                                                            const std::shared_ptr<KPXAccountToken>&,
                                                            const std::optional<std::string>&) {}

// With the base, setSynchronizingOn(true) followed by this getter still gives false.
bool KPXFileSystem::isSynchronizingOn() const { return false; }
void KPXFileSystem::setSynchronizingOn(bool) {}
bool KPXFileSystem::isWifiOnly() const { return false; }
void KPXFileSystem::setIsWifiOnly(bool) {}
std::uint32_t KPXFileSystem::downloadBandwidthLimit() const { return 0; }
void KPXFileSystem::setDownloadBandwidthLimit(std::uint32_t) {}
std::uint32_t KPXFileSystem::uploadBandwidthLimit() const { return 0; }
void KPXFileSystem::setUploadBandwidthLimit(std::uint32_t) {}
bool KPXFileSystem::isSynchronizing() const { return false; }
bool KPXFileSystem::isSynchronized() const { return false; }
std::optional<double> KPXFileSystem::percentSynchronized() const { return std::nullopt; }
std::int32_t KPXFileSystem::synchronizationErrorCode() const { return 0; }
bool KPXFileSystem::isQuotaExceeded() const { return false; }
void KPXFileSystem::setQuotaExceeded(bool) {}
bool KPXFileSystem::isFileSystemFull() const { return false; }
void KPXFileSystem::setFileSystemFull(bool) {}

std::shared_ptr<KPXFile> KPXFileSystem::rootFile() { return nullptr; }
// Null here, so code that may meet the plain base has to check before using the file.
std::shared_ptr<KPXFile> KPXFileSystem::fileAtPath(const std::string&) { return nullptr; }
bool KPXFileSystem::fileExistsAtPathCaseInsensitive(const std::string&) { return false; }
// Returns nothing and leaves the error pointer untouched, so a caller has to test the result and
// not the error.
std::optional<std::vector<std::string>> KPXFileSystem::filePathsAtPath(const std::optional<std::string>&,
                                                                       ns::ErrorPtr*) {
    return std::nullopt;
}
