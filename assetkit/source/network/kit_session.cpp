/*
 * Holds one process-wide session pointer behind a mutex; setInstance swaps it and Acquire returns
 * a shared copy, so a session already handed out outlives its replacement.
 */
#include "assetkit/source/network/kit_session.h"

#include <mutex>

namespace assetra::mui {

namespace {

std::mutex& slotMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ISession>& installed() {
    static std::shared_ptr<ISession> session;
    return session;
}

}  // namespace

void SessionSlot::setInstance(std::shared_ptr<ISession> session) {
    std::lock_guard lock(slotMutex());
    installed() = std::move(session);
}

std::shared_ptr<ISession> SessionSlot::Acquire() {
    std::lock_guard lock(slotMutex());
    // The default session is not stored, so a later setInstance still takes effect.
    if (!installed()) return std::make_shared<ISession>();
    return installed();
}

}  // namespace assetra::mui
