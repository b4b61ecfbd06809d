#pragma once
// The store files behind the keychain items: one binary property list per access group (an array of item
// dictionaries) under <data root>/Library/Keychains/. A KeychainStore holds the keychain's lock, for this
// process's threads and for other processes, from open until it is destroyed, so each item call is one
// read-change-write that nobody else interleaves with.

#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/value.h"
#include "platform/security/sec_item.h"

namespace sec {

class KeychainStore {
public:
    // `accessGroup` "" is the application's own store. Null with the status on failure.
    static std::unique_ptr<KeychainStore> open(const std::string& accessGroup, OSStatus* status);
    ~KeychainStore();
    KeychainStore(const KeychainStore&) = delete;
    KeychainStore& operator=(const KeychainStore&) = delete;

    // errSecDecode for a store file that is not ours: it is left as it is, never replaced by an empty one.
    OSStatus load(ns::Array& items) const;
    OSStatus save(const ns::Array& items) const;

    // The folder and the store file of a group.
    static std::string folder();
    static std::string fileName(const std::string& accessGroup);

private:
    KeychainStore(std::unique_lock<std::mutex> threadLock, int lockFile, std::string path);

    std::unique_lock<std::mutex> threadLock_;
    int lockFile_;
    std::string path_;
};

}  // namespace sec
