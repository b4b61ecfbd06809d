// The framework model's stored state: the device identifier in the shared keychain and the organizer
// and synchronisation settings in "ModelData.plist" in the document root.

#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/services/kpx_keychain.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/property_list.h"

namespace {

// The pointer refers into `value`, so it is good only while that value lives. An absent key and an
// entry of another type both give null, which callers treat as nothing stored.
const ns::Dictionary* DictionaryAt(const ns::Value& value, const char* key) {
    const auto* found = value.find(key);
    return found && found->isDictionary() ? &found->dictionaryValue() : nullptr;
}

}  // namespace

ns::ErrorPtr KPXModel::loadFromStorage() {
    const auto keychain = KPXKeychain::sharedKeychain();
    auto guid = keychain->stringForKey(kKPXModelDeviceGuidKey);
    if (!guid) {
        // An empty identifier is neither stored nor published, so the next load tries to make one
        // again.
        auto made = kpx::GuidString();
        if (!made.empty()) {
            keychain->setStringForKey(made, kKPXModelDeviceGuidKey);
            guid = std::move(made);
        }
    }
    // Published before the file is read, so the early returns below still leave the identifier
    // set.
    setNonUserIdentifiableDeviceGuid(std::move(guid));

    const auto bytes = ns::readFile(modelDataPath());
    // A missing file, unreadable data or a root that is not a dictionary leaves the current
    // settings as they are and counts as success.
    if (!bytes) return nullptr;
    const auto stored = ns::propertyListFromData(*bytes);
    if (!stored || !stored->isDictionary()) return nullptr;
    if (const auto* organizer = DictionaryAt(*stored, kKPXModelOrganizerDataKey); organizer && organizerData_) {
        organizerData_->fromDictionary(*organizer);
    }
    if (const auto* sync = DictionaryAt(*stored, kKPXModelSyncDataKey)) syncDataFromDictionary(*sync);
    return nullptr;
}

ns::ErrorPtr KPXModel::saveToStorage() {
    // Both sections are written in any case: without an organizer its dictionary is empty, and
    // without a file system both synchronisation flags are false.
    ns::Dictionary stored{
        {kKPXModelOrganizerDataKey, organizerData_ ? organizerData_->toDictionary() : ns::Dictionary()},
        {kKPXModelSyncDataKey, syncDataToDictionary()},
    };
    // When the data cannot be serialised nothing is written, and a file saved earlier stays in
    // place.
    if (auto data = ns::dataFromPropertyList(ns::Value(std::move(stored)), ns::PropertyListFormat::Xml)) {
        ns::writeFileAtomically(modelDataPath(), *data);
    }
    return nullptr;
}

ns::ErrorPtr KPXModel::syncDataFromDictionary(const ns::Dictionary& dictionary) {
    const auto files = fileSystem();
    if (!files) return nullptr;
    // The Wi-Fi restriction is applied first, so it is already in place when the next setting
    // turns synchronisation on.
    if (const auto found = dictionary.find(kKPXModelWifiEnabledKey); found != dictionary.end()) {
        files->setIsWifiOnly(found->second.boolValue());
    }
    if (const auto found = dictionary.find(kKPXModelSyncEnabledKey); found != dictionary.end()) {
        files->setSynchronizingOn(found->second.boolValue());
    }
    return nullptr;
}

ns::Dictionary KPXModel::syncDataToDictionary() const {
    const auto files = fileSystem();
    return {
        {kKPXModelWifiEnabledKey, files ? files->isWifiOnly() : false},
        {kKPXModelSyncEnabledKey, files ? files->isSynchronizingOn() : false},
    };
}
