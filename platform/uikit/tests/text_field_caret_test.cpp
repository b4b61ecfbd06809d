/*
 * Exercises text editing in a headless window: where the caret and selection are drawn, how a long
 * line scrolls, and what editing keys and pasted text do. A field has a caret only while it is
 * first responder with a collapsed selection, so the editing tests add it to a window and focus it
 * before measuring. Separate tests cover the user info sent when the keyboard is about to show,
 * the text form of rectangles, and images encoded and decoded again.
 */
#include <gtest/gtest.h>

#include "platform/foundation/notification_center.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/image.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/text_field.h"
#include "platform/uikit/window.h"

namespace {

using namespace ui;

TEST(TextFieldCaretTest, TheCaretFollowsTheInsertionPointAndTheSelectionIsHighlighted) {
    host::HeadlessHost host;
    auto window = host.makeWindow({0, 0, 400, 300});
    auto field = std::make_shared<TextField>(cg::Rect{10, 10, 300, 40});
    window->addSubview(field);
    EXPECT_TRUE(field->caretRect().isEmpty());  // not editing: no caret

    ASSERT_TRUE(field->becomeFirstResponder());
    const cg::Rect atStart = field->caretRect();
    ASSERT_FALSE(atStart.isEmpty());
    field->insertText("Hello");
    const cg::Rect afterWord = field->caretRect();
    EXPECT_GT(afterWord.minX(), atStart.minX() + 20);
    EXPECT_EQ(afterWord.width(), TextField::kCaretWidth);
    // A collapsed selection has a caret but no highlight; a range, further down, has a highlight
    // but no caret.
    EXPECT_TRUE(field->selectionRect().isEmpty());

    // Offsets count UTF-16 units: the caret after "é" sits between the ends of "H" and "Hé".
    field->setText("Hé!");
    // é is one UTF-16 unit but two bytes in UTF-8, so an offset wrongly taken as bytes would land
    // inside the letter.
    field->setSelectedRange({2, 0});
    const cg::Float afterAccent = field->caretRect().midX();
    field->setSelectedRange({1, 0});
    EXPECT_GT(afterAccent, field->caretRect().midX());

    field->setSelectedRange({0, 3});
    EXPECT_TRUE(field->caretRect().isEmpty());
    const cg::Rect selected = field->selectionRect();
    EXPECT_GT(selected.width(), 10);

    // The caret shows in the window: the pixel at its middle is the caret's blue.
    field->setSelectedRange({3, 0});
    const cg::Rect caret = field->caretRect();
    auto image = host.snapshot(window);
    // A null target view means window coordinates. They index the snapshot directly, which relies
    // on one pixel per point.
    const cg::Point p = field->convertPointToView({caret.midX(), caret.midY()}, nullptr);
    auto px = image->pixel(static_cast<std::size_t>(p.x), static_cast<std::size_t>(p.y));
    // High blue with low red tells the caret apart from both a white background and black text.
    EXPECT_GT(px[2], 200);
    EXPECT_LT(px[0], 120);

    field->resignFirstResponder();
    EXPECT_TRUE(field->caretRect().isEmpty());
}

}  // namespace

namespace {

TEST(KeyboardNotificationTest, CarryTheDesktopsInstantAnimation) {
    using namespace ui;
    host::HeadlessHost host;
    auto window = host.makeWindow({0, 0, 400, 300});
    auto field = std::make_shared<TextField>(cg::Rect{10, 10, 200, 30});
    window->addSubview(field);
    ns::Dictionary info;
    // Registered before the field takes focus, because the notification is posted during that
    // call. The handler keeps the user info for the checks below.
    auto token = ns::NotificationCenter::defaultCenter()->addObserver(
        KeyboardWillShowNotification, nullptr, [&](const ns::Notification& n) { info = n.userInfo(); });
    field->becomeFirstResponder();
    // The fallback of -1 differs from the expected zero, so a missing entry cannot pass for an
    // instant animation.
    EXPECT_EQ(info[KeyboardAnimationDurationUserInfoKey].realValue(-1), 0.0);
    EXPECT_EQ(info[KeyboardAnimationCurveUserInfoKey].integerValue(-1), 0);
    const cg::Rect screen = Screen::mainScreen()->bounds();
    // The keyboard starts as a strip of no height along the screen's lower edge.
    EXPECT_EQ(rectFromString(info[KeyboardFrameBeginUserInfoKey].stringValue()),
              cg::Rect(screen.minX(), screen.maxY(), screen.width(), 0));
}

TEST(KeyboardNotificationTest, FramesReadBackAsTheyWereWritten) {
    // The form nests origin and size, as in {{x, y}, {width, height}}. A flat list of four
    // numbers, or a size with one number missing, gives an empty rect rather than a partly filled
    // one.
    const struct {
        const char* text;
        cg::Rect rect;
    } cases[] = {{"{{0, 468}, {1024, 300}}", {0, 468, 1024, 300}}, {"{{-1.5, 2}, {3, 4.25}}", {-1.5, 2, 3, 4.25}},
                 {"", {}}, {"{0, 468, 1024, 300}", {}}, {"{{0, 468}, {1024}}", {}}};
    for (const auto& c : cases) EXPECT_EQ(ui::rectFromString(c.text), c.rect) << c.text;
}

TEST(ImageRepresentationTest, PNGAndJPEGRoundTrip) {
    using namespace ui;
    // Eight rows of eight pixels at 4 bytes each, so a row takes 32 bytes. Alpha stays 255, so
    // premultiplying leaves the colours as they are.
    std::vector<std::uint8_t> pixels(8 * 8 * 4, 255);
    for (std::size_t i = 0; i < 64; ++i) pixels[i * 4 + 1] = 0;  // magenta
    auto image = std::make_shared<Image>(cg::Image::fromPixels(pixels.data(), 8, 8, 32, cg::PixelFormat::RGBAPremultiplied));
    // The quality of 7 lies above the usual range of 0 to 1 and must still give a readable image.
    for (auto data : {imagePNGRepresentation(image), imageJPEGRepresentation(image, 0.8),
                      imageJPEGRepresentation(image, 7)}) {
        ASSERT_TRUE(data);
        auto back = cg::Image::fromData(*data);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->width(), 8u);
        // The limits are loose because JPEG does not keep exact values: red must stay high and
        // green low.
        EXPECT_GT(back->pixel(4, 4)[0], 200);
        EXPECT_LT(back->pixel(4, 4)[1], 60);
    }
    // A null image gives no data instead of failing.
    EXPECT_FALSE(imagePNGRepresentation(nullptr));
    EXPECT_FALSE(imageJPEGRepresentation(nullptr, 0.5));
}

}  // namespace

