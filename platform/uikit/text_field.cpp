#include "platform/uikit/text_field.h"

#include <algorithm>

#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/strings.h"
#include "platform/uikit/screen.h"

namespace ui {

TextField::TextField(const cg::Rect& frame) : Control(frame) {}

void TextField::setText(const std::string& text) {
    text_ = text;
    selection_ = {ns::utf16Length(text_), 0};
    setNeedsDisplay();
}

void TextField::setSelectedRange(TextRange range) {
    const std::size_t length = ns::utf16Length(text_);
    range.location = std::min(range.location, length);
    range.length = std::min(range.length, length - range.location);
    selection_ = range;
    setNeedsDisplay();
}

bool TextField::replace(TextRange range, const std::string& replacement) {
    auto self = shared_from_this();
    if (auto d = delegate_.lock(); d && !d->textFieldShouldChangeCharactersInRange(*this, range, replacement))
        return false;
    std::u16string units = ns::toUtf16(text_);
    const std::u16string inserted = ns::toUtf16(replacement);
    range.location = std::min(range.location, units.size());
    range.length = std::min(range.length, units.size() - range.location);
    units.replace(range.location, range.length, inserted);
    text_ = ns::fromUtf16(units);
    selection_ = {range.location + inserted.size(), 0};
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
    ns::NotificationCenter::defaultCenter()->post(TextFieldTextDidChangeNotification, self, {});
    return true;
}

void TextField::insertText(const std::string& text) {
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
        std::size_t start = range.location - 1;
        if (start > 0 && units[start] >= 0xDC00 && units[start] <= 0xDFFF && units[start - 1] >= 0xD800 &&
            units[start - 1] <= 0xDBFF)
            --start;
        range = {start, range.location - start};
    }
    replace(range, {});
}

void TextField::returnKey() {
    if (!editing_) return;
    auto self = shared_from_this();
    if (auto d = delegate_.lock(); d && !d->textFieldShouldReturn(*this)) return;
    // As on the platform, the keyboard goes away on return only for fields that listen for it.
    const bool dismisses = allControlEvents() & ControlEventEditingDidEndOnExit;
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    if (dismisses) resignFirstResponder();
}

void TextField::postKeyboard(bool show) {
    const cg::Rect screen = Screen::mainScreen()->bounds();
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
    if (!Control::becomeFirstResponder()) return false;
    editing_ = true;
    selection_ = {ns::utf16Length(text_), 0};
    if (!keyboardWasUp) postKeyboard(true);
    if (auto d = delegate_.lock()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    ns::NotificationCenter::defaultCenter()->post(TextFieldTextDidBeginEditingNotification, self, {});
    setNeedsDisplay();
    return true;
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto self = shared_from_this();
    if (auto d = delegate_.lock(); d && !d->textFieldShouldEndEditing(*this)) return false;
    if (!Control::resignFirstResponder()) return false;
    editing_ = false;
    postKeyboard(false);
    if (auto d = delegate_.lock()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    ns::NotificationCenter::defaultCenter()->post(TextFieldTextDidEndEditingNotification, self, {});
    setNeedsDisplay();
    return true;
}

void TextField::endTrackingWithTouch(Touch* touch, Event*) {
    if (touch && isTouchInside()) becomeFirstResponder();
}

cg::Rect TextField::textLineRect() const {
    const cg::Rect b = bounds();
    const cg::Float lh = cg::fontMetrics(font_).lineHeight;
    return {b.minX() + 6, b.midY() - lh / 2, std::max<cg::Float>(0, b.width() - 12), lh};
}

cg::Float TextField::xForOffset(std::size_t offset) const {
    const cg::Rect line = textLineRect();
    const cg::Float full = cg::measureText(text_, font_).width;
    cg::Float start = line.minX();
    // Text wider than the line is drawn from its left edge (and truncated), whatever the alignment.
    if (full < line.width()) {
        if (alignment_ == cg::TextAlignment::Center) start = line.midX() - full / 2;
        else if (alignment_ == cg::TextAlignment::Right) start = line.maxX() - full;
    }
    const std::u16string units = ns::toUtf16(text_);
    const std::string prefix = ns::fromUtf16(units.substr(0, std::min(offset, units.size())));
    return std::min(line.maxX(), start + cg::measureText(prefix, font_).width);
}

cg::Rect TextField::caretRect() const {
    if (!editing_ || selection_.length != 0) return {};
    const cg::Rect line = textLineRect();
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
    if (borderStyle_ != TextBorderStyle::None) {
        ctx->setFillColor(cg::Color::gray(0.6));
        ctx->fillRect(b);
        ctx->setFillColor(cg::Color::gray(1));
        ctx->fillRect(b.insetBy(1, 1));
    }
    const bool empty = text_.empty();
    const cg::Rect line = textLineRect();
    if (cg::Rect selected = selectionRect(); !selected.isEmpty()) {
        ctx->setFillColor(cg::Color::rgb(0.7, 0.82, 1.0));
        ctx->fillRect(selected);
    }
    ctx->setFillColor(empty ? cg::Color::gray(0.7) : textColor_);
    ctx->drawText(empty ? placeholder_ : text_, line, font_, alignment_, cg::LineBreakMode::TruncateTail);
    if (cg::Rect caret = caretRect(); !caret.isEmpty()) {
        ctx->setFillColor(cg::Color::rgb(0.26, 0.42, 0.95));
        ctx->fillRect(caret);
    }
}

}  // namespace ui
