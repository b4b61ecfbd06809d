// The stylus state display over the stylus manager with scripted brands, on the headless host: which box
// shows for which change of state, how long, in what window, turned how, and what it looks like.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "platform/foundation/atomic_file.h"
#include "platform/host/headless_host.h"
#include "platform/quartz/shape_layer.h"
#include "platform/uikit/button.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"
#include "platform/uikit/orientation.h"
#include "shared/stylus/Classes/sty_stylus_state_hud.h"
#include "shared/stylus/Classes/sty_stylus_state_hud_drawing.h"
#include "shared/stylus/Classes/sty_stylus_state_hud_view_controller.h"
#include "shared/stylus/Classes/tests/stylus_manager_fixture.h"

namespace stylustest {
namespace {

// A picture of one opaque colour.
ui::ImagePtr solidImage(std::size_t width, std::size_t height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Four bytes per pixel with no padding between rows. A 44 x 44 picture takes 7744 bytes, and
    // its last pixel, number 1935, starts at byte 7740. With alpha at 255 the premultiplied colour
    // equals the plain one, so r, g and b go in unscaled.
    std::vector<std::uint8_t> bytes(width * height * 4);
    for (std::size_t i = 0; i < width * height; ++i) {
        bytes[i * 4] = r;
        bytes[i * 4 + 1] = g;
        bytes[i * 4 + 2] = b;
        bytes[i * 4 + 3] = 255;
    }
    return std::make_shared<ui::Image>(
        cg::Image::fromPixels(bytes.data(), width, height, width * 4, cg::PixelFormat::RGBAPremultiplied));
}

// Each state has a picture of its own colour, so a pixel read from the screen tells which one was
// drawn. The pictures and the cancel title are public members, which lets a test change them
// before it starts a display.
class TestHUDDelegate : public STYStylusStateHUDDelegate {
public:
    std::string stylusStateHUDConnectedString() override { return "Stylus connected"; }
    ui::ImagePtr stylusStateHUDConnectedImage() override { return connected; }
    std::string stylusStateHUDDisonnectedString() override { return "Stylus disconnected"; }
    ui::ImagePtr stylusStateHUDDisonnectedImage() override { return disconnected; }
    std::string stylusStateHUDPairingString() override { return "Press the stylus button to pair"; }
    ui::ImagePtr stylusStateHUDPairingImage() override { return pairing; }
    std::optional<std::string> stylusStateHUDPairingCancelButtonString() override { return cancelTitle; }
    ui::ImagePtr stylusStateHUDButtonResizeableImageNormal() override { return solidImage(8, 8, 90, 90, 90); }
    ui::ImagePtr stylusStateHUDButtonResizeableImageHighlighted() override { return solidImage(8, 8, 40, 40, 40); }
    cg::Font stylusStateHUDFont() override { return cg::Font::systemFont(17); }

    ui::ImagePtr connected = solidImage(44, 44, 0, 200, 0);
    ui::ImagePtr disconnected = solidImage(44, 44, 200, 0, 0);
    ui::ImagePtr pairing = solidImage(44, 44, 0, 0, 200);
    std::optional<std::string> cancelTitle = "Cancel";
};

// SetUp builds from the outside in: the host, the manager fixture, the application window, then
// the display. TearDown goes the other way, so nothing outlives what it was built on. The
// application window comes before any box is shown because the display's window must match its
// bounds.
class HUDTest : public StylusManagerTest {
protected:
    void SetUp() override {
        host = std::make_unique<host::HeadlessHost>();
        StylusManagerTest::SetUp();
        appWindow = host->makeWindow();
        delegate = std::make_shared<TestHUDDelegate>();
        // Monitoring starts once and later starts are ignored, so a display left by an earlier
        // test would stay in place with its old delegate.
        STYStylusStateHUD::resetForTesting();
        STYStylusStateHUD::startMonitoringWithDelegate(delegate);
        hud = STYStylusStateHUD::sharedDisplay();
        ASSERT_NE(hud, nullptr);
    }
    void TearDown() override {
        // Gives up the fixture's own reference first; otherwise the display would stay alive after
        // the reset.
        hud.reset();
        STYStylusStateHUD::resetForTesting();
        appWindow.reset();
        StylusManagerTest::TearDown();
        host.reset();
    }

