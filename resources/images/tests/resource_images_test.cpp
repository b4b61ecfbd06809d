/*
 * Checks the generated image files against the image table and against what the screens need from
 * them. Most tests walk the table or a fixed list of names, load the pictures through the main
 * bundle or by name, and inspect sizes, caps or single pixels. Comparisons between pictures go
 * through visiblyDifferent, which tolerates small deviations, while the stretch tests demand
 * identical columns and rows. The bundle and the main screen's scale are shared by the whole
 * process, so a test that changes the scale puts it back at its end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "platform/foundation/bundle.h"
#include "platform/uikit/image.h"
#include "platform/uikit/screen.h"
#include "resources/images/control_state.h"
#include "resources/images/image_renderer.h"
#include "resources/images/image_table.h"
#include "dorvo_build_paths.h"

namespace {

namespace fs = std::filesystem;
using resources::ImageEntry;

// The images as the build wrote them, loaded through the main bundle as the screens load them.
ui::ImagePtr loadAtScale(const ImageEntry& entry, int scale) {
    // The double-size file carries the suffix "@2x" in its name. Asking for the file directly
    // avoids the choice by screen scale that imageNamed makes. A file the bundle cannot find gives
    // null, which callers assert on where a missing file is a likely failure.
    const std::string path =
        ns::Bundle::main()->pathForResource(scale == 2 ? entry.name + "@2x" : entry.name, "png");
    return path.empty() ? nullptr : ui::Image::imageWithContentsOfFile(path);
}

// Whether two images of one size look different: enough pixels differ clearly in some channel.
bool visiblyDifferent(const cg::Image& a, const cg::Image& b) {
    // Pictures of unequal size count as different without a look at their pixels, so a caller that
    // wants to compare content has to compare sizes first.
    if (a.width() != b.width() || a.height() != b.height()) return true;
    std::size_t differing = 0;
    for (std::size_t y = 0; y < a.height(); ++y) {
        for (std::size_t x = 0; x < a.width(); ++x) {
            const auto p = a.pixel(x, y), q = b.pixel(x, y);
            for (int c = 0; c < 4; ++c) {
                // The conversion to int allows a negative difference. A channel must be off by
                // more than 32 levels, which lets slight edge smoothing pass.
                if (std::abs(int(p[c]) - int(q[c])) > 32) {
                    ++differing;
                    // One channel is enough; leaving the loop keeps a pixel from being counted up
                    // to four times.
                    break;
                }
            }
        }
    }
    // Multiplying instead of dividing keeps the test in whole numbers. A 50 by 50 picture has 2500
    // pixels, so 50 differing ones are enough: 50 * 50 = 2500.
    return differing * 50 >= a.width() * a.height();  // at least 2 % of the picture
}

// Demands exact equality in all channels, unlike visiblyDifferent, because even a faint difference
// would show as a band once the middle is stretched.
bool sameColumn(const cg::Image& image, std::size_t x1, std::size_t x2) {
    for (std::size_t y = 0; y < image.height(); ++y) {
        if (image.pixel(x1, y) != image.pixel(x2, y)) return false;
    }
    return true;
}

bool sameRow(const cg::Image& image, std::size_t y1, std::size_t y2) {
    for (std::size_t x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y1) != image.pixel(x, y2)) return false;
    }
    return true;
}

TEST(ResourceImagesTest, MainBundleIsTheBuildTreesResourceFolder) {
    // With this variable set, the result could depend on the environment of the run, so the test
    // stops instead of judging the wrong folder.
    ASSERT_EQ(std::getenv("DORVO_RESOURCES"), nullptr);
    // Clears whatever bundle was set before, so that main() has to find the folder on its own.
    ns::Bundle::setMain(nullptr);
    EXPECT_EQ(fs::path(ns::Bundle::main()->resourcePath()), fs::path(DORVO_BUILD_RESOURCES_DIR));
}

TEST(ResourceImagesTest, EveryImageOfTheTableLoadsAtBothScales) {
    const double formerScale = ui::Screen::mainScreen()->scale();
    // Guards against a table that is empty or cut short, for which the loop below would pass with
    // little or nothing checked.
    ASSERT_GT(resources::imageTable().size(), 80u);
    std::set<std::string> names;
    for (const ImageEntry& entry : resources::imageTable()) {
        SCOPED_TRACE(entry.name);
        // insert reports false in its second member when the name is already there. Two entries of
        // one name would compete for the same file.
        EXPECT_TRUE(names.insert(entry.name).second) << "listed twice";
        // Whole point sizes give whole pixel counts at both scales, which the exact doubling
        // checked further down relies on.
        EXPECT_EQ(entry.size.width, std::floor(entry.size.width));
        EXPECT_EQ(entry.size.height, std::floor(entry.size.height));

        auto one = loadAtScale(entry, 1);
        auto two = loadAtScale(entry, 2);
        // Stops before the null pointers would be used in the lines below.
        ASSERT_TRUE(one && two);
        EXPECT_EQ(one->scale(), 1);
        EXPECT_EQ(two->scale(), 2);
        // Size is in points and so equal at both scales; only the pixel counts of the underlying
        // images double.
        EXPECT_EQ(one->size(), entry.size);
        EXPECT_EQ(two->size(), entry.size);
        EXPECT_EQ(two->cgImage()->width(), 2 * one->cgImage()->width());
        EXPECT_EQ(two->cgImage()->height(), 2 * one->cgImage()->height());

        // By name, as the screens ask for them, with or without the extension: the picture for the main
        // screen's scale.
        const std::string name = names.size() % 2 ? entry.name : entry.name + ".png";
        for (double scale : {1.0, 2.0}) {
            // imageNamed picks its file by this scale, so both variants are requested in turn
            // under the same name.
            ui::Screen::mainScreen()->setScale(scale);
            auto named = ui::Image::imageNamed(name);
            ASSERT_TRUE(named) << name;
            EXPECT_EQ(named->scale(), scale);
            EXPECT_EQ(named->size(), entry.size);
        }
    }
    // The screen object is shared, and later tests that load by name would otherwise see the last
    // scale of the loop.
    ui::Screen::mainScreen()->setScale(formerScale);
}

TEST(ResourceImagesTest, SizesTheScreensDependOnAreKept) {
    // These sizes are written out a second time on purpose: a change in the table alone fails
    // here, which points to the layouts that count on the old size.
    const struct {
        const char* name;
        double width, height;
    } fixed[] = {
        {"ic_node_arrow_up", 18, 18},          {"ic_node_arrow_down", 18, 18},
        {"ic_node_arrow_left", 18, 18},        {"ic_node_arrow_right", 18, 18},
        {"kpx_btn_long_280_normal", 280, 40},  {"kpx_get_started", 240, 200},
        {"kpx_btn_long_280_focused", 280, 40}, {"kpx_btn_long_280_highlighted", 280, 40},
        {"kpx_btn_long_280_selected", 280, 40}, {"kpx_btn_long_280_disabled", 280, 40},
        {"kpx_btn_medium_136_normal", 136, 40}, {"kpx_btn_medium_136_highlighted", 136, 40},
        {"kpx_btn_medium_136_selected", 136, 40}, {"kpx_btn_medium_136_disabled", 136, 40},
        {"kpx_btn_medium_136_focused", 136, 40}, {"Default-Portrait", 768, 1024},
        {"Default-Landscape", 1024, 768},      {"Default-568h", 320, 568},
        {"Default", 320, 480},                 {"kpx_btn_checkbox_checked", 40, 40},
        {"kpx_btn_checkbox_unchecked", 40, 40}, {"kpx_btn_checkbox_unchecked_disabled", 40, 40},
        {"opacity_background", 78, 52},
        {"ic_size", 50, 50},                   {"ic_opacity", 50, 50},
        {"ic_eraser", 50, 50},                 {"ic_paintbucket", 50, 50},
        {"ptm_color_disabled", 80, 80},        {"ptm_size_disabled", 80, 80},
        {"ptm_opacity_disabled", 80, 80},      {"btn_eyedropper_normal", 75, 40},
        {"btn_eyedropper_highlighted", 75, 40}, {"icon_eraser", 40, 40},
        {"opacity_bg", 60, 60},
    };
    for (const auto& f : fixed) {
        SCOPED_TRACE(f.name);
        // The lookup gets the extension and imageNamed below does not, so both spellings are
        // covered.
        const ImageEntry* entry = resources::findImageEntry(std::string(f.name) + ".png");
        ASSERT_NE(entry, nullptr);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(entry->size, (cg::Size{f.width, f.height}));
        auto image = ui::Image::imageNamed(f.name);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), (cg::Size{f.width, f.height}));
    }
}

TEST(ResourceImagesTest, ProgressImagesHaveTheirCapsAndTenFrames) {
    // The partial fill has a right cap of 0, since its square edge belongs to the part that
    // stretches; the other two keep 3 points on all sides.
    const struct {
        const char* name;
        double top, left, bottom, right;
    } bars[] = {
        {"kpx_progress_bar_bg_100", 3, 3, 3, 3},
        {"kpx_progress_bar_fill_100", 3, 3, 3, 3},
        {"kpx_progress_bar_fill", 3, 3, 3, 0},
    };
    for (const auto& bar : bars) {
        SCOPED_TRACE(bar.name);
        const ImageEntry* entry = resources::findImageEntry(bar.name);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->stretchable);
        EXPECT_EQ(entry->caps.top, bar.top);
        EXPECT_EQ(entry->caps.left, bar.left);
        EXPECT_EQ(entry->caps.bottom, bar.bottom);
        EXPECT_EQ(entry->caps.right, bar.right);
    }
    // The partial bar is cut square on the right, where it meets the rest of the track: its last column is as
    // opaque as its middle; at 2x its corner is clear.
    auto partial = loadAtScale(*resources::findImageEntry("kpx_progress_bar_fill"), 2)->cgImage();
    const std::size_t mid = partial->height() / 2;
    // The top row is the telling one: a rounded right corner would make its last pixel differ from
    // the one in the middle.
    EXPECT_EQ(partial->pixel(partial->width() - 1, 0), partial->pixel(partial->width() / 2, 0));
    EXPECT_EQ(partial->pixel(0, 0)[3], 0) << "rounded on the left";
    EXPECT_EQ(partial->pixel(partial->width() - 1, mid)[3], 255);

    std::vector<cg::ImagePtr> frames;
    for (int i = 1; i <= 10; ++i) {
        auto frame = ui::Image::imageNamed("kpx_indeterminate_progress" + std::to_string(i) + ".png");
        ASSERT_TRUE(frame) << i;
        frames.push_back(frame->cgImage());
    }
    // The sequence has to end at ten; an eleventh picture would mean that the table and the
    // animation disagree on its length.
    EXPECT_FALSE(ui::Image::imageNamed("kpx_indeterminate_progress11"));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // The index wraps, so frame 10 is also compared with frame 1. Two equal neighbours would
        // look like a pause in the loop.
        EXPECT_TRUE(visiblyDifferent(*frames[i], *frames[(i + 1) % frames.size()])) << "frame " << i + 1;
    }
}

TEST(ResourceImagesTest, StretchableImagesStretchOnlyTheirMiddle) {
    int checked = 0;
    for (const ImageEntry& entry : resources::imageTable()) {
        if (!entry.stretchable) continue;
        SCOPED_TRACE(entry.name);
        const auto& caps = entry.caps;
        // Strictly greater, so that some middle remains between the caps to be stretched.
        EXPECT_GT(entry.size.width, caps.left + caps.right);
        EXPECT_GT(entry.size.height, caps.top + caps.bottom);
        for (int scale : {1, 2}) {
            auto image = loadAtScale(entry, scale)->cgImage();
            ASSERT_TRUE(image);
            // Every column between the left and right caps is the same, so stretching them changes nothing
            // but the length; likewise the rows between the top and bottom caps.
            if (caps.left > 0 || caps.right > 0) {
                // Caps are in points and scaled to pixels. A 20-point image with caps of 3 is 40
                // pixels wide at 2x: the first middle column is 6, the end is 34, and columns 7 to
                // 33 are compared with column 6. An axis without caps is skipped, as it has no
                // fixed ends to tell from a middle.
                const auto first = std::size_t(caps.left * scale), end = image->width() - std::size_t(caps.right * scale);
                for (std::size_t x = first + 1; x < end; ++x) EXPECT_TRUE(sameColumn(*image, first, x)) << x;
            }
            if (caps.top > 0 || caps.bottom > 0) {
                // The same computation for rows; the bottom cap is taken off the height, and the
                // row at the end index already belongs to it.
                const auto first = std::size_t(caps.top * scale), end = image->height() - std::size_t(caps.bottom * scale);
                for (std::size_t y = first + 1; y < end; ++y) EXPECT_TRUE(sameRow(*image, first, y)) << y;
            }
        }
        ++checked;
    }
    // Without this count the test would pass even if no entry were marked stretchable.
    EXPECT_GE(checked, 6);
}

TEST(ResourceImagesTest, TheStatesOfOneStemDifferFromOneAnother) {
    // The match covers the whole name and splits off the last suffix: "kpx_btn_medium_136_normal"
    // yields the stem "kpx_btn_medium_136".
    static const std::regex stateName("(.*)_(normal|highlighted|selected|disabled|focused)");
    std::map<std::string, std::vector<const ImageEntry*>> stems;
    for (const ImageEntry& entry : resources::imageTable()) {
        // The groups hold pointers to table entries, so the table has to stay in place while they
        // are in use.
        std::smatch m;
        if (std::regex_match(entry.name, m, stateName)) stems[m[1]].push_back(&entry);
    }
    // A disabled look of an image without a state suffix of its own ("kpx_thumb_folder_disabled").
    for (auto& [stem, members] : stems) {
        // The stem "kpx_btn_checkbox_unchecked" comes from its disabled variant and is a listed
        // image too, so the two land in one group.
        if (const ImageEntry* plain = resources::findImageEntry(stem)) members.push_back(plain);
    }
    std::size_t families = 0;
    for (const auto& [stem, members] : stems) {
        if (members.size() < 2) continue;  // a lone state ("thumbslider_round_normal") is paired below
        ++families;
        SCOPED_TRACE(stem);
        for (std::size_t i = 0; i < members.size(); ++i) {
            // Starting after i takes each pair once and never compares an image with itself; a
            // group of five states gives ten comparisons.
            for (std::size_t j = i + 1; j < members.size(); ++j) {
                auto a = loadAtScale(*members[i], 1), b = loadAtScale(*members[j], 1);
                ASSERT_TRUE(a && b);
                EXPECT_TRUE(visiblyDifferent(*a->cgImage(), *b->cgImage()))
                    << members[i]->name << " and " << members[j]->name;
            }
        }
    }
    // A naming change that stopped the pattern from matching would empty the groups, and this
    // lower bound turns that into a failure.
    EXPECT_GE(families, 14u);
    // Pairs named in other ways that screens show for two states of one control.
    const std::pair<const char*, const char*> pairs[] = {
        {"thumbslider_round_normal", "thumbslider_round_down"},
        {"kpx_btn_checkbox_unchecked", "kpx_btn_checkbox_checked"},
        {"kpx_btn_checkbox_unchecked", "kpx_btn_checkbox_unchecked_disabled"},
        {"kpx_btn_checkbox_checked", "kpx_btn_checkbox_unchecked_disabled"},
        {"ic_stylus_connected_hud", "ic_stylus_disconnected_hud"},
        {"kpx_thumb_border_default", "kpx_thumb_border_selection"},
    };
    for (const auto& [first, second] : pairs) {
        auto a = ui::Image::imageNamed(first), b = ui::Image::imageNamed(second);
        ASSERT_TRUE(a && b) << first << " " << second;
        // For unequal sizes visiblyDifferent would answer true at once, so the check would say
        // nothing about the content.
        if (a->size() == b->size()) {
            EXPECT_TRUE(visiblyDifferent(*a->cgImage(), *b->cgImage())) << first << " and " << second;
        }
    }
}

TEST(ResourceImagesTest, PicturesCoverWhatTheirScreensExpect) {
    // Opaque and Clear demand an alpha of exactly 255 or 0. Drawn accepts anything above 128,
    // which leaves room for smoothed edges and translucent strokes.
    enum Expect { Opaque, Clear, Drawn };
    const struct {
        const char* name;
        double x, y;  // a place in the picture as a fraction of its size, from the top left
        Expect expect;
    } probes[] = {
        // Launch images fill the screen.
        {"Default", 0, 0, Opaque}, {"Default", 0.99, 0.99, Opaque}, {"Default-Landscape", 0.5, 0.5, Opaque},
        {"Default-Portrait", 0.01, 0.99, Opaque}, {"Default-568h", 0.99, 0.01, Opaque},
        // Tile frames leave the thumbnail under them visible.
        {"kpx_thumb_border_default", 0.5, 0.5, Clear}, {"kpx_thumb_border_default", 0.002, 0.5, Drawn},
        {"kpx_thumb_border_selection", 0.5, 0.5, Clear}, {"kpx_thumb_border_selection", 0.01, 0.5, Drawn},
        // The splat is a mask: solid in the middle, nothing in the corners.
        {"paint_splat", 0.5, 0.5, Opaque}, {"paint_splat", 0.01, 0.01, Clear},
        // The popover arrow points down: wide at the top, nothing in the bottom corners.
        {"kpx_popover_bg_arrow", 0.5, 0.1, Opaque}, {"kpx_popover_bg_arrow", 0.02, 0.95, Clear},
        {"kpx_popover_bg_arrow", 0.98, 0.95, Clear},
        // The arrows point the way they are named.
        {"ic_node_arrow_up", 0.5, 0.3, Drawn}, {"ic_node_arrow_up", 0.15, 0.15, Clear},
        {"ic_node_arrow_down", 0.5, 0.7, Drawn}, {"ic_node_arrow_down", 0.15, 0.85, Clear},
        {"ic_node_arrow_left", 0.3, 0.5, Drawn}, {"ic_node_arrow_left", 0.15, 0.15, Clear},
        {"ic_node_arrow_right", 0.7, 0.5, Drawn}, {"ic_node_arrow_right", 0.85, 0.15, Clear},
        {"opacity_background", 0.5, 0.5, Opaque}, {"ext_monitor_image", 0.02, 0.02, Opaque},
        {"upsell_iPad_portrait", 0.02, 0.02, Opaque}, {"checkmark_HUD", 0.02, 0.02, Clear},
    };
    for (const auto& probe : probes) {
        SCOPED_TRACE(std::string(probe.name) + " at " + std::to_string(probe.x) + ", " + std::to_string(probe.y));
        auto image = ui::Image::imageNamed(probe.name);
        ASSERT_TRUE(image);
        const auto& pixels = *image->cgImage();
        // Fractions are scaled to the last index and cut down to a whole pixel, so values up to 1
        // stay inside the image. In a width of 320, 0.99 gives 315; 0.002 gives column 0 for
        // widths up to 500, which hits a thin frame.
        const auto px = pixels.pixel(std::size_t(probe.x * (pixels.width() - 1)), std::size_t(probe.y * (pixels.height() - 1)));
        switch (probe.expect) {
            case Opaque: EXPECT_EQ(px[3], 255); break;
            case Clear: EXPECT_EQ(px[3], 0); break;
            case Drawn: EXPECT_GT(px[3], 128); break;
        }
    }
    // The splat is painted in one colour by its users, so it carries only white.
    auto splat = ui::Image::imageNamed("paint_splat")->cgImage();
    for (std::size_t y = 0; y < splat->height(); ++y) {
        for (std::size_t x = 0; x < splat->width(); ++x) {
            const auto p = splat->pixel(x, y);
            // The channels are premultiplied, so white at any coverage has red, green and blue
            // equal to alpha; a half-covered edge pixel reads about 128 in all four. A tint or a
            // grey would break the equality.
            ASSERT_TRUE(p[0] == p[3] && p[1] == p[3] && p[2] == p[3]) << x << ", " << y;
        }
    }
}

TEST(ResourceImagesTest, RenderingMatchesTheGeneratedFiles) {
    // The build's files come from the table as it is now; a stale resource folder would show here.
    for (const char* name : {"kpx_btn_medium_136_focused", "ic_node_arrow_left", "kpx_progress_bar_fill"}) {
        const ImageEntry* entry = resources::findImageEntry(name);
        ASSERT_NE(entry, nullptr);
        for (int scale : {1, 2}) {
            auto drawn = resources::renderImage(*entry, scale);
            auto loaded = loadAtScale(*entry, scale);
            ASSERT_TRUE(drawn && loaded);
            // The tolerant comparison lets small rendering differences through, but a changed size
            // or 2 % of clearly different pixels fails.
            EXPECT_FALSE(visiblyDifferent(*drawn, *loaded->cgImage())) << name << " at " << scale << "x";
        }
    }
}

TEST(ResourceImagesTest, InfoPlistHoldsTheVersion) {
    ns::Bundle::setMain(nullptr);
    const auto bundle = ns::Bundle::main();
    // The pattern covers the whole value: numbers joined by single dots, such as 1.4.2, pass,
    // while a trailing dot or a letter fails.
    EXPECT_TRUE(std::regex_match(bundle->objectForInfoDictionaryKey("CFBundleShortVersionString").stringValue(""),
                                 std::regex("[0-9]+(\\.[0-9]+)*")));
    // The build number has no dots: 37 passes and 3.7 does not. Both patterns need at least one
    // digit.
    EXPECT_TRUE(std::regex_match(bundle->objectForInfoDictionaryKey("CFBundleVersion").stringValue(""),
                                 std::regex("[0-9]+")));
}

}  // namespace
