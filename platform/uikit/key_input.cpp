/*
 * Passes the host's typing, editing keys and pastes to the object that currently takes keys. The
 * target is looked up anew for each call and must implement KeyInput; otherwise the call returns
 * false and the key goes unused.
 */
#include "platform/uikit/key_input.h"

#include <memory>

#include "platform/uikit/responder.h"

namespace ui {

// The result owns nothing, and the responder may go away later, so use it at once and do not store
// it.
KeyInput* firstResponderKeyInput() { return dynamic_cast<KeyInput*>(Responder::keyResponder().get()); }

namespace {

// Keeps the responder alive while it handles the key: a return may end editing and release it.
template <typename Call>
bool sendToFirstResponder(Call call) {
    auto responder = Responder::keyResponder();
    auto* input = dynamic_cast<KeyInput*>(responder.get());
    if (!input) return false;
    call(*input);
    return true;
}

}  // namespace

bool sendTextToFirstResponder(const std::string& text) {
    // Empty text counts as not taken, and so does an empty paste.
    if (text.empty()) return false;
    return sendToFirstResponder([&](KeyInput& input) { input.insertText(text); });
}

bool sendDeleteBackwardToFirstResponder() {
    return sendToFirstResponder([](KeyInput& input) { input.deleteBackward(); });
}

bool sendReturnToFirstResponder() {
    return sendToFirstResponder([](KeyInput& input) { input.returnKey(); });
}

bool sendEditingKeyToFirstResponder(EditingKey key) {
    // Stays false when nobody takes keys, since the callback then does not run.
    bool used = false;
    const bool taken = sendToFirstResponder([&](KeyInput& input) { used = input.editingKey(key); });
    return taken && used;
}

bool sendPastedTextToFirstResponder(const std::string& text) {
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // "a\r\nb" becomes "a b", while a lone carriage return still gets a space of its own.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // one break, one space
        line.push_back(c == '\n' || c == '\r' || c == '\t' ? ' ' : c);
    }
    return sendTextToFirstResponder(line);
}

}  // namespace ui
