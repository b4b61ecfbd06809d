#pragma once
// Key-value observation. An object declares its observable properties by name (Object::declareProperty)
// and announces each change (willChangeValueForKey / didChangeValueForKey). An observer registers a
// dotted key path on a root object; every object along the path is watched, and a change anywhere on
// it re-binds the rest of the path before the observer is told. Singletons are watched through their
// ClassObject, whose "instance" property is the first step ("instance.sketchEditingState.page").
//
// Observers are called synchronously on the thread that announced the change. The registration
// holds every object on the path weakly and lives exactly as long as its token.

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/object.h"
#include "platform/foundation/observer_token.h"

namespace ns {

enum KeyValueObservingOptions : unsigned {
    NSKeyValueObservingOptionNew = 0x01,      // report the value after the change
    NSKeyValueObservingOptionOld = 0x02,      // report the value before the change
    NSKeyValueObservingOptionInitial = 0x04,  // call the observer once at registration
    NSKeyValueObservingOptionPrior = 0x08,    // call the observer before the change too
};

struct KeyValueChange {
    std::string keyPath;
    ObjectPtr object;     // the root the key path was registered on
    Variant newValue;     // with the New option (also in the initial call)
    Variant oldValue;     // with the Old option (also in the prior call)
    bool isPrior = false;  // the call made before the change (Prior option)
    bool isInitial = false;
};

using KeyValueObserver = std::function<void(const KeyValueChange&)>;

// Registers `observer` for `keyPath` on `root`. With a null root the token is inactive and nothing
// is ever reported.
ObserverToken observeKeyPath(const ObjectPtr& root, const std::string& keyPath, unsigned options,
                             KeyValueObserver observer);

}  // namespace ns
