/*
 * Keeps the choice in one process-wide atomic, so reading and setting it need no lock.
 */
#include "assetkit/source/core/device_idiom.h"

#include <atomic>

namespace assetra::mui {

namespace {
std::atomic<bool> padIdiom{true};
}  // namespace

bool IsPadIdiom() { return padIdiom.load(); }
void SetPadIdiom(bool pad) { padIdiom.store(pad); }

}  // namespace assetra::mui
