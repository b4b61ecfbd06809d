/*
 * Keeps one process-wide table of named text values behind a mutex; each call fetches that shared
 * table and holds its lock while it sets, erases, copies or clears entries.
 */
#include "analytics/tvx_target_parameters.h"

#include <mutex>

namespace {

struct PersistentParameters {
    std::mutex mutex;
    ns::Dictionary values;
};

PersistentParameters& persistentParameters() {
    static PersistentParameters parameters;
    return parameters;
}

}  // namespace

void TVXTargetAddPersitentParameter(const std::string& name, const std::string& value) {
    auto& parameters = persistentParameters();
    std::lock_guard lock(parameters.mutex);
    parameters.values[name] = ns::Value(value);
}

void TVXTargetRemovePersistentParameter(const std::string& name) {
    auto& parameters = persistentParameters();
    std::lock_guard lock(parameters.mutex);
    parameters.values.erase(name);
}

ns::Dictionary TVXTargetGetPersistentParameters() {
    auto& parameters = persistentParameters();
    std::lock_guard lock(parameters.mutex);
    // The copy is made before the lock is released, so the caller can read it while others change
    // the table.
    return parameters.values;
}

void TVXTargetResetPersistentParametersForTesting() {
    auto& parameters = persistentParameters();
    std::lock_guard lock(parameters.mutex);
    parameters.values.clear();
}
