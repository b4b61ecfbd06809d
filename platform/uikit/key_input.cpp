#include "platform/uikit/key_input.h"

#include <memory>

#include "platform/uikit/responder.h"

namespace ui {

KeyInput* firstResponderKeyInput() { return dynamic_cast<KeyInput*>(Responder::currentFirstResponder().get()); }

namespace {

// Keeps the responder alive while it handles the key: a return may end editing and release it.
template <typename Call>
bool sendToFirstResponder(Call call) {
    auto responder = Responder::currentFirstResponder();
    auto* input = dynamic_cast<KeyInput*>(responder.get());
    if (!input) return false;
    call(*input);
    return true;
}

}  // namespace

bool sendTextToFirstResponder(const std::string& text) {
    if (text.empty()) return false;
    return sendToFirstResponder([&](KeyInput& input) { input.insertText(text); });
}

bool sendDeleteBackwardToFirstResponder() {
    return sendToFirstResponder([](KeyInput& input) { input.deleteBackward(); });
}

bool sendReturnToFirstResponder() {
    return sendToFirstResponder([](KeyInput& input) { input.returnKey(); });
}

}  // namespace ui