namespace {

// A name longer than its field: the line scrolls so that the caret stays on it, wherever the keys move
// it, and the last character shows at the end.
TEST(TextFieldCaretTest, ALongTextScrollsToKeepTheCaretVisible) {
    using namespace ui;
    host::HeadlessHost host;
    auto window = host.makeWindow({0, 0, 400, 300});
    auto field = std::make_shared<TextField>(cg::Rect{10, 10, 120, 40});
    window->addSubview(field);
    field->setText("A very long document title that does not fit");
    ASSERT_TRUE(field->becomeFirstResponder());
    // The caret has to keep 4 points clear of the field's left and right edges.
    const cg::Rect inside = field->bounds().insetBy(4, 0);
    const auto caretInside = [&] {
        const cg::Rect caret = field->caretRect();
        return !caret.isEmpty() && caret.minX() >= inside.minX() && caret.maxX() <= inside.maxX();
    };
    EXPECT_TRUE(caretInside()) << "at the end when editing begins";
    const struct {
        EditingKey key;
        // Caret offset expected after the key. The steps build on each other: the text has 44
        // units, and DeleteForward at the start removes the A without moving the caret, so the
        // last End stops at 43.
        std::size_t caret;
    } steps[] = {{EditingKey::Home, 0}, {EditingKey::Right, 1}, {EditingKey::End, 44}, {EditingKey::Left, 43},
                 {EditingKey::Home, 0}, {EditingKey::DeleteForward, 0}, {EditingKey::End, 43}};
    for (const auto& step : steps) {
        SCOPED_TRACE(static_cast<int>(step.key));
        EXPECT_TRUE(field->editingKey(step.key));
        EXPECT_EQ(field->selectedRange(), (TextRange{step.caret, 0}));
        EXPECT_TRUE(caretInside());
    }
    EXPECT_EQ(field->text(), " very long document title that does not fit");
    // The end of the name is drawn, not an ellipsis: the text's last glyph lies left of the caret.
    auto image = host.snapshot(window);
    const cg::Rect caret = field->caretRect();
    // Three points left of the caret, where the final t should have been drawn.
    const cg::Point tail = field->convertPointToView({caret.minX() - 3, caret.midY()}, nullptr);
    bool ink = false;
    // A stroke need not cross the exact middle of the line, so 13 pixels from 6 above to 6 below
    // are tried. All three channels must be dark, which rules out the blue caret.
    for (int dy = -6; dy <= 6 && !ink; ++dy) {
        auto px = image->pixel(static_cast<std::size_t>(tail.x), static_cast<std::size_t>(tail.y + dy));
        ink = px[0] < 128 && px[1] < 128 && px[2] < 128;
    }
    EXPECT_TRUE(ink) << "the last letter shows beside the caret";
    // A selection collapses to its edge; Escape puts the text back and ends editing.
    EXPECT_TRUE(field->editingKey(EditingKey::SelectAll));
    EXPECT_EQ(field->selectedRange(), (TextRange{0, 43}));
    // From the selection 0 to 43, Left goes to the start of the range, not one character back from
    // its end.
    EXPECT_TRUE(field->editingKey(EditingKey::Left));
    EXPECT_EQ(field->selectedRange(), (TextRange{0, 0}));
    EXPECT_TRUE(field->editingKey(EditingKey::Escape));
    // The A removed by DeleteForward is back, so Escape restores the text as it was when editing
    // began.
    EXPECT_EQ(field->text(), "A very long document title that does not fit");
    EXPECT_FALSE(field->isEditing());
    // With editing over, the field reports keys as not handled.
    EXPECT_FALSE(field->editingKey(EditingKey::Left));
}

TEST(KeyInputTest, PastedTextTakesOneLine) {
    using namespace ui;
    host::HeadlessHost host;
    auto window = host.makeWindow({0, 0, 400, 300});
    auto field = std::make_shared<TextField>(cg::Rect{10, 10, 300, 40});
    window->addSubview(field);
    EXPECT_FALSE(sendPastedTextToFirstResponder("x")) << "nothing takes keys";
    ASSERT_TRUE(field->becomeFirstResponder());
    // The pair \r\n becomes a single space, not two, and a lone \n and a tab become one space
    // each.
    EXPECT_TRUE(sendPastedTextToFirstResponder("one\r\ntwo\nthree\tfour"));
    EXPECT_EQ(field->text(), "one two three four");
    EXPECT_TRUE(sendEditingKeyToFirstResponder(EditingKey::Home));
    EXPECT_EQ(field->selectedRange(), (TextRange{0, 0}));
}

}  // namespace