    // A stylus of brand 1 waiting for the user to pair it (state 1).
    std::shared_ptr<FakeStylus> pairingStylus() {
        // Comes first because wanting a stylus is what fills the brand table used below.
        wantStylus();
        setPressCounts({{"PEN-A", ns::Value(30)}});
        // Must be set before the discovery: with 30 saved presses the connection begins at once,
        // and the fake then takes up this state instead of plain connecting.
        brands[STYStylusBrandPogo]->connectingState = STYStylusStatePairing;
        auto stylus = brands[STYStylusBrandPogo]->discover("PEN-A");
        EXPECT_EQ(manager->pressureStylusState(), STYStylusStatePairing);
        return stylus;
    }

    // The box's picture, text and button, by their place in the box.
    static ui::ViewPtr inner(const ui::ViewPtr& box) { return box->subviews().at(1); }

    std::unique_ptr<host::HeadlessHost> host;
    std::shared_ptr<ui::Window> appWindow;
    std::shared_ptr<TestHUDDelegate> delegate;
    std::shared_ptr<STYStylusStateHUD> hud;
};

TEST_F(HUDTest, AConnectedStylusShowsABoxThatFadesWithItsWindow) {
    connectActiveStylus();
    ASSERT_NE(hud->window(), nullptr);
    EXPECT_EQ(hud->currentHud(), hud->stylusConnectedHud());
    EXPECT_EQ(hud->currentState(), STYStylusStateConnectedActive);
    EXPECT_FALSE(hud->window()->isHidden());
    EXPECT_EQ(hud->window()->bounds(), appWindow->bounds());
    // The fade is an animation over a model value that is already final, so alpha reads 0 while
    // the box is fully visible. What the user sees has to be read from the layer's presentation.
    EXPECT_DOUBLE_EQ(hud->stylusConnectedHud()->alpha(), 0.0) << "the model value is already the faded one";

    // The steps add up to 1.25, 1.45 and 1.56 seconds. The box is opaque at the first, partly
    // faded at the second, and gone at the third, just after the fade's end at 1.55.
    host->step(1.25);
    // Holds its own reference, because the display lets go of the window after the fade and the
    // last check still needs to ask whether it is hidden.
    auto window = hud->window();
    ASSERT_NE(window, nullptr);
    EXPECT_NEAR(hud->stylusConnectedHud()->layer()->presentation().opacity, 1.0, 1e-6) << "not fading yet";
    host->step(0.2);
    EXPECT_LT(hud->stylusConnectedHud()->layer()->presentation().opacity, 1.0) << "fading";
    EXPECT_NE(hud->window(), nullptr);
    host->step(0.11);
    EXPECT_EQ(hud->window(), nullptr) << "gone 0.3 s after the fade began";
    EXPECT_EQ(hud->currentHud(), nullptr);
    EXPECT_TRUE(window->isHidden());
}

TEST_F(HUDTest, TheBoxIsDrawnInItsWindow) {
    connectActiveStylus();
    // Well inside the 1.25 seconds before the fade starts, so the colours are read at full
    // opacity.
    host->step(0.5);
    auto image = host->snapshot(hud->window());
    ASSERT_NE(image, nullptr);
    // Where the picture and the panel are on screen, from the views themselves.
    auto panel = inner(hud->stylusConnectedHud());
    auto picture = panel->subviews().at(0);
    // Converting to a null view gives window coordinates, which the helper below multiplies by the
    // screen scale to find pixels in the snapshot.
    const cg::Rect pictureRect = picture->convertRectToView(picture->bounds(), nullptr);
    const double scale = hud->window()->screen()->scale();
    auto at = [&](cg::Point p) {
        return image->pixel(static_cast<std::size_t>(p.x * scale), static_cast<std::size_t>(p.y * scale));
    };
    const auto green = at({pictureRect.midX(), pictureRect.midY()});
    // The source colour is 0, 200, 0. The limits leave room for small differences in drawing but
    // still tell this picture from the red and blue ones.
    EXPECT_LT(green[0], 20);
    EXPECT_GT(green[1], 180);
    EXPECT_LT(green[2], 20);
    EXPECT_EQ(green[3], 255);
    // The panel around the picture: black at 0.8 over the window's black.
    const auto dark = at({pictureRect.midX(), pictureRect.minY() - 10});
    EXPECT_LT(dark[0] + dark[1] + dark[2], 10);
    // The white text below the picture.
    auto label = panel->subviews().at(1);
    const cg::Rect labelRect = label->convertRectToView(label->bounds(), nullptr);
    int white = 0;
    // Samples one pixel per point across the label and counts the bright ones. Asking for just
    // over 20 hits leaves room for soft glyph edges and for the exact shapes of the font.
    for (double y = labelRect.minY(); y < labelRect.maxY(); y += 1)
        for (double x = labelRect.minX(); x < labelRect.maxX(); x += 1) white += at({x, y})[0] > 200;
    EXPECT_GT(white, 20);
    // The white frame line beside the panel.
    const cg::Rect panelRect = panel->convertRectToView(panel->bounds(), nullptr);
    // The outer view starts at 5 and its border is 2 wide, while the panel starts at 7. One point
    // left of the panel is therefore 6, the middle of the frame line.
    const auto frame = at({panelRect.minX() - 1.0, panelRect.midY()});
    EXPECT_GT(frame[0], 200);
    EXPECT_GT(frame[3], 200);
    // Far from the box the window shows nothing of it.
    const auto empty = at({5, 5});
    EXPECT_LT(empty[0] + empty[1] + empty[2], 10);

    // With the variable set, the picture is also written out for a person to look at. In an
    // ordinary run no file is made.
    if (const char* dir = std::getenv("DORVO_HUD_PNG_DIR")) {
        auto png = image->pngData();
        ASSERT_TRUE(png);
        ns::writeFileAtomically(std::string(dir) + "/stylus_hud_connected.png", *png);
    }
}

TEST_F(HUDTest, AConnectionThatTimesOutShowsNothing) {
    wantStylus();
    setPressCounts({{"PEN-A", ns::Value(30)}});
    auto stylus = brands[STYStylusBrandPogo]->discover("PEN-A");
    EXPECT_EQ(manager->pressureStylusState(), STYStylusStateConnecting);
    host->step(STYStylusManager::kConnectionTimeout + 0.1);
    EXPECT_EQ(manager->pressureStylusState(), STYStylusStateDisconnected);
    // A disconnection shows its box when it ends an active connection or a pairing, but not when
    // it ends a mere attempt to connect. The display therefore depends on the state before as well
    // as on the new one.
    EXPECT_EQ(hud->window(), nullptr);
}

TEST_F(HUDTest, PairingShowsItsBoxUntilTheStateChanges) {
    auto stylus = pairingStylus();
    EXPECT_EQ(hud->currentHud(), hud->stylusPairingHud());
    // Here alpha really is 1, unlike for the connected box, because no fade is set up while the
    // pairing waits for the user.
    EXPECT_DOUBLE_EQ(hud->stylusPairingHud()->alpha(), 1.0);
    // Far beyond the 1.55 seconds after which a fading box would be gone.
    host->step(5.0);
    EXPECT_EQ(hud->currentHud(), hud->stylusPairingHud()) << "it does not fade";
    stylus->changeStylusState(STYStylusStateDisconnected);
    EXPECT_EQ(hud->currentHud(), hud->stylusDisconnectedHud());
    // The replaced box is made transparent at once, so two boxes are not seen on top of each
    // other.
    EXPECT_DOUBLE_EQ(hud->stylusPairingHud()->alpha(), 0.0);
    host->step(1.6);
    EXPECT_EQ(hud->window(), nullptr);
}

TEST_F(HUDTest, PairingFollowedByConnectingShowsNothingMore) {
    auto stylus = pairingStylus();
    // Connecting has no box of its own, so this change closes the window without putting another
    // box in it.
    stylus->changeStylusState(STYStylusStateConnecting);
    EXPECT_EQ(hud->window(), nullptr);
    EXPECT_EQ(hud->currentHud(), nullptr);
}

TEST_F(HUDTest, TheCancelButtonDisconnectsHalfASecondLater) {
    pairingStylus();
    auto button = hud->pairingCancelButton();
    ASSERT_NE(button, nullptr);
    // The tap is given in window coordinates, so the button's bounds are converted first; the
    // middle of the result lies on the button wherever the box stands.
    const cg::Rect r = button->convertRectToView(button->bounds(), nullptr);
    host->tap(hud->window(), {r.midX(), r.midY()}, 0.05);
    // At 0.45 seconds after the tap the brand must not have been called yet. The next step brings
    // the total to 0.51, just past the half second.
    host->step(0.45);
    EXPECT_FALSE(brands[STYStylusBrandPogo]->called("disconnect PEN-A"));
    host->step(0.06);
    EXPECT_TRUE(brands[STYStylusBrandPogo]->called("disconnect PEN-A"));
    EXPECT_EQ(manager->pressureStylusState(), STYStylusStateDisconnected);
}

TEST_F(HUDTest, TheCancelButtonDoesNothingOnceThePairingIsOver) {
    auto stylus = pairingStylus();
    auto button = hud->pairingCancelButton();
    const cg::Rect r = button->convertRectToView(button->bounds(), nullptr);
    host->tap(hud->window(), {r.midX(), r.midY()}, 0.05);
    // The pairing goes forward during the half second between the tap and its effect. The state
    // has to be checked when the delay ends, or a cancel that came too late would break a
    // connection under way.
    stylus->changeStylusState(STYStylusStateConnecting);
    host->step(1.0);
    EXPECT_FALSE(brands[STYStylusBrandPogo]->called("disconnect PEN-A"));
    EXPECT_EQ(manager->pressureStylusState(), STYStylusStateConnecting);
}

TEST_F(HUDTest, AnOlderBoxStillFadingKeepsTheNewerBoxsWindow) {
    auto stylus = connectActiveStylus();
    host->step(1.0);
    stylus->changeStylusState(STYStylusStateDisconnected);
    EXPECT_EQ(hud->currentHud(), hud->stylusDisconnectedHud());
    // The connected box began at 0 and its fade ends at 1.55; the clock now stands at 1.6. The end
    // of that fade must not close the window, which has belonged to the disconnected box since
    // 1.0.
    host->step(0.6);  // the connected box's fade has ended
    EXPECT_NE(hud->window(), nullptr);
    EXPECT_EQ(hud->currentHud(), hud->stylusDisconnectedHud());
    // The clock reaches 2.6, past the second box's own end at 2.55, and now the window may go.
    host->step(1.0);  // the disconnected box's has too
    EXPECT_EQ(hud->window(), nullptr);
}

TEST_F(HUDTest, TheBoxStandsUprightInPortraitAndLandscapeWindows) {
    struct Case {
        cg::Size window;
        ui::InterfaceOrientation orientation;
        float angle;
        bool swapped;
    };
    const float pi = std::numbers::pi_v<float>;
    const cg::Size tall{768, 1024}, wide{1024, 768};
    // A quarter turn swaps the box's own width and height: in a 768 x 1024 window it gets bounds
    // of 1024 x 768, which cover the window once turned. A half turn keeps them.
    const Case cases[] = {
        // A screen that keeps its portrait shape turns the box for a sideways status bar.
        {tall, ui::InterfaceOrientation::LandscapeRight, pi / 2, true},
        {tall, ui::InterfaceOrientation::LandscapeLeft, 3 * pi / 2, true},
        {tall, ui::InterfaceOrientation::PortraitUpsideDown, pi, false},
        {tall, ui::InterfaceOrientation::Portrait, 0, false},
        // A desktop window wider than tall reads landscape although nothing is turned: the box stays upright.
        {wide, ui::InterfaceOrientation::LandscapeRight, 0, false},
        {wide, ui::InterfaceOrientation::LandscapeLeft, 0, false},
        {wide, ui::InterfaceOrientation::PortraitUpsideDown, pi, false},
        {wide, ui::InterfaceOrientation::Portrait, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.window.width) + " wide, orientation " + std::to_string(static_cast<int>(c.orientation)));
        // The starting size fits no case, so the bounds can match only if the controller sets
        // them.
        auto box = ui::View::make({0, 0, 10, 10});
        auto controller = std::make_shared<STYSylusStateHudViewController>(box);
        ASSERT_EQ(controller->view(), box);
        // The orientation is global state that the controller reads, so it has to be set before
        // the update.
        ui::setStatusBarOrientation(c.orientation);
        controller->updateOrientation(c.window);
        // For a rotation, a is the cosine and b the sine. A quarter turn gives 0 and 1, three
        // quarters give 0 and -1, so checking b tells the two sideways cases apart.
        const cg::AffineTransform t = box->transform();
        EXPECT_NEAR(t.a, std::cos(c.angle), 1e-6);
        EXPECT_NEAR(t.b, std::sin(c.angle), 1e-6);
        const cg::Size expected = c.swapped ? cg::Size{c.window.height, c.window.width} : c.window;
        EXPECT_EQ(box->bounds(), (cg::Rect{0, 0, expected.width, expected.height}));
    }

