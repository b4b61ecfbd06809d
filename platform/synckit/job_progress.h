#pragma once
// What a running job tells whoever watches it, and the stop it listens for. Every slot has the behaviour of
// a watcher that wants nothing: the relay of the sync engine overrides the ones it needs.

#include <cstdint>
#include <string>

#include "platform/synckit/copy_progress.h"

namespace synckit {

struct CSyncPairAndAction;

// Where an item's operation is applied: bit 0x20 the left side (0), 0x10 the right side (1).
inline constexpr int kActOnLeft = 0x20;
inline constexpr int kActOnRight = 0x10;

// What is done to an item.
enum eItemOpCode : int {
    kOpOther = 0,
    kOpCreate = 1,
    kOpUpdate = 2,
    kOpDelete = 3,
    kOpConflictCopy = 4,
    kOpMove = 5,
};

enum eLogLevel : int { kLogError = 0, kLogWarning = 1, kLogInfo = 2, kLogDetail = 3 };

class CbJobProgress : public ICopyProgress {
public:
    virtual void cbLogWLR(int level, const std::string& text, int) {}
    virtual void cbLogWG(int level, const std::string& text) {}
    // Analysis runs 0-100, then synchronisation 0-100 again.
    virtual void cbProgress(int percent, const std::string& text) {}
    // The analysed tree is ready (the job's GetTreeRead); false ends the job without synchronising.
    virtual bool cbSyncAfterAnalyze(bool) { return true; }
    // `path` is the item's path; for a conflict copy or a move the start names the original path and the
    // finish the new one. False skips the item.
    virtual bool cbItemStart(CSyncPairAndAction* item, int action, int opcode, const std::string& path,
                             SibTermErr* error, std::string* errorText) {
        return true;
    }
    // Bytes of the item's transfer: total first, then done.
    virtual void cbItemProgress(const std::string& path, std::uint64_t total, std::uint64_t done) {}
    virtual void cbItemFinish(CSyncPairAndAction* item, int action, int opcode, const std::string& path, bool done,
                              const SibTermErr& error, const std::string& message) {}
    virtual void cbProgressMsg(int, int, std::int64_t, double) {}
    // On the monitor's thread, for each change record as it arrives.
    virtual void cbItemChangeFromMonitor(const std::string& path) {}
    virtual bool cbItemShouldCancel() { return false; }
};

}  // namespace synckit
