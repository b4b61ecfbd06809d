/*
 * Tests the conversions between RGB and HSB and the two slider tabs built on them. The conversions
 * are compared with separate double precision versions, which also supply the expected strip
 * colours. The tab tests follow a colour both ways: setting one moves markers and marks strips for
 * repainting, while dragging a marker reports a colour to the recording coordinator, which echoes
 * it back to the tab. The fixture sets the global strings and idiom before any tab is created, and
 * clears or resets them afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_space.h"
#include "framework/Classes/uikit/colorPicker/kpx_hsb_color_picker_tab_view.h"
#include "framework/Classes/uikit/colorPicker/kpx_rgb_color_picker_tab_view.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/view_controller.h"
#include "testing/framework/recording_color_picker_coordinator.h"

namespace {

using kpx::testing::RecordingColorPickerCoordinator;

struct Rgb {
    double r, g, b;
};

// Textbook conversions in double precision, written apart from the framework's.
Rgb oracleHsvToRgb(double h, double s, double v) {
    // Only the fraction of the hue counts, so hue 1 becomes 0 and gives red.
    h = h - std::floor(h);
    const double c = v * s;
    const double hp = h * 6;
    // This is the middle channel, which rises and falls between sector edges. For hue 0.6,
    // saturation 0.3 and brightness 0.7, c is 0.21, hp is 3.6 and x is 0.084. Adding m = 0.49
    // gives (0.49, 0.574, 0.7).
    const double x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
    Rgb out{0, 0, 0};
    if (hp < 1) out = {c, x, 0};
    else if (hp < 2) out = {x, c, 0};
    else if (hp < 3) out = {0, c, x};
    else if (hp < 4) out = {0, x, c};
    else if (hp < 5) out = {x, 0, c};
    else out = {c, 0, x};
    const double m = v - c;
    return {out.r + m, out.g + m, out.b + m};
}

void oracleRgbToHsv(double r, double g, double b, double& h, double& s, double& v) {
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    v = mx;
    // Black has no largest channel to divide by, so its saturation is set to 0.
    s = mx > 0 ? d / mx : 0;
    // Greys have no spread between channels. Returning here avoids a division by zero and fixes
    // their hue at 0.
    if (d == 0) {
        h = 0;
        return;
    }
    // The largest channel picks the base angle of 0, 120 or 240 degrees, and the other two shift
    // it by up to 60. Pure blue gives 60 * (0 + 4) = 240 degrees, a hue of 4/6.
    double deg = mx == r ? 60 * std::fmod((g - b) / d, 6.0) : mx == g ? 60 * ((b - r) / d + 2) : 60 * ((r - g) / d + 4);
    // Red with more blue than green gives a negative angle. For (1, 0, 1/255) it is about -0.24
    // degrees, which becomes 359.76.
    if (deg < 0) deg += 360;
    h = deg / 360;
}

// Values that break colour code: the ends of the channels, greys, hues at and around the wrap.
std::vector<float> awkwardLevels() {
    return {0.0f, 1.0f, 1 / 255.0f, 254 / 255.0f, 0.5f, 1 / 6.0f, 5 / 6.0f, 0.999999f};
}

TEST(ColourConversion, HsbToRgbMatchesTheTextbookOnRandomAndAwkwardValues) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<std::array<float, 3>> cases;
    // All combinations of the eight levels give 512 cases, and the random ones bring the total to
    // 2512.
    for (float h : awkwardLevels())
        for (float s : awkwardLevels())
            for (float v : awkwardLevels()) cases.push_back({h, s, v});
    for (int i = 0; i < 2000; ++i) cases.push_back({unit(rng), unit(rng), unit(rng)});
    for (const auto& [h, s, v] : cases) {
        auto rgb = KPXColorSpace::defaultRGB()->convert(*KPXColorValue::colorWithHueSaturationBrightness(h, s, v));
        const Rgb want = oracleHsvToRgb(h, s, v);
        EXPECT_NEAR(rgb->component(0), want.r, 2e-6) << h << " " << s << " " << v;
        EXPECT_NEAR(rgb->component(1), want.g, 2e-6) << h << " " << s << " " << v;
        EXPECT_NEAR(rgb->component(2), want.b, 2e-6) << h << " " << s << " " << v;
    }
    // A full turn is red again: hue 1 and hue 0 give the same colour.
    auto full = KPXColorSpace::defaultRGB()->convert(*KPXColorValue::colorWithHueSaturationBrightness(1, 1, 1));
    EXPECT_EQ(full->component(0), 1);
    EXPECT_EQ(full->component(1), 0);
    EXPECT_EQ(full->component(2), 0);
}

TEST(ColourConversion, RgbToHsbMatchesTheTextbookAndGreysHaveNoHue) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> level(0, 255);
    std::vector<std::array<float, 3>> cases;
    // Steps of 17 give 16 greys and include both black and white.
    for (int g = 0; g <= 255; g += 17) cases.push_back({g / 255.0f, g / 255.0f, g / 255.0f});
    for (int i = 0; i < 2000; ++i) cases.push_back({level(rng) / 255.0f, level(rng) / 255.0f, level(rng) / 255.0f});
    cases.push_back({1, 0, 1.0f / 255});  // just short of a full turn
    cases.push_back({1, 0, 0});
    cases.push_back({0, 0, 0});
    for (const auto& [r, g, b] : cases) {
        auto hsb = KPXColorSpace::defaultHSB()->convert(*KPXColorValue::colorWithRedGreenBlue(r, g, b));
        double h, s, v;
        oracleRgbToHsv(r, g, b, h, s, v);
        EXPECT_NEAR(hsb->component(1), s, 2e-6);
        EXPECT_NEAR(hsb->component(2), v, 2e-6);
        // Hue is a circle: compare the shorter way round.
        const double dh = std::fabs(hsb->component(0) - h);
        // Hues 0.999999 and 0 are 0.999999 apart as numbers but only 0.000001 apart on the circle.
        // The limit is looser than for the other components because dividing by a small channel
        // spread magnifies rounding errors.
        EXPECT_LT(std::min(dh, 1 - dh), 2e-5) << r << " " << g << " " << b;
        EXPECT_GE(hsb->component(0), 0);
        EXPECT_LT(hsb->component(0), 1);
        if (r == g && g == b) {
            EXPECT_EQ(hsb->component(0), 0);
            EXPECT_EQ(hsb->component(1), 0);
        }
    }
}

// A tab in a window of its own, over a recording coordinator.
class SliderTabs : public ::testing::Test {
protected:
    // Strings and idiom come first because tabs take their labels and layout from them when
    // created. Each test gets a new coordinator, so its list of reported colours starts empty.
    void SetUp() override {
        kpx::RegisterHostStrings(std::make_shared<kpx::testing::TestHostStrings>());
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        window = host.makeWindow();
        root = std::make_shared<ui::ViewController>();
        ui::setRootViewController(window, root);
        coordinator = std::make_shared<RecordingColorPickerCoordinator>();
    }
    // The layout test leaves the idiom on phone, so it is put back to pad here for whatever runs
    // next.
    void TearDown() override {
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        kpx::RegisterHostStrings(nullptr);
    }
    // Connects a tab to the coordinator in both directions before putting it in the window. Only
    // one tab can receive the echo, so a second call takes it over from the first.
    template <class Tab>
    std::shared_ptr<Tab> show(std::shared_ptr<Tab> tab) {
        tab->setColorPickerViewCoordinator(coordinator);
        coordinator->echoTab = tab;
        root->view()->addSubview(tab);
        host.step(0.05);
        return tab;
    }
    // Which strips wait to be painted, left to right, as "yny".
    static std::string pendingStrips(const KPXChannelSlidersTabView& tab) {
        std::string s;
        for (const auto& slider : tab.sliders()) s += slider->spectrum()->layer()->needsDisplay() ? 'y' : 'n';
        return s;
    }
    // Clears the repaint flags by painting what is pending, so that pendingStrips afterwards
    // reports only what the next change caused.
    static void paintAll(const KPXChannelSlidersTabView& tab) {
        for (const auto& slider : tab.sliders()) slider->spectrum()->layer()->displayIfNeeded();
    }
    static std::array<double, 3> markers(const KPXChannelSlidersTabView& tab) {
        return {tab.sliders()[0]->marker()->center().y, tab.sliders()[1]->marker()->center().y,
                tab.sliders()[2]->marker()->center().y};
    }

    host::HeadlessHost host;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<RecordingColorPickerCoordinator> coordinator;
};

TEST_F(SliderTabs, MarkerPositionsAndValuesAtTheEnds) {
    auto tab = KPXRGBColorPickerTabView::createInstanceWithFrameInitialColor({0, 0, 365, 316}, nullptr);
    auto slider = tab->greenSlider();
    const double h = slider->frame().size.height;
    const double o = slider->halfMarkerHeightOffset();
    // The checks below need a marker with some height, and a ramp long enough that the flat ends
    // do not meet.
    ASSERT_GT(o, 0);
    ASSERT_LT(2 * o, h / 4);
    auto centre = [&] { return slider->marker()->center().y; };
    // Inside the ramp the centre sits at h - o - value * (h - 2 * o). At the ends the marker goes
    // two points further, to o - 2 or h - o + 2, and values outside 0 to 1 stop there, with NaN
    // treated as 0. If h were 256 and o 10, dragging to 11 would give 1 - 1/236. A drag to o - 1
    // stays where it is put but already reads 1.
    const struct {
        const char* what;
        std::function<void()> act;
        double centre;
        float value;
    } cases[] = {
        {"value 1", [&] { slider->setMarkerValue(1); }, o - 2, 1.0f},
        {"value 0", [&] { slider->setMarkerValue(0); }, h - o + 2, 0.0f},
        {"value 1.5", [&] { slider->setMarkerValue(1.5f); }, o - 2, 1.0f},
        {"value -0.2", [&] { slider->setMarkerValue(-0.2f); }, h - o + 2, 0.0f},
        {"value NaN", [&] { slider->setMarkerValue(std::nanf("")); }, h - o + 2, 0.0f},
        {"drag above", [&] { slider->moveSlider(-50); }, o - 2, 1.0f},
        {"drag below", [&] { slider->moveSlider(h + 50); }, h - o + 2, 0.0f},
        {"drag to o", [&] { slider->moveSlider(o); }, o - 2, 1.0f},
        {"drag to h - o", [&] { slider->moveSlider(h - o); }, h - o + 2, 0.0f},
        {"drag to o + 1", [&] { slider->moveSlider(o + 1); }, o + 1, static_cast<float>(1 - 1 / (h - 2 * o))},
        {"drag to o - 1", [&] { slider->moveSlider(o - 1); }, o - 1, 1.0f},
        {"value 0.5", [&] { slider->setMarkerValue(0.5f); }, h / 2, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_DOUBLE_EQ(centre(), c.centre);
        EXPECT_FLOAT_EQ(slider->markerValue(), c.value);
        // However far a drag or value goes, the marker moves only vertically.
        EXPECT_EQ(slider->marker()->center().x, slider->bounds().size.width / 2);
    }
    // The ends are exact, not merely close.
    slider->setMarkerValue(1);
    EXPECT_EQ(slider->markerValue(), 1.0f);
    slider->setMarkerValue(0);
    EXPECT_EQ(slider->markerValue(), 0.0f);
}

// Pixels of a strip, bottom row first, painted for the tab's colour now.
std::vector<std::array<std::uint8_t, 4>> stripColumn(const KPXBaseColorPickerSlider& slider) {
    // Marks the strip dirty and paints it at once, so the pixels match the present colour without
    // stepping the host.
    slider.spectrum()->setNeedsDisplay();
    slider.spectrum()->layer()->displayIfNeeded();
    auto img = slider.spectrum()->layer()->backingImage();
    std::vector<std::array<std::uint8_t, 4>> column;
    // An empty column makes the size check in expectStrip fail, instead of reading a missing
    // image.
    if (!img) return column;
    // The index is unsigned, so it is tested before it is decremented; this visits row 0 and then
    // stops. Image rows run from the top, so counting down puts the foot of the strip first.
    for (std::size_t y = img->height(); y-- > 0;) column.push_back(img->pixel(img->width() / 2, y));
    return column;
}

// Each row against the colour the strip should show at that row's centre (in points: rows are 1 point
// at this scale): the end colours over the marker's half height at both ends, a ramp in between.
void expectStrip(const KPXBaseColorPickerSlider& slider, const std::function<Rgb(double v)>& colourAt) {
    const auto column = stripColumn(slider);
    const double h = slider.frame().size.height;
    const double o = slider.halfMarkerHeightOffset();
    // A failed assertion leaves only this helper, so the caller goes on to its next strip.
    ASSERT_EQ(column.size(), static_cast<std::size_t>(h));
    for (std::size_t row = 0; row < column.size(); ++row) {
        // The half samples the centre of the row. With h 256 and o 10, for example, row 10 has its
        // centre at 10.5 points, so v is 0.5 / 236, while rows 0 to 9 stay at v = 0.
        const double t = (row + 0.5) / h;
        const double v = t < o / h ? 0 : t > 1 - o / h ? 1 : (t - o / h) / (1 - 2 * o / h);
        const Rgb want = colourAt(v);
        const auto px = column[row];
        // The flat ends must match exactly, while rows on the ramp may differ by one level of
        // rounding.
        const int tolerance = row < o || row >= h - o ? 0 : 1;
        EXPECT_LE(std::abs(px[0] - int(std::lround(want.r * 255))), tolerance) << "row " << row;
        EXPECT_LE(std::abs(px[1] - int(std::lround(want.g * 255))), tolerance) << "row " << row;
        EXPECT_LE(std::abs(px[2] - int(std::lround(want.b * 255))), tolerance) << "row " << row;
        EXPECT_EQ(px[3], 255) << "row " << row;
    }
}

TEST_F(SliderTabs, TheRedColourMakesGreenRunToYellowAndBlueToMagenta) {
    auto tab = show(KPXRGBColorPickerTabView::createInstanceWithFrameInitialColor(
        {0, 0, 365, 316}, KPXColorValue::colorWithRedGreenBlue(1, 0, 0)));
    // Each strip shows the current colour with its own channel replaced by v. With green and blue
    // at 0, the red strip runs from black to red.
    expectStrip(*tab->redSlider(), [](double v) { return Rgb{v, 0, 0}; });
    expectStrip(*tab->greenSlider(), [](double v) { return Rgb{1, v, 0}; });
    expectStrip(*tab->blueSlider(), [](double v) { return Rgb{1, 0, v}; });
    const auto green = stripColumn(*tab->greenSlider());
    EXPECT_EQ(green.front(), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));    // red at the bottom
    EXPECT_EQ(green.back(), (std::array<std::uint8_t, 4>{255, 255, 0, 255}));   // yellow at the top
    const auto blue = stripColumn(*tab->blueSlider());
    EXPECT_EQ(blue.back(), (std::array<std::uint8_t, 4>{255, 0, 255, 255}));    // magenta at the top
}

TEST_F(SliderTabs, TheHueStripIsTheSameForEveryColourAndTheOthersFollowIt) {
    auto tab = show(KPXHSBColorPickerTabView::createInstanceWithFrameInitialColor(
        {0, 0, 365, 316}, KPXColorValue::colorWithHueSaturationBrightness(0.6f, 0.3f, 0.7f)));
    const auto first = stripColumn(*tab->hueSlider());
    // The hue strip uses full saturation and brightness, not the 0.3 and 0.7 of the tab's colour.
    // That is why the colours set below, black among them, must leave it unchanged.
    expectStrip(*tab->hueSlider(), [](double v) { return oracleHsvToRgb(v, 1, 1); });
    expectStrip(*tab->saturationSlider(), [](double v) { return oracleHsvToRgb(0.6f, v, 0.7f); });
    expectStrip(*tab->brightnessSlider(), [](double v) { return oracleHsvToRgb(0.6f, 0.3f, v); });
    for (const auto& c : {KPXColorValue::colorWithHueSaturationBrightness(0, 0, 0),
                          KPXColorValue::colorWithHueSaturationBrightness(1, 1, 1),
                          KPXColorValue::colorWithRedGreenBlue(0.2f, 0.9f, 0.4f)}) {
        tab->setSelectedColor(c);
        EXPECT_EQ(stripColumn(*tab->hueSlider()), first);
    }
}

TEST_F(SliderTabs, ShowingAColourMovesOnlyChangedMarkersAndPaintsOnlyStripsThatReadThem) {
    auto rgb = show(KPXRGBColorPickerTabView::createInstanceWithFrameInitialColor(
        {0, 0, 365, 316}, KPXColorValue::colorWithRedGreenBlue(0.2f, 0.4f, 0.6f)));
    auto hsb = show(KPXHSBColorPickerTabView::createInstanceWithFrameInitialColor(
        {0, 0, 365, 316}, KPXColorValue::colorWithHueSaturationBrightness(0.2f, 0.4f, 0.6f)));
    // The rows build on each other: each colour is compared with the one the same tab was left
    // with by the row before. In strips, y means a repaint is pending; in moved, y means the
    // marker changed place. A channel's own strip does not depend on its value, so a new red
    // repaints only green and blue. The hue strip is never repainted, and the saturation strip
    // reads hue and brightness. A null colour changes nothing.
    const struct {
        const char* what;
        KPXChannelSlidersTabView* tab;
        KPXColorValuePtr color;
        const char* strips;
        const char* moved;
    } cases[] = {
        {"rgb same", rgb.get(), KPXColorValue::colorWithRedGreenBlue(0.2f, 0.4f, 0.6f), "nnn", "nnn"},
        {"rgb red", rgb.get(), KPXColorValue::colorWithRedGreenBlue(0.9f, 0.4f, 0.6f), "nyy", "ynn"},
        {"rgb green", rgb.get(), KPXColorValue::colorWithRedGreenBlue(0.9f, 0.1f, 0.6f), "yny", "nyn"},
        {"rgb blue", rgb.get(), KPXColorValue::colorWithRedGreenBlue(0.9f, 0.1f, 0.0f), "yyn", "nny"},
        {"rgb two", rgb.get(), KPXColorValue::colorWithRedGreenBlue(0.5f, 0.1f, 1.0f), "yyy", "yny"},
        {"hsb same", hsb.get(), KPXColorValue::colorWithHueSaturationBrightness(0.2f, 0.4f, 0.6f), "nnn", "nnn"},
        {"hsb hue", hsb.get(), KPXColorValue::colorWithHueSaturationBrightness(0.7f, 0.4f, 0.6f), "nyy", "ynn"},
        {"hsb saturation", hsb.get(), KPXColorValue::colorWithHueSaturationBrightness(0.7f, 0.1f, 0.6f), "nny",
         "nyn"},
        {"hsb brightness", hsb.get(), KPXColorValue::colorWithHueSaturationBrightness(0.7f, 0.1f, 0.2f), "nyn",
         "nny"},
        {"hsb all", hsb.get(), KPXColorValue::colorWithHueSaturationBrightness(0.1f, 0.2f, 0.3f), "nyy", "yyy"},
        {"nil", hsb.get(), nullptr, "nnn", "nnn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Paint flags left by the previous row would otherwise be counted against this one.
        paintAll(*c.tab);
        const auto before = markers(*c.tab);
        c.tab->setSelectedColor(c.color);
        EXPECT_EQ(pendingStrips(*c.tab), c.strips);
        const auto after = markers(*c.tab);
        std::string moved;
        for (int i = 0; i < 3; ++i) moved += before[i] != after[i] ? 'y' : 'n';
        EXPECT_EQ(moved, c.moved);
    }
}

TEST_F(SliderTabs, AColourOfTheOtherSpaceIsConvertedAndKeptInTheTabsSpace) {
    auto rgb = show(KPXRGBColorPickerTabView::createInstanceWithFrameInitialColor(
        {0, 0, 365, 316}, KPXColorValue::colorWithHueSaturationBrightness(0.5f, 1, 1)));
    ASSERT_TRUE(rgb->currentColor());
    // Colour spaces are compared by identity, so the tab must hold the shared default space
    // itself. Hue 0.5 at full saturation and brightness is cyan, hence the components 0, 1, 1.
    EXPECT_EQ(rgb->currentColor()->colorSpace(), KPXColorSpace::defaultRGB());
    EXPECT_EQ(rgb->currentColor()->component(0), 0);
    EXPECT_EQ(rgb->currentColor()->component(1), 1);
    EXPECT_EQ(rgb->currentColor()->component(2), 1);
    EXPECT_EQ(rgb->selectedColor()->colorSpace(), KPXColorSpace::defaultRGB());
    EXPECT_NE(rgb->selectedColor(), rgb->selectedColor());  // a new value each time

    auto hsb = show(KPXHSBColorPickerTabView::createInstanceWithFrameInitialColor(
        {0, 0, 365, 316}, KPXColorValue::colorWithRedGreenBlue(0, 0, 1)));
    EXPECT_EQ(hsb->currentColor()->colorSpace(), KPXColorSpace::defaultHSB());
    EXPECT_FLOAT_EQ(hsb->currentColor()->component(0), 4 / 6.0f);
    EXPECT_EQ(hsb->selectedColor()->colorSpace(), KPXColorSpace::defaultHSB());
    // The reported hue agrees with the marker, so reading the colour back matches what the slider
    // shows.
    EXPECT_FLOAT_EQ(hsb->selectedColor()->component(0), hsb->hueSlider()->markerValue());
}

TEST_F(SliderTabs, DraggingAMarkerReportsOneColourPerTouchInTheTabsSpace) {
    auto tab = show(KPXRGBColorPickerTabView::createInstanceWithFrameInitialColor(
        {0, 0, 365, 316}, KPXColorValue::colorWithRedGreenBlue(0.25f, 0.5f, 0.75f)));
    // The tab lies at the window's origin, so the slider's frame can be used directly for touch
    // positions.
    const cg::Rect green = tab->greenSlider()->frame();
    auto t = host.touchDown(window, {green.midX(), green.midY()});
    host.touchMove(t, {green.midX(), green.midY() - 40});
    // Far above the strip the drag still counts, and the value stops at 1.
    host.touchMove(t, {green.midX(), -100});
    host.touchUp(t);
    // The press and the two moves report one colour each, and lifting the finger adds none.
    ASSERT_EQ(coordinator->selected.size(), 3u);
    for (const auto& c : coordinator->selected) {
        EXPECT_EQ(c->colorSpace(), KPXColorSpace::defaultRGB());
        // Red and blue must survive the echo after every touch, so dragging green does not disturb
        // the other channels.
        EXPECT_FLOAT_EQ(c->component(0), 0.25f);
        EXPECT_FLOAT_EQ(c->component(2), 0.75f);
    }
    EXPECT_GT(coordinator->selected[1]->component(1), coordinator->selected[0]->component(1));
    EXPECT_EQ(coordinator->selected[2]->component(1), 1.0f);  // the top is exactly 1
    // The echo left the dragged marker where the finger put it and painted the other two strips only.
    EXPECT_EQ(tab->greenSlider()->marker()->center().y, tab->greenSlider()->halfMarkerHeightOffset() - 2);
    EXPECT_EQ(tab->currentColor()->component(1), 1.0f);
}

TEST_F(SliderTabs, LabelsComeFromTheHostStringsAndTheLayoutFollowsTheDevice) {
    for (int idiom : {kpx::kUserInterfaceIdiomPad, kpx::kUserInterfaceIdiomPhone}) {
        // The idiom is set before the tabs are created, because the frames checked below depend on
        // it.
        kpx::UIDeviceSetUserInterfaceIdiom(idiom);
        const bool pad = idiom == kpx::kUserInterfaceIdiomPad;
        auto rgb = KPXRGBColorPickerTabView::createInstanceWithFrameInitialColor({0, 0, 365, 316}, nullptr);
        auto hsb = KPXHSBColorPickerTabView::createInstanceWithFrameInitialColor({0, 0, 365, 316}, nullptr);
        // The plain test strings answer with their own method names, so each label shows which
        // string it asked for.
        EXPECT_EQ(rgb->labels()[0]->text(), "rgbColorPickerViewRLabel");
        EXPECT_EQ(rgb->labels()[1]->text(), "rgbColorPickerViewGLabel");
        EXPECT_EQ(rgb->labels()[2]->text(), "rgbColorPickerViewBLabel");
        EXPECT_EQ(hsb->labels()[0]->text(), "hsbColorPickerViewHLabel");
        EXPECT_EQ(hsb->labels()[1]->text(), "hsbColorPickerViewSLabel");
        EXPECT_EQ(hsb->labels()[2]->text(), "hsbColorPickerViewBLabel");
        // The bool picks the row: false is the phone and true the pad. Neighbouring strips are 50
        // points apart on the phone, 42 of width and 8 of gap, and 114 apart on the pad, 94 and
        // 20.
        const double xs[2][3] = {{15, 65, 115}, {20, 134, 248}};
        for (int i = 0; i < 3; ++i) {
            const cg::Rect f = rgb->sliders()[i]->frame();
            EXPECT_EQ(f, (cg::Rect{xs[pad][i], pad ? 40.0 : 33.0, pad ? 94.0 : 42.0, 256}));
            const cg::Rect box = rgb->labels()[i]->superview()->frame();
            // Each label's box is centred over its strip. On the pad the first strip starts at 20
            // and is 94 wide, so both centres are at 67.
            EXPECT_EQ(box.midX(), f.midX());
            EXPECT_EQ(box.origin.y, pad ? 10 : 8);
            EXPECT_EQ(box.size.width, pad ? 30 : 26);
        }
        EXPECT_EQ(rgb->verticalLineView()->frame(), (cg::Rect{0, 0, 1, pad ? 317.0 : 309.0}));
        // Created without a colour, the tab reports none, rather than one made up from its
        // markers.
        EXPECT_FALSE(rgb->currentColor());
    }
}

}  // namespace