    // The display's own window, the size of the 1024 x 768 window: its boxes follow the status bar upright.
    auto stylus = pairingStylus();
    const cg::Size window = hud->window()->bounds().size;
    // The loop below expects no turn for landscape, which holds only in a window wider than tall.
    ASSERT_GT(window.width, window.height);
    for (const auto orientation : {ui::InterfaceOrientation::LandscapeLeft, ui::InterfaceOrientation::PortraitUpsideDown,
                                   ui::InterfaceOrientation::LandscapeRight}) {
        // No update is called by hand here: the visible box has to follow the change of the status
        // bar by itself.
        ui::setStatusBarOrientation(orientation);
        auto box = hud->stylusPairingHud();
        const float angle = orientation == ui::InterfaceOrientation::PortraitUpsideDown ? pi : 0;
        EXPECT_NEAR(std::atan2(box->transform().b, box->transform().a), std::atan2(std::sin(angle), std::cos(angle)), 1e-5);
        // Upright or upside down, the box covers the window exactly.
        const cg::Rect onScreen = box->convertRectToView(box->bounds(), nullptr);
        EXPECT_NEAR(onScreen.size.width, window.width, 1e-3);
        EXPECT_NEAR(onScreen.size.height, window.height, 1e-3);
    }
    // The status bar still stands at LandscapeRight from the loop's last round, so the box shown
    // next must work out its own position. An a of 1 means that it is not turned.
    stylus->changeStylusState(STYStylusStateDisconnected);
    EXPECT_NEAR(hud->stylusDisconnectedHud()->transform().a, 1, 1e-6) << "the next box is upright too";
}

// --- Building a box -------------------------------------------------------------------------------------

TEST_F(HUDTest, AShortTextWithAWideButtonMakesTheBoxAsWideAsTheButton) {
    const cg::Font font = delegate->stylusStateHUDFont();
    const std::string title = "Cancel pairing with the stylus that is waiting now";
    // The button is as wide as its measured title plus 32. With a text as short as "Pair", this
    // width and not the text decides how wide the box becomes.
    const float buttonWidth = static_cast<float>(cg::measureText(title, font).width) + 32;
    ASSERT_GT(buttonWidth, 290.0f);
    auto box = hud->createStylusHud(solidImage(20, 20, 1, 2, 3), "Pair", title);
    // The text is measured within the button's width and then rounded up, since the box uses whole
    // points for it. The expected size has to be formed the same way.
    const cg::Size textSize = STYStylusStateHUD::integralCGSize(cg::measureText("Pair", font, {buttonWidth, 200}));
    // From top to bottom: 21 above the picture, its 20, a gap of 13, the text, another gap of 13,
    // the button's 40 and 13 below. The 26 in the sum is the two gaps together.
    const float H = 20 + static_cast<float>(textSize.height) + 21 + 26 + 40 + 13;
    const float W = buttonWidth + 26;
    // A box taller than wide is widened to a square, as the next test shows. The plain width
    // formula can be checked only while W is the larger.
    ASSERT_GT(W, H);
    // The 14 is 7 on each side: 5 of free margin outside the frame and 2 for the frame line. The
    // outer view leaves out the margin, so it is W + 4 wide.
    EXPECT_NEAR(box->frame().size.width, W + 14, 1e-4);
    EXPECT_NEAR(box->frame().size.height, H + 14, 1e-4);
    EXPECT_DOUBLE_EQ(box->alpha(), 0.0);

    auto outer = box->subviews().at(0);
    EXPECT_EQ(outer->frame().origin, (cg::Point{5, 5}));
    EXPECT_NEAR(outer->frame().size.width, W + 4, 1e-4);
    EXPECT_DOUBLE_EQ(outer->layer()->cornerRadius(), 5);
    EXPECT_DOUBLE_EQ(outer->layer()->borderWidth(), 2);
    auto panel = inner(box);
    EXPECT_EQ(panel->frame().origin, (cg::Point{7, 7}));
    // The panel is cut by a rounded mask over its bounds, so what lies under its corners shows through.
    auto mask = std::dynamic_pointer_cast<ca::ShapeLayer>(panel->layer()->mask());
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->frame(), panel->bounds());
    // A point half a unit in from the corner is cut away, while one 3 units along the top edge is
    // kept, so the rounding is real but small.
    EXPECT_FALSE(mask->path().containsPoint({0.5, 0.5}, cg::FillRule::Winding));
    EXPECT_TRUE(mask->path().containsPoint({3, 0.5}, cg::FillRule::Winding));
    EXPECT_FALSE(panel->isOpaque());

