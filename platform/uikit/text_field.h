#pragma once
// A one-line text field edited with keys from the host. Editing follows the first responder: the delegate
// may refuse to begin, veto the end (the field then stays first responder), approve each change and the
// return key. The desktop has no on-screen keyboard, so the keyboard notifications are posted with a
// zero-height keyboard at the bottom of the main screen, for code that moves views out of its way.

#include <string>

#include "platform/graphics/text.h"
#include "platform/uikit/control.h"
#include "platform/uikit/key_input.h"

namespace ui {

class TextField;

inline constexpr const char* KeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* KeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* KeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* KeyboardDidHideNotification = "UIKeyboardDidHideNotification";
// The keyboard's frames in screen coordinates, written as the platform writes rectangles: "{{x, y}, {w, h}}".
inline constexpr const char* KeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* KeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* KeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
// The animation curve as the platform's integer (0 ease-in-out, 1 ease-in, 2 ease-out, 3 linear).
inline constexpr const char* KeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";
// A rectangle written as the keyboard notifications write them; the empty rectangle for any other text.
cg::Rect rectFromString(const std::string& text);
inline constexpr const char* TextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char* TextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
inline constexpr const char* TextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

// A range of UTF-16 units, as the platform counts text.
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    virtual bool textFieldShouldChangeCharactersInRange(TextField&, TextRange, const std::string& replacement) {
        return true;
    }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };

class TextField : public Control, public KeyInput {
public:
    explicit TextField(const cg::Rect& frame = {});

    const std::string& text() const { return text_; }
    // Setting the text in code asks no delegate; the insertion point goes to the end.
    void setText(const std::string& text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& p) { placeholder_ = p; setNeedsDisplay(); }
    const cg::Font& font() const { return font_; }
    void setFont(const cg::Font& f) { font_ = f; setNeedsDisplay(); }
    const cg::Color& textColor() const { return textColor_; }
    void setTextColor(const cg::Color& c) { textColor_ = c; setNeedsDisplay(); }
    cg::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(cg::TextAlignment a) { alignment_ = a; setNeedsDisplay(); }
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle s) { borderStyle_ = s; setNeedsDisplay(); }
    std::weak_ptr<TextFieldDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }

    bool isEditing() const { return editing_; }
    TextRange selectedRange() const { return selection_; }
    // Clamped to the text.
    void setSelectedRange(TextRange range);

    // Keys from the host while the field is first responder; ignored otherwise.
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void returnKey() override;
    // Left and Right move the caret a character (or to the selection's edge), Home and End to the ends,
    // Delete removes forward, Ctrl+A selects all, and Escape puts back the text editing began with and
    // ends editing.
    bool editingKey(EditingKey key) override;

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void endTrackingWithTouch(Touch* touch, Event* event) override;
    void drawRect(const cg::Rect& rect) override;

    // Where the caret is drawn while editing with an empty selection (at the selection's start), and the
    // highlighted selection (empty without one), in the field's coordinates.
    cg::Rect caretRect() const;
    cg::Rect selectionRect() const;
    static constexpr cg::Float kCaretWidth = 2;

private:
    // The line the text is drawn in, and the x of a UTF-16 offset on it.
    cg::Rect textLineRect() const;
    cg::Float xForOffset(std::size_t offset) const;
    // While editing text wider than its line, the line scrolls so that the caret stays on it.
    void scrollToCaret();
    bool scrolls() const;
    // Replaces the range after asking the delegate; false when it refuses.
    bool replace(TextRange range, const std::string& replacement);
    void postKeyboard(bool show);

    std::string text_, placeholder_;
    cg::Font font_ = cg::Font::systemFont(17);
    cg::Color textColor_ = cg::Color::gray(0);
    cg::TextAlignment alignment_ = cg::TextAlignment::Left;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    std::weak_ptr<TextFieldDelegate> delegate_;
    TextRange selection_;
    bool editing_ = false;
    bool askingToEndEditing_ = false;  // while the delegate is asked whether editing may end
    std::string textBeforeEditing_;
    cg::Float scrollX_ = 0;
};

using TextFieldPtr = std::shared_ptr<TextField>;

}  // namespace ui
