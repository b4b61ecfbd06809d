/*
 * Implements a one-line text field: editing, caret and selection, scrolling and drawing. Keys act
 * while the field is editing, which begins and ends with first responder status. Edits made by
 * keys meet in replace(), which asks the delegate, changes the text, moves the caret and then
 * tells the listeners; setText() goes round it. Positions are UTF-16 offsets, so text is converted
 * from its stored form before it is cut. Whatever changes the text or the selection then calls
 * scrollToCaret(), since drawing and the caret's position depend on the scroll offset it leaves.
 */
#include "platform/uikit/text_field.h"

#include <algorithm>
#include <cstdio>

#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/strings.h"
#include "platform/uikit/screen.h"

namespace ui {

TextField::TextField(const cg::Rect& frame) : Control(frame) {}

void TextField::setText(const std::string& text) {
    text_ = text;
    // The length is in UTF-16 units: one letter followed by a surrogate pair puts the caret at 3.
    selection_ = {ns::utf16Length(text_), 0};
    scrollToCaret();
    setNeedsDisplay();
}

void TextField::setSelectedRange(TextRange range) {
    const std::size_t length = ns::utf16Length(text_);
    // The location is clamped first, so the subtraction for the length cannot wrap below zero. In
    // a text of 5 units {3, 10} becomes {3, 2}, and {9, 1} becomes {5, 0}.
    range.location = std::min(range.location, length);
    range.length = std::min(range.length, length - range.location);
    selection_ = range;
    scrollToCaret();
    setNeedsDisplay();
}

bool TextField::replace(TextRange range, const std::string& replacement) {
    // Keeps the field alive while the delegate, actions and observers run, any of which may drop
    // its last other owner.
    auto self = shared_from_this();
    if (auto d = delegate_.lock(); d && !d->textFieldShouldChangeCharactersInRange(*this, range, replacement))
        return false;
    // Read after the delegate has answered, because it may have set other text meanwhile. The
    // range is clamped against this text for the same reason.
    std::u16string units = ns::toUtf16(text_);
    const std::u16string inserted = ns::toUtf16(replacement);
    range.location = std::min(range.location, units.size());
    range.length = std::min(range.length, units.size() - range.location);
    units.replace(range.location, range.length, inserted);
    text_ = ns::fromUtf16(units);
    // The caret lands behind the insertion: replacing {1, 3} of "hello" with "a" gives "hao" and a
    // caret at 2.
    selection_ = {range.location + inserted.size(), 0};
    scrollToCaret();
    setNeedsDisplay();
    // Sent once text, selection and scrolling agree, so a listener that reads the field sees the
    // new state.
    sendActionsForControlEvents(ControlEventEditingChanged);
    ns::NotificationCenter::defaultCenter()->post(TextFieldTextDidChangeNotification, self, {});
    return true;
}

void TextField::insertText(const std::string& text) {
    // Empty input is dropped here; passed on, it would delete the selection.
    if (!editing_ || text.empty()) return;
    replace(selection_, text);
}

void TextField::deleteBackward() {
    if (!editing_) return;
    TextRange range = selection_;
    if (range.length == 0) {
        if (range.location == 0) return;
        // One character back: a surrogate pair is one character.
        const std::u16string units = ns::toUtf16(text_);
        // For a letter and a surrogate pair with the caret at 3, start is 2, a low half with its
        // high half before it. It moves to 1, and the range {1, 2} removes the whole pair.
        std::size_t start = range.location - 1;
        if (start > 0 && units[start] >= 0xDC00 && units[start] <= 0xDFFF && units[start - 1] >= 0xD800 &&
            units[start - 1] <= 0xDBFF)
            --start;
        range = {start, range.location - start};
    }
    replace(range, {});
}

namespace {

bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

// One character before or after a UTF-16 offset: a surrogate pair is one character.
std::size_t previousCharacter(const std::u16string& units, std::size_t offset) {
    if (offset == 0) return 0;
    std::size_t at = offset - 1;
    // An unpaired half is stepped over as a character of its own.
    if (at > 0 && isLowSurrogate(units[at]) && isHighSurrogate(units[at - 1])) --at;
    return at;
}

std::size_t nextCharacter(const std::u16string& units, std::size_t offset) {
    if (offset >= units.size()) return units.size();
    std::size_t at = offset + 1;
    // Mirrors the step back: from offset 1, before a surrogate pair, the result is 3. At the end
    // of the text the offset stays there.
    if (at < units.size() && isHighSurrogate(units[offset]) && isLowSurrogate(units[at])) ++at;
    return at;
}

}  // namespace

// The result tells whether the field was editing, not whether the key changed anything: Left at
// the start still returns true.
bool TextField::editingKey(EditingKey key) {
    if (!editing_) return false;
    const std::u16string units = ns::toUtf16(text_);
    const std::size_t start = selection_.location, end = selection_.location + selection_.length;
    switch (key) {
        // With a selection, Left and Right collapse it to an edge without moving further: {2, 3}
        // goes to 2 or to 5.
        case EditingKey::Left: setSelectedRange({selection_.length ? start : previousCharacter(units, start), 0}); break;
        case EditingKey::Right: setSelectedRange({selection_.length ? end : nextCharacter(units, end), 0}); break;
        case EditingKey::Home: setSelectedRange({0, 0}); break;
        case EditingKey::End: setSelectedRange({units.size(), 0}); break;
        case EditingKey::SelectAll: setSelectedRange({0, units.size()}); break;
        case EditingKey::DeleteForward:
            // A selection is deleted whole; without one the next character goes, and at the end of
            // the text nothing happens.
            if (selection_.length) replace(selection_, {});
            else if (start < units.size()) replace({start, nextCharacter(units, start) - start}, {});
            break;
        case EditingKey::Escape: {
            auto self = shared_from_this();
            // Skipped when the text is unchanged, so no change is announced. The delegate is asked
            // as for any edit and may refuse, in which case the current text stays.
            if (text_ != textBeforeEditing_) replace({0, units.size()}, textBeforeEditing_);
            // The delegate may also veto this, and the field then goes on editing.
            resignFirstResponder();
            break;
        }
    }
    return true;
}

void TextField::returnKey() {
    if (!editing_) return;
    auto self = shared_from_this();
    if (auto d = delegate_.lock(); d && !d->textFieldShouldReturn(*this)) return;
    // As on the platform, the keyboard goes away on return only for fields that listen for it.
    const bool dismisses = allControlEvents() & ControlEventEditingDidEndOnExit;
    // The listeners were looked up before this call, since an action may add or remove some.
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    if (dismisses) resignFirstResponder();
}

cg::Rect rectFromString(const std::string& text) {
    double x = 0, y = 0, w = 0, h = 0;
    // Anything short of four numbers gives the empty rectangle. "{{0, 768}, {1024, 0}}" gives x 0,
    // y 768, width 1024 and height 0.
    if (std::sscanf(text.c_str(), "{{%lf, %lf}, {%lf, %lf}}", &x, &y, &w, &h) != 4) return {};
    return {x, y, w, h};
}

void TextField::postKeyboard(bool show) {
    const cg::Rect screen = Screen::mainScreen()->bounds();
    // On a 1024 by 768 screen this is "{{0, 768}, {1024, 0}}". Begin and end share it and the
    // duration is 0, so nothing is seen to move.
    const std::string frame = ns::format("{{%g, %g}, {%g, %g}}", screen.minX(), screen.maxY(), screen.width(), 0.0);
    ns::Dictionary info;
    info[KeyboardFrameBeginUserInfoKey] = ns::Value(frame);
    info[KeyboardFrameEndUserInfoKey] = ns::Value(frame);
    info[KeyboardAnimationDurationUserInfoKey] = ns::Value(0.0);
    info[KeyboardAnimationCurveUserInfoKey] = ns::Value(static_cast<long long>(0));
    const auto& center = ns::NotificationCenter::defaultCenter();
    center->post(show ? KeyboardWillShowNotification : KeyboardWillHideNotification, nullptr, info);
    center->post(show ? KeyboardDidShowNotification : KeyboardDidHideNotification, nullptr, info);
}

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto self = shared_from_this();
    if (auto d = delegate_.lock(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    // Another responder may refuse to give up (a text field whose delegate vetoes its end).
    const bool keyboardWasUp = std::dynamic_pointer_cast<TextField>(Responder::currentFirstResponder()) != nullptr;
    // The editing state below is set only after this succeeds, so a refusal leaves the field as it
    // was.
    if (!Control::becomeFirstResponder()) return false;
    editing_ = true;
    // Kept for Escape, which puts this text back.
    textBeforeEditing_ = text_;
    selection_ = {ns::utf16Length(text_), 0};
    scrollToCaret();
    if (!keyboardWasUp) postKeyboard(true);
    // Locked afresh, because the calls since the first question may have replaced or released the
    // delegate.
    if (auto d = delegate_.lock()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    ns::NotificationCenter::defaultCenter()->post(TextFieldTextDidBeginEditingNotification, self, {});
    setNeedsDisplay();
    return true;
}

bool TextField::resignFirstResponder() {
    // Having nothing to give up counts as success.
    if (!isFirstResponder()) return true;
    // Asked again while the delegate decides (what it shows in answer wants the keys): the first question
    // stands, and the delegate is not asked twice over, without end.
    if (askingToEndEditing_) return false;
    auto self = shared_from_this();
    askingToEndEditing_ = true;
    // Holding the delegate here keeps it alive until it has answered.
    const auto d = delegate_.lock();
    const bool mayEnd = !d || d->textFieldShouldEndEditing(*this);
    askingToEndEditing_ = false;
    if (!mayEnd) return false;
    if (!Control::resignFirstResponder()) return false;
    editing_ = false;
    // Text outside editing is drawn truncated from its left edge, so no scroll offset may remain.
    scrollX_ = 0;
    postKeyboard(false);
    if (auto d = delegate_.lock()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    ns::NotificationCenter::defaultCenter()->post(TextFieldTextDidEndEditingNotification, self, {});
    setNeedsDisplay();
    return true;
}

void TextField::endTrackingWithTouch(Touch* touch, Event*) {
    // A touch that ends outside the field, or a null one, does not begin editing.
    if (touch && isTouchInside()) becomeFirstResponder();
}

cg::Rect TextField::textLineRect() const {
    const cg::Rect b = bounds();
    const cg::Float lh = cg::fontMetrics(font_).lineHeight;
    // Six points stay free at either side. Bounds of 200 by 40 with a line height of 20 give {6,
    // 10, 188, 20}; a field narrower than 12 gets width 0, not a negative one.
    return {b.minX() + 6, b.midY() - lh / 2, std::max<cg::Float>(0, b.width() - 12), lh};
}

bool TextField::scrolls() const {
    // Text exactly as wide as the line still fits and does not scroll.
    return editing_ && cg::measureText(text_, font_).width > textLineRect().width();
}

cg::Float TextField::xForOffset(std::size_t offset) const {
    const cg::Rect line = textLineRect();
    const cg::Float full = cg::measureText(text_, font_).width;
    cg::Float start = line.minX();
    // Text wider than the line is drawn from its left edge (truncated, or scrolled while editing),
    // whatever the alignment.
    if (full < line.width()) {
        // Matches where drawing puts aligned text: 100 wide on a line from 6 to 194, centred text
        // starts at 100 - 50 = 50.
        if (alignment_ == cg::TextAlignment::Center) start = line.midX() - full / 2;
        else if (alignment_ == cg::TextAlignment::Right) start = line.maxX() - full;
    }
    const std::u16string units = ns::toUtf16(text_);
    const std::string prefix = ns::fromUtf16(units.substr(0, std::min(offset, units.size())));
    const cg::Float x = start + cg::measureText(prefix, font_).width;
    if (scrolls()) return x - scrollX_;
    // Offsets in the part that does not fit are held at the line's right edge.
    return std::min(line.maxX(), x);
}

void TextField::scrollToCaret() {
    if (!scrolls()) {
        scrollX_ = 0;
        return;
    }
    const cg::Rect line = textLineRect();
    const cg::Float full = cg::measureText(text_, font_).width;
    const std::u16string units = ns::toUtf16(text_);
    // The end of the selection is what is kept in view.
    const std::size_t caret = std::min(selection_.location + selection_.length, units.size());
    const cg::Float x = cg::measureText(ns::fromUtf16(units.substr(0, caret)), font_).width;
    // Room for the caret itself at the right end.
    const cg::Float visible = line.width() - kCaretWidth;
    if (x - scrollX_ > visible) scrollX_ = x - visible;
    if (x - scrollX_ < 0) scrollX_ = x;
    // Takes up slack after deletions: when the text shrinks to 200, the scroll may be at most 200
    // + 2 - 188 = 14.
    scrollX_ = std::clamp<cg::Float>(scrollX_, 0, std::max<cg::Float>(0, full + kCaretWidth - line.width()));
}

cg::Rect TextField::caretRect() const {
    if (!editing_ || selection_.length != 0) return {};
    const cg::Rect line = textLineRect();
    // Centred on the boundary between two characters, so half its width lies on either side.
    return {xForOffset(selection_.location) - kCaretWidth / 2, line.minY(), kCaretWidth, line.height()};
}

cg::Rect TextField::selectionRect() const {
    if (!editing_ || selection_.length == 0) return {};
    const cg::Rect line = textLineRect();
    const cg::Float from = xForOffset(selection_.location);
    const cg::Float to = xForOffset(selection_.location + selection_.length);
    return {from, line.minY(), to - from, line.height()};
}

void TextField::drawRect(const cg::Rect&) {
    cg::Context* ctx = currentContext();
    if (!ctx) return;
    const cg::Rect b = bounds();
    // All styles but None look alike: a grey fill with white inset by one point leaves a thin
    // frame.
    if (borderStyle_ != TextBorderStyle::None) {
        ctx->setFillColor(cg::Color::gray(0.6));
        ctx->fillRect(b);
        ctx->setFillColor(cg::Color::gray(1));
        ctx->fillRect(b.insetBy(1, 1));
    }
    const bool empty = text_.empty();
    const cg::Rect line = textLineRect();
    // Painted before the text, so that the letters stay readable on top of it.
    if (cg::Rect selected = selectionRect(); !selected.isEmpty()) {
        ctx->setFillColor(cg::Color::rgb(0.7, 0.82, 1.0));
        ctx->fillRect(selected);
    }
    ctx->setFillColor(empty ? cg::Color::gray(0.7) : textColor_);
    if (scrolls()) {
        // The whole text, shifted so the caret's part shows; the line clips it.
        ctx->saveGState();
        ctx->clipToRect(line);
        const cg::Float full = cg::measureText(text_, font_).width;
        // The rectangle starts left of the line by the scroll offset: with 64 scrolled and the
        // line at 6, it begins at -58. It is wide enough for the whole text, and the clip cuts it
        // to the line.
        ctx->drawText(text_, {line.minX() - scrollX_, line.minY(), full + 1, line.height()}, font_,
                      cg::TextAlignment::Left, cg::LineBreakMode::Clip);
        ctx->restoreGState();
    } else {
        ctx->drawText(empty ? placeholder_ : text_, line, font_, alignment_, cg::LineBreakMode::TruncateTail);
    }
    // Painted last, over the text. It is empty unless the field is editing without a selection.
    if (cg::Rect caret = caretRect(); !caret.isEmpty()) {
        ctx->setFillColor(cg::Color::rgb(0.26, 0.42, 0.95));
        ctx->fillRect(caret);
    }
}

}  // namespace ui
