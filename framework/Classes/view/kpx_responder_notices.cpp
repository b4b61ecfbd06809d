/*
 * Walks up the responder chain and hands a notice to the first object that derives from
 * KPXResponderNotices; responders above it are not asked, even when it refuses the URL.
 */
#include "framework/Classes/view/kpx_responder_notices.h"

namespace {

KPXResponderNotices* firstTaker(std::shared_ptr<ui::Responder> responder, std::shared_ptr<ui::Responder>& holder) {
    for (; responder; responder = responder->nextResponder()) {
        if (auto* taker = dynamic_cast<KPXResponderNotices*>(responder.get())) {
            // The returned raw pointer points into this responder, so the caller's holder keeps it
            // alive during the call.
            holder = responder;
            return taker;
        }
    }
    return nullptr;
}

}  // namespace

namespace kpx {

bool respondToOpenURLRequest(const std::shared_ptr<ui::Responder>& responder, const std::string& url) {
    std::shared_ptr<ui::Responder> holder;
    auto* taker = firstTaker(responder, holder);
    return taker && taker->respondToOpenURLRequest(url);
}

void handleDidBecomeActive(const std::shared_ptr<ui::Responder>& responder) {
    std::shared_ptr<ui::Responder> holder;
    if (auto* taker = firstTaker(responder, holder)) taker->handleDidBecomeActive();
}

}  // namespace kpx
