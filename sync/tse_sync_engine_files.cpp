// The sync root's property files and the CA bundle.
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/property_list.h"
#include "sync/tse_root_certificates.h"
#include "sync/tse_sync_engine.h"

namespace tse {
namespace {

// Written by writeVersion; readVersion takes whatever the file holds and does not compare it with
// this.
constexpr const char* kDataVersion = "2.0";

// Callers may pass null when they do not want the details, so the error is built only if there is
// a place for it.
void report(ns::ErrorPtr* error, long code, const std::string& description) {
    if (error) *error = ns::Error::make(ns::NSCocoaErrorDomain, code, {{ns::NSLocalizedDescriptionKey, description}});
}

bool fileExists(const std::string& path) { return ns::FileManager::defaultManager()->fileExistsAtPath(path); }

// A file that cannot be read, does not parse or holds something other than a dictionary gives
// nullopt, so callers cannot tell these cases apart.
std::optional<ns::Dictionary> readDictionary(const std::string& path) {
    const auto bytes = ns::readFile(path);
    if (!bytes) return std::nullopt;
    const auto value = ns::propertyListFromData(*bytes);
    if (!value || !value->isDictionary()) return std::nullopt;
    return value->dictionaryValue();
}

bool writeDictionary(const std::string& path, const ns::Dictionary& dictionary) {
    const auto bytes = ns::dataFromPropertyList(ns::Value(dictionary), ns::PropertyListFormat::Xml);
    return bytes && ns::writeFileAtomically(path, *bytes);
}

}  // namespace

// A missing file is reported here with code 5, while a failed read hands on the error from
// readFile. In both cases internalVersion_ keeps its earlier value.
bool TSESyncEngine::readVersion(ns::ErrorPtr* error) {
    const std::string path = versionFile();
    if (!fileExists(path)) {
        ns::NSLog("WARN: SyncEngine version file does not exist.");
        report(error, 5, "SyncEngine version does not exist.");
        return false;
    }
    ns::ErrorPtr readError;
    const auto bytes = ns::readFile(path, &readError);
    if (!bytes) {
        if (error) *error = readError;
        return false;
    }
    // The bytes are taken untrimmed, so a newline at the end of the file would become part of the
    // version. writeVersion adds none.
    internalVersion_ = std::string(bytes->begin(), bytes->end());
    return true;
}

bool TSESyncEngine::writeVersion(ns::ErrorPtr* error) {
    const std::string text = kDataVersion;
    return ns::writeFileAtomically(versionFile(), ns::Data(text.begin(), text.end()), error);
}

bool TSESyncEngine::readConfig(ns::ErrorPtr* error) {
    const std::string path = configFile();
    if (!fileExists(path)) {
        ns::NSLog("ERROR: SyncEngine config does not exist.");
        report(error, 5, "SyncEngine config does not exist.");
        return false;
    }
    auto dictionary = readDictionary(path);
    if (!dictionary) {
        // An unreadable file is treated as missing rather than replacing what the file holds.
        ns::NSLog("ERROR: SyncEngine config does not exist.");
        report(error, 5, "SyncEngine config does not exist.");
        return false;
    }
    // The lock covers only the swap, after the file has been read and parsed. A failure above
    // leaves config_ as it was.
    std::lock_guard lock(configMutex_);
    config_ = std::move(*dictionary);
    return true;
}

bool TSESyncEngine::writeConfig(ns::ErrorPtr* error) {
    ns::Dictionary snapshot;
    {
        // The dictionary is copied under the lock and written after its release, so config() does
        // not wait for the disk. A configuration that was never loaded is created empty here and
        // written as such.
        std::lock_guard lock(configMutex_);
        if (!config_) config_ = ns::Dictionary();
        snapshot = *config_;
    }
    if (!writeDictionary(configFile(), snapshot)) {
        ns::NSLog("ERROR: SyncEngine failed to write config.");
        report(error, 5, "SyncEngine failed to write config.");
        return false;
    }
    return true;
}

// Returns a copy that the caller can use without the lock. An empty result may also mean that
// nothing has been loaded yet.
ns::Dictionary TSESyncEngine::config() const {
    std::lock_guard lock(configMutex_);
    return config_.value_or(ns::Dictionary());
}

bool TSESyncEngine::readFileStatus(ns::ErrorPtr* error) {
    const std::string path = fileStatusFile();
    if (!fileExists(path)) {
        ns::NSLog("ERROR: SyncEngine file status does not exist.");
        report(error, 5, "SyncEngine file status does not exist.");
        return false;
    }
    logDebug("Read file status.");
    auto dictionary = readDictionary(path);
    if (!dictionary) {
        ns::NSLog("ERROR: SyncEngine file status does not exist.");
        report(error, 5, "SyncEngine file status does not exist.");
        return false;
    }
    // fileRegistryLock_ is a pointer and must be set before this point. As in readConfig, the
    // stored dictionary is replaced only after a successful parse.
    std::lock_guard lock(*fileRegistryLock_);
    fileStatus_ = std::move(*dictionary);
    return true;
}

bool TSESyncEngine::writeFileStatus(ns::ErrorPtr* error) {
    // Unlike writeConfig, this holds the lock during the write, so two threads cannot put their
    // states on disk in the wrong order. The price is that other threads wait for the disk.
    std::lock_guard lock(*fileRegistryLock_);
    if (!fileStatus_) {
        fileStatus_ = ns::Dictionary();
        logDebug("File status dictionary created.");
    }
    logDebug("Write file status.");
    if (!writeDictionary(fileStatusFile(), *fileStatus_)) {
        ns::NSLog("ERROR: SyncEngine failed to write file status.");
        report(error, 5, "SyncEngine failed to write file status.");
        return false;
    }
    return true;
}

ns::Dictionary TSESyncEngine::fileStatus() const {
    // Without a lock object there is nothing to guard the dictionary with, so the answer is empty.
    if (!fileRegistryLock_) return {};
    std::lock_guard lock(*fileRegistryLock_);
    return fileStatus_.value_or(ns::Dictionary());
}

// Gives the path of the CA bundle, creating the file on first need. The mutex covers the whole
// check and write, so simultaneous callers do not both write it.
std::optional<std::string> TSESyncEngine::certFile() {
    std::lock_guard lock(certMutex_);
    if (!certFile_) {
        // The path is worked out once and kept, so rootOrRaise is asked only by the first call
        // that gets past it.
        certFile_ = rootOrRaise() + "/cacert.pem";
        logDebug("Cert file: %@", *certFile_);
    }
    // A file already in place is used as it is, not rewritten. After the first success
    // certWritten_ answers without asking the disk again.
    if (certWritten_ || fileExists(*certFile_)) {
        certWritten_ = true;
        return certFile_;
    }
    const auto bundle = TSERootCertificates::get();
    if (!bundle) {
        ns::NSLog("ERROR: %@", std::string("The system has no bundle of root certificates."));
        // Both failures leave certWritten_ false, so the next call tries again from the file
        // check.
        return std::nullopt;
    }
    ns::ErrorPtr error;
    if (!ns::writeFileAtomically(*certFile_, ns::Data(bundle->begin(), bundle->end()), &error)) {
        ns::NSLog("ERROR: %@", error ? error->localizedDescription() : std::string("The file could not be written."));
        return std::nullopt;
    }
    certWritten_ = true;
    return certFile_;
}

}  // namespace tse