    auto picture = panel->subviews().at(0);
    // Half the picture's width of 20 is taken from the middle of the panel, which centres it.
    EXPECT_NEAR(picture->frame().origin.x, W / 2 - 10, 1e-4);
    EXPECT_DOUBLE_EQ(picture->frame().origin.y, 21);
    auto label = std::dynamic_pointer_cast<ui::Label>(panel->subviews().at(1));
    ASSERT_NE(label, nullptr);
    // The label's position is rounded to a whole point, so the expected value needs the same
    // rounding and the same float arithmetic.
    EXPECT_DOUBLE_EQ(label->frame().origin.x, std::round(W / 2 - static_cast<float>(textSize.width) / 2));
    EXPECT_DOUBLE_EQ(label->frame().origin.y, 21 + 20 + 13);
    auto button = std::dynamic_pointer_cast<ui::Button>(panel->subviews().at(2));
    ASSERT_NE(button, nullptr);
    EXPECT_DOUBLE_EQ(button->frame().origin.y, label->frame().maxY() + 13);
    EXPECT_NEAR(button->frame().size.width, buttonWidth, 1e-4);
    EXPECT_DOUBLE_EQ(button->frame().size.height, 40);
    EXPECT_NEAR(panel->frame().maxY() - 7 - button->frame().maxY(), 13, 1e-4) << "13 below the button";
    // The title is a label of its own next to the button in the panel, not a part of it. The two
    // frames have to stay equal or the text would drift off the button.
    auto title_ = std::dynamic_pointer_cast<ui::Label>(panel->subviews().at(3));
    ASSERT_NE(title_, nullptr);
    EXPECT_EQ(title_->text(), title);
    EXPECT_EQ(title_->frame(), button->frame());
}

