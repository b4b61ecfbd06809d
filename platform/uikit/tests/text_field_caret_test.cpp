#include <gtest/gtest.h>

#include "platform/host/headless_host.h"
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
    EXPECT_TRUE(field->selectionRect().isEmpty());

    // Offsets count UTF-16 units: the caret after "é" sits between the ends of "H" and "Hé".
    field->setText("Hé!");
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
    const cg::Point p = field->convertPointToView({caret.midX(), caret.midY()}, nullptr);
    auto px = image->pixel(static_cast<std::size_t>(p.x), static_cast<std::size_t>(p.y));
    EXPECT_GT(px[2], 200);
    EXPECT_LT(px[0], 120);

    field->resignFirstResponder();
    EXPECT_TRUE(field->caretRect().isEmpty());
}

}  // namespace
