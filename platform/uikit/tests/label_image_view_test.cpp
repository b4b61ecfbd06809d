/*
 * Checks label measuring and drawing, image placement by content mode, frame animation and
 * nine-slice drawing. Layout results are compared as numbers, while drawing is checked by reading
 * pixels from a window snapshot or a bitmap context. Time moves through the headless host's steps,
 * so the animation checks depend on the exact amounts stepped.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/headless_host.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"

namespace {

using namespace ui;

class LabelImageViewTest : public ::testing::Test {
protected:
    host::HeadlessHost host;
};

// Opaque white, with all bytes at 255. Callers care about the size or the identity of the image,
// not its colour.
ImagePtr solidUiImage(std::size_t w, std::size_t h) {
    std::vector<std::uint8_t> px(w * h * 4, 255);
    return std::make_shared<Image>(cg::Image::fromPixels(px.data(), w, h, w * 4, cg::PixelFormat::RGBAPremultiplied));
}

TEST_F(LabelImageViewTest, LabelSizesToItsLines) {
    auto label = std::make_shared<Label>(cg::Rect{0, 0, 100, 100});
    label->setText("one two three four five six seven eight nine ten");
    const cg::Float line = cg::fontMetrics(label->font()).lineHeight;
    // The offered height of 0 is no limit: the same size later yields more than two lines. With
    // the default single line, the text may be wider than the 100 offered.
    cg::Size one = label->sizeThatFits({100, 0});
    // The limit is rounded up so that a height rounded to whole points still passes.
    EXPECT_LE(one.height, std::ceil(line));
    EXPECT_GT(one.width, 100);  // one line does not wrap
    label->setNumberOfLines(0);
    cg::Size many = label->sizeThatFits({100, 0});
    EXPECT_LE(many.width, 100);
    EXPECT_GT(many.height, 2 * line);
    label->setNumberOfLines(2);
    EXPECT_LE(label->sizeThatFits({100, 0}).height, std::ceil(2 * line));
    EXPECT_FALSE(label->isUserInteractionEnabled());
}

// A label lower than its line of text (a layout that gives 12 points to 13-point text) still shows the
// whole line, centred on it and reaching above and below it, and, moved or recoloured, leaves no trace of
// where it was; a label that clips to its bounds keeps the text inside them.
TEST_F(LabelImageViewTest, ALabelLowerThanItsLineShowsTheWholeLine) {
    auto window = host.makeWindow({0, 0, 200, 120});
    window->setBackgroundColor(cg::Color::gray(1));
    auto label = std::make_shared<Label>(cg::Rect{10, 40, 150, 8});
    label->setFont(cg::Font::systemFont(17));
    label->setText("gyp Tlk");
    window->addSubview(label);
    window->makeKeyAndVisible();
    // Counts the rows from `from` up to `to` that hold at least one dark pixel in a strip 70 wide
    // starting at `left`. Dark means the three channels add up to less than 384, an average below
    // 128; the white background adds up to 765. Points are used directly as pixel positions, which
    // needs a snapshot at one pixel per point.
    const auto inkRows = [&](double from, double to, double left) {
        auto image = host.snapshot(window);
        int rows = 0;
        for (double y = from; y < to; ++y) {
            bool ink = false;
            for (double x = left; x < left + 70; ++x) {
                const auto p = image->pixel(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
                ink = ink || int(p[0]) + p[1] + p[2] < 3 * 128;
            }
            rows += ink;
        }
        return rows;
    };
    host.step(0.1);
    // The label covers rows 40 to 48, so ink in rows 30 to 40 or 48 to 58 lies outside its frame.
    EXPECT_GT(inkRows(30, 40, 10), 2) << "the tall letters above the label";
    EXPECT_GT(inkRows(48, 58, 10), 2) << "the descenders below it";
    label->setFrame({60, 70, 150, 8});
    host.step(0.1);
    // The old ink reached beyond the old frame, so redrawing just that frame would leave traces
    // here. The new label starts at row 70, clear of the rows counted.
    EXPECT_EQ(inkRows(30, 58, 10), 0) << "nothing left where it was";
    EXPECT_GT(inkRows(78, 88, 60), 2) << "the descenders where it is now";
    label->setClipsToBounds(true);
    host.step(0.1);
    EXPECT_EQ(inkRows(78, 88, 60), 0) << "clipped to its bounds";
}

TEST_F(LabelImageViewTest, ImageViewPlacesTheImageByContentMode) {
    auto view = std::make_shared<ImageView>(cg::Rect{0, 0, 100, 50});
    view->setImage(solidUiImage(20, 10));
    struct Case { ViewContentMode mode; cg::Rect rect; };
    // The image is 20 × 10 in bounds of 100 × 50. Centred, it starts at (100 - 20) / 2 = 40 and
    // (50 - 10) / 2 = 20; at the bottom right, at 80 and 40. Fit equals fill here because both
    // shapes are 2:1.
    const Case cases[] = {
        {ViewContentMode::ScaleToFill, {0, 0, 100, 50}},  {ViewContentMode::ScaleAspectFit, {0, 0, 100, 50}},
        {ViewContentMode::Center, {40, 20, 20, 10}},      {ViewContentMode::TopLeft, {0, 0, 20, 10}},
        {ViewContentMode::BottomRight, {80, 40, 20, 10}},
    };
    for (const auto& c : cases) {
        view->setContentMode(c.mode);
        EXPECT_EQ(view->imageRectForBounds(view->bounds()), c.rect);
    }
    // A square image tells fit from fill. Fit takes the smaller factor, 5, giving 50 × 50 at x =
    // (100 - 50) / 2 = 25; aspect fill takes the larger, 10, giving 100 × 100 at y = (50 - 100) /
    // 2 = -25, beyond the bounds.
    view->setImage(solidUiImage(10, 10));
    view->setContentMode(ViewContentMode::ScaleAspectFit);
    EXPECT_EQ(view->imageRectForBounds(view->bounds()), (cg::Rect{25, 0, 50, 50}));
    view->setContentMode(ViewContentMode::ScaleAspectFill);
    EXPECT_EQ(view->imageRectForBounds(view->bounds()), (cg::Rect{0, -25, 100, 100}));
}

TEST_F(LabelImageViewTest, FrameAnimationRunsItsRepeatsAndStops) {
    auto view = std::make_shared<ImageView>(cg::Rect{0, 0, 10, 10});
    auto a = solidUiImage(1, 1), b = solidUiImage(2, 2);
    view->setAnimationImages({a, b});
    view->setAnimationDuration(0.2);
    view->setAnimationRepeatCount(2);
    view->startAnimating();
    EXPECT_EQ(view->displayedImage(), a);
    // Two images share 0.2 seconds, so each shows for 0.1 and 0.11 falls on the second. Two rounds
    // end at 0.4, well before the 0.61 reached by the next step.
    host.step(0.11);
    EXPECT_EQ(view->displayedImage(), b);
    host.step(0.5);
    EXPECT_FALSE(view->isAnimating());
    // No still image was set, so nothing is displayed once the animation ends.
    EXPECT_EQ(view->displayedImage(), nullptr);
}

TEST_F(LabelImageViewTest, NineSliceImagesDrawCornersUnstretched) {
    // A 4 × 4 image: red corners 1 point wide, white elsewhere, drawn 40 × 20.
    std::vector<std::uint8_t> px(4 * 4 * 4, 255);
    for (auto [x, y] : {std::pair{0, 0}, {3, 0}, {0, 3}, {3, 3}}) {
        std::uint8_t* p = &px[(y * 4 + x) * 4];
        // Clearing green and blue turns a white corner pixel red.
        p[1] = p[2] = 0;
    }
    auto image = std::make_shared<Image>(cg::Image::fromPixels(px.data(), 4, 4, 16, cg::PixelFormat::RGBAPremultiplied))
                     ->resizableImageWithCapInsets({1, 1, 1, 1});
    EXPECT_TRUE(image->isResizable());
    auto ctx = cg::BitmapContext::create(40, 20, cg::PixelFormat::RGBAPremultiplied);
    ASSERT_TRUE(ctx);
    // Together these map y to 20 - y, so the image is drawn with y running down from the top edge.
    ctx->translateCTM(0, 20);
    ctx->scaleCTM(1, -1);
    image->drawInRect(*ctx, {0, 0, 40, 20});
    auto at = [&](int x, int row) { return ctx->pixel(x, row); };
    EXPECT_GT(at(0, 0)[0], 200);
    EXPECT_LT(at(0, 0)[1], 60);   // corner red
    // Stretched evenly, a corner pixel would cover 10 × 5 and (2, 2) would be red. With caps of 1
    // the middle 2 × 2 pixels take up the remaining 38 × 18.
    EXPECT_GT(at(2, 2)[1], 200);  // inside is white: the corner did not stretch
    EXPECT_LT(at(39, 19)[1], 60);
    EXPECT_GT(at(20, 0)[1], 200);  // top edge stretched white
}

}  // namespace