TEST_F(HUDTest, ATallPictureWithAShortTextMakesASquareBox) {
    // The picture alone is 300 high, while its 40 and the two letters need little width, so the
    // height decides and the width is raised to match it.
    auto box = hud->createStylusHud(solidImage(40, 300, 1, 2, 3), "Hi", std::nullopt);
    EXPECT_EQ(box->frame().size.width, box->frame().size.height);
    EXPECT_EQ(inner(box)->subviews().size(), 2u) << "no button";
}

TEST_F(HUDTest, WithoutACancelTitleThePairingBoxHasNoButton) {
    delegate->cancelTitle.reset();
    // SetUp has already built a display with a cancel button, and a running display keeps its
    // boxes. The changed title takes effect only after a reset and a new start, which is why the
    // checks use the new display and not the fixture's.
    STYStylusStateHUD::resetForTesting();
    STYStylusStateHUD::startMonitoringWithDelegate(delegate);
    auto display = STYStylusStateHUD::sharedDisplay();
    EXPECT_EQ(display->pairingCancelButton(), nullptr);
    EXPECT_EQ(inner(display->stylusPairingHud())->subviews().size(), 2u);
    // Started once: a second start keeps the display.
    STYStylusStateHUD::startMonitoringWithDelegate(std::make_shared<TestHUDDelegate>());
    EXPECT_EQ(STYStylusStateHUD::sharedDisplay(), display);
}

