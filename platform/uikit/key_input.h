#pragma once
// Keys from the host. A responder that takes text (the platform's key-input protocol) implements
// KeyInput; the host hands what the user types to the first responder through the functions below.
// The desktop has no on-screen keyboard: key presses and input-method text arrive here.

#include <string>

namespace ui {

// The keys that edit without typing: caret moves, forward delete, select all, and Escape to cancel.
enum class EditingKey { Left, Right, Home, End, DeleteForward, SelectAll, Escape };

class KeyInput {
public:
    virtual ~KeyInput() = default;
    // Text typed or committed by an input method, inserted over the selection.
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
    virtual void returnKey() = 0;
    // False when the responder has no use for the key.
    virtual bool editingKey(EditingKey) { return false; }
};

// The first responder when it takes keys, else null; while a modal overlay takes the keys, that overlay.
KeyInput* firstResponderKeyInput();

// Each hands the key to the first responder (or the overlay taking the keys); false when it takes no keys.
bool sendTextToFirstResponder(const std::string& text);
bool sendDeleteBackwardToFirstResponder();
bool sendReturnToFirstResponder();
// False also when the first responder has no use for the key.
bool sendEditingKeyToFirstResponder(EditingKey key);
// Pasted text, typed over the selection; its line breaks and tabs become spaces (the fields that take
// keys hold one line).
bool sendPastedTextToFirstResponder(const std::string& text);

}  // namespace ui
