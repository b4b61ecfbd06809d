/*
 * Keeps the installed engine in a function-local static, made on first use, and hands out one
 * shared idle engine while that slot is null.
 */
#include "app/Classes/model/tintra_sync_engine.h"

#include <utility>

namespace {
std::shared_ptr<TintraSyncEngine>& installed() {
    static std::shared_ptr<TintraSyncEngine> engine;
    return engine;
}
}  // namespace

std::shared_ptr<TintraSyncEngine> TintraSyncEngine::instance() {
    static const auto idle = std::make_shared<TintraSyncEngine>();
    const auto& engine = installed();
    return engine ? engine : idle;
}

void TintraSyncEngine::setInstance(std::shared_ptr<TintraSyncEngine> engine) { installed() = std::move(engine); }