// A plain TEST, as these helpers are static or free functions that need neither a host nor a
// manager.
TEST(StylusHUDDrawing, HelperValues) {
    const float pi = std::numbers::pi_v<float>;
    EXPECT_EQ(sty::angleForOrientation(1), 0.0f);
    EXPECT_EQ(sty::angleForOrientation(2), pi);
    EXPECT_EQ(sty::angleForOrientation(3), pi / 2);
    EXPECT_EQ(sty::angleForOrientation(4), 3 * pi / 2);
    // Values outside 1 to 4 fall back to no turn, so an unknown orientation leaves a box upright.
    EXPECT_EQ(sty::angleForOrientation(0), 0.0f);
    EXPECT_EQ(sty::angleForOrientation(7), 0.0f);
    // The colour is split into bytes from the top: FF is 255 and gives 1.0, 80 is 128 and gives
    // 128/255, and 00 gives 0. Alpha is passed separately.
    EXPECT_EQ(sty::UIColorWithHex(0xFF8000, 0.5f), cg::Color::rgb(1.0, 128 / 255.0, 0.0, 0.5));
    // Each side is rounded up by itself: 10.2 becomes 11 and 0.01 becomes 1, while whole values
    // such as 3 and 0 stay as they are. Rounding down would leave less room than the text was
    // measured to need.
    EXPECT_EQ(STYStylusStateHUD::integralCGSize({10.2, 3.0}), (cg::Size{11, 3}));
    EXPECT_EQ(STYStylusStateHUD::integralCGSize({0.0, 0.01}), (cg::Size{0, 1}));
}

}  // namespace
}  // namespace stylustest
