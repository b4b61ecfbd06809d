#include "resources/images/image_table.h"

#include <string>
#include <utility>

#include "platform/foundation/format.h"
#include "resources/images/button_images.h"
#include "resources/images/cloud_browser_images.h"
#include "resources/images/cloud_images.h"
#include "resources/images/color_picker_images.h"
#include "resources/images/header_images.h"
#include "resources/images/icon_images.h"
#include "resources/images/layers_panel_images.h"
#include "resources/images/organizer_images.h"
#include "resources/images/paint.h"
#include "resources/images/pen_tip_images.h"
#include "resources/images/picture_images.h"
#include "resources/images/progress_images.h"
#include "resources/images/share_images.h"
#include "resources/images/slider_images.h"
#include "resources/images/style_panel_images.h"
#include "resources/images/tile_images.h"
#include "resources/images/asset_picker_images.h"
#include "resources/images/tool_images.h"
#include "resources/images/toolbar_images.h"

namespace resources {

namespace {

using State = ControlState;

class TableBuilder {
public:
    void add(std::string name, double width, double height, ImageDrawer draw) {
        rows_.push_back({std::move(name), {width, height}, std::move(draw), {}, false});
    }
    void addStretchable(std::string name, double width, double height, CapInsets caps, ImageDrawer draw) {
        rows_.push_back({std::move(name), {width, height}, std::move(draw), caps, true});
    }
    // One image per state, named stem + the state's suffix.
    template <typename StateDrawer>
    void addStates(const std::string& stem, double width, double height, std::initializer_list<State> states,
                   StateDrawer draw) {
        for (State state : states) {
            add(stem + stateSuffix(state), width, height, [draw, state](cg::Context& ctx, cg::Size size) {
                draw(ctx, size, state);
            });
        }
    }
    std::vector<ImageEntry> take() { return std::move(rows_); }

private:
    std::vector<ImageEntry> rows_;
};

constexpr auto kFourStates = {State::Normal, State::Highlighted, State::Selected, State::Disabled};

std::vector<ImageEntry> makeTable() {
    TableBuilder t;

    // Drawing screen: the paint bucket's splat and the brush display's arrows (18 × 18) and opacity chip
    // ground (the chip's 98 × 72 base inset by 10).
    t.add("paint_splat", 64, 64, drawPaintSplat);
    t.add("ic_node_arrow_up", 18, 18, [](cg::Context& c, cg::Size s) { drawNodeArrow(c, s, ArrowDirection::Up); });
    t.add("ic_node_arrow_down", 18, 18, [](cg::Context& c, cg::Size s) { drawNodeArrow(c, s, ArrowDirection::Down); });
    t.add("ic_node_arrow_left", 18, 18, [](cg::Context& c, cg::Size s) { drawNodeArrow(c, s, ArrowDirection::Left); });
    t.add("ic_node_arrow_right", 18, 18,
          [](cg::Context& c, cg::Size s) { drawNodeArrow(c, s, ArrowDirection::Right); });
    t.add("opacity_background", 78, 52, drawCheckerboard);

    // Alert buttons: one wide default button, or two medium ones of which the right is the default.
    t.addStates("kpx_btn_long_280", 280, 40,
                {State::Normal, State::Focused, State::Highlighted, State::Selected, State::Disabled},
                drawButtonBackground);
    t.addStates("kpx_btn_medium_136", 136, 40,
                {State::Normal, State::Highlighted, State::Selected, State::Disabled, State::Focused},
                drawButtonBackground);
    // Share menu, settings menu, settings screen and import menu buttons, at the sizes of their frames; the
    // import menu's Cancel is the focused one.
    t.addStates("kpx_btn_long", 290, 40,
                {State::Normal, State::Highlighted, State::Selected, State::Disabled, State::Focused},
                drawButtonBackground);
    // The sign-in screen's Cancel button in its header.
    t.addStates("kpx_btn_close", 68, 30, kFourStates, drawButtonBackground);
    // My Account: the cloud-storage service's icon and the maker's banner at the page's top right.
    t.add("kpx_icon_skyvault", 30, 30, drawSyncBadge);
    t.add("kpx_icon_tavex_banner", 50, 80, [](cg::Context& c, cg::Size s) {
        c.setFillColor(cg::Color::rgb(0.78, 0.1, 0.1));
        c.fillRect({0, 0, s.width, s.height});
        drawDorvoMark(c, {s.width / 2, s.height * 0.6}, s.width * 0.6, cg::Color::gray(1));
    });
    t.addStates("kpx_btn_medium", 141, 40,
                {State::Normal, State::Highlighted, State::Selected, State::Disabled, State::Focused},
                drawButtonBackground);

    // Check boxes (40 × 40 in the preferences, also in the confirmation panels' option lists).
    t.add("kpx_btn_checkbox_unchecked", 40, 40,
          [](cg::Context& c, cg::Size s) { drawCheckBox(c, s, CheckBoxLook::Unchecked); });
    t.add("kpx_btn_checkbox_checked", 40, 40,
          [](cg::Context& c, cg::Size s) { drawCheckBox(c, s, CheckBoxLook::Checked); });
    t.add("kpx_btn_checkbox_unchecked_disabled", 40, 40,
          [](cg::Context& c, cg::Size s) { drawCheckBox(c, s, CheckBoxLook::UncheckedDisabled); });

    // Popover arrow, pointing down as drawn.
    t.add("kpx_popover_bg_arrow", 30, 15, drawPopoverArrow);

    // The share sheet's Open-In activity, flat on newer systems.
    t.add("ic_openin_ios7", 60, 60, [](cg::Context& c, cg::Size s) { drawOpenInIcon(c, s, true); });
    t.add("ic_openin", 60, 60, [](cg::Context& c, cg::Size s) { drawOpenInIcon(c, s, false); });

    // Buttons whose state images are found by prefix.
    t.addStates("kpx_btn_eyedropper", 44, 44, kFourStates, drawEyedropperButtonOnPanel);

    // The colour picker: the channel sliders' marker, the theme tab's capture button and delete target, and
    // the badge of a theme dragged over the target.
    t.add("kpx_color_picker_slider_marker", 44, 16, drawColorSliderMarker);
    t.addStates("kpx_btn_capture", 75, 40, kFourStates, drawCaptureButton);
    t.add("kpx_btn_delete_theme_normal", 75, 40, [](cg::Context& c, cg::Size s) { drawDeleteThemeTarget(c, s, false); });
    t.add("kpx_btn_delete_theme_highlighted", 75, 40,
          [](cg::Context& c, cg::Size s) { drawDeleteThemeTarget(c, s, true); });
    t.add("kpx_badge_delete", 24, 24, drawDeleteBadge);
    // The tabbed picker's tab buttons (pad size; the phone's stretch them) and the palette bar's disclosure.
    for (const char* tab : {"kpx_btn_rgb", "kpx_btn_hsb", "kpx_btn_themes"})
        t.addStates(tab, 122, 60, kFourStates, drawColorTabBackground);
    t.addStates("kpx_btn_disclosure", 40, 40, kFourStates,
                [](cg::Context& c, cg::Size s, State state) { drawDisclosureChevrons(c, s, state, true); });
    t.addStates("kpx_btn_collapse", 40, 40, kFourStates,
                [](cg::Context& c, cg::Size s, State state) { drawDisclosureChevrons(c, s, state, false); });
    // The eyedropper's loupe (the pad's size; the phone's loupe stretches it).
    t.add("kpx_loupe", 120, 120, drawLoupeFrame);

    // Progress bars: 3-point caps (the partial bar has no right cap), and the ten indeterminate frames at the
    // size of a pad tile's bar.
    t.addStretchable("kpx_progress_bar_bg_100", 12, 10, {3, 3, 3, 3}, drawProgressTrack);
    t.addStretchable("kpx_progress_bar_fill_100", 12, 10, {3, 3, 3, 3},
                     [](cg::Context& c, cg::Size s) { drawProgressFill(c, s, true); });
    t.addStretchable("kpx_progress_bar_fill", 12, 10, {3, 3, 3, 0},
                     [](cg::Context& c, cg::Size s) { drawProgressFill(c, s, false); });
    constexpr int kIndeterminateFrames = 10;
    for (int i = 1; i <= kIndeterminateFrames; ++i) {
        t.add(ns::format("kpx_indeterminate_progress%d", i), 125, 10,
              [i](cg::Context& c, cg::Size s) { drawIndeterminateProgressFrame(c, s, i, kIndeterminateFrames); });
    }

    // Launch images at the screens' sizes in points.
    t.add("Default", 320, 480, drawLaunchScreen);
    t.add("Default-568h", 320, 568, drawLaunchScreen);
    t.add("Default-Portrait", 768, 1024, drawLaunchScreen);
    t.add("Default-Landscape", 1024, 768, drawLaunchScreen);

    // Stylus state display; its button stretches from the centre row and column.
    t.add("ic_stylus_connected_hud", 44, 44, [](cg::Context& c, cg::Size s) { drawStylusStatus(c, s, true); });
    t.add("ic_stylus_disconnected_hud", 44, 44, [](cg::Context& c, cg::Size s) { drawStylusStatus(c, s, false); });
    t.addStretchable("ic_stylus_hud_btn_resizeable_normal", 31, 31, {15, 15, 15, 15},
                     [](cg::Context& c, cg::Size s) { drawHudButton(c, s, State::Normal); });
    t.addStretchable("ic_stylus_hud_btn_resizeable_highlighted", 31, 31, {15, 15, 15, 15},
                     [](cg::Context& c, cg::Size s) { drawHudButton(c, s, State::Highlighted); });

    // The first-save invitation's picture, between its message and its two buttons.
    t.add("kpx_get_started", 240, 200, drawGetStartedPicture);

    // External screen.
    t.add("ext_monitor_image", 640, 480, drawExternalMonitor);

    // Upsell pictures, sized so that the heading, description and buttons fit below them on each screen.
    t.add("upsell_iPad_portrait", 768, 600, drawUpsellPicture);
    t.add("upsell_iPad_landscape", 1024, 440, drawUpsellPicture);
    t.add("upsell_iPhone5_portrait", 320, 320, drawUpsellPicture);
    t.add("upsell_iPhone5_landscape", 568, 200, drawUpsellPicture);
    t.add("upsell_iPhone4_portrait", 320, 260, drawUpsellPicture);
    t.add("upsell_iPhone4_landscape", 480, 180, drawUpsellPicture);
    t.add("upsell_exit", 16, 16, [](cg::Context& c, cg::Size s) { drawCloseCross(c, s, hexColor(0x3F4C56)); });
    t.add("upsell_exit_iphone_portrait", 16, 16,
          [](cg::Context& c, cg::Size s) { drawCloseCross(c, s, cg::Color::gray(1)); });

    // Drawing screen header: back, share, full screen; the full-screen strip's undo, redo and restore; the
    // stylus button in its three looks (prefixed images of four states) and its connecting indicator.
    t.addStates("btn_header_back", 52, 44, {State::Normal, State::Highlighted}, drawBackButton);
    t.addStates("btn_header_share", 52, 44, {State::Normal, State::Highlighted, State::Selected},
                [](cg::Context& c, cg::Size s, State state) { drawOrganizerButton(c, s, OrganizerGlyph::Share, state); });
    t.addStates("btn_header_fullscreen", 52, 44, {State::Normal, State::Highlighted},
                [](cg::Context& c, cg::Size s, State state) { drawFullScreenButton(c, s, state, true); });
    t.addStates("btn_fullscreen_restore", 60, 44, {State::Normal, State::Highlighted},
                [](cg::Context& c, cg::Size s, State state) { drawFullScreenButton(c, s, state, false); });
    for (const auto& [stem, gl] : {std::pair{"btn_fullscreen_undo", ToolbarGlyph::Undo},
                                   std::pair{"btn_fullscreen_redo", ToolbarGlyph::Redo}}) {
        const ToolbarGlyph glyph = gl;
        t.addStates(stem, 60, 44, {State::Normal, State::Highlighted, State::Disabled},
                    [glyph](cg::Context& c, cg::Size s, State state) { drawFullScreenStripButton(c, s, glyph, state); });
    }
    for (const auto& [stem, lk] : {std::pair{"btn_stylus_connected", StylusButtonLook::Connected},
                                   std::pair{"btn_stylus_disconnected", StylusButtonLook::Disconnected},
                                   std::pair{"btn_stylus_alert_disconnected", StylusButtonLook::Alert}}) {
        const StylusButtonLook look = lk;
        t.addStates(stem, 52, 44, kFourStates,
                    [look](cg::Context& c, cg::Size s, State state) { drawHeaderStylusButton(c, s, look, state); });
    }
    t.add("ic_stylus_connecting", 52, 44, drawStylusConnectingIndicator);

    // Organizer header.
    t.addStates("kpx_btn_back", 44, 44, {State::Normal, State::Highlighted}, drawBackButton);
    const struct {
        const char* stem;
        CloudLook look;
        std::initializer_list<State> states;
    } clouds[] = {
        {"kpx_btn_Sync-off", CloudLook::Off, {State::Normal, State::Highlighted, State::Disabled}},
        {"kpx_btn_Sync-on", CloudLook::On, kFourStates},
        {"kpx_btn_Sync-process", CloudLook::InProgress, kFourStates},
        {"kpx_btn_Sync-issue", CloudLook::Issue, kFourStates},
        {"kpx_btn_Sync-process-dimmed", CloudLook::InProgressDimmed, kFourStates},
    };
    for (const auto& cloud : clouds) {
        const CloudLook look = cloud.look;
        t.addStates(cloud.stem, 44, 44, cloud.states,
                    [look](cg::Context& c, cg::Size s, State state) { drawCloudButton(c, s, look, state); });
    }

    // The cloud menu's icons of the synchronisation's state and of the storage, dark on its light rows.
    const struct {
        const char* name;
        CloudLook look;
    } menuClouds[] = {
        {"kpx_btn_menu_sync-off_normal", CloudLook::Off},
        {"kpx_btn_menu_sync-pending_normal", CloudLook::InProgressDimmed},
        {"kpx_btn_menu_sync-complete_normal", CloudLook::On},
        {"kpx_btn_menu_sync-process_normal", CloudLook::InProgress},
        {"kpx_btn_menu_sync-issue_normal", CloudLook::Issue},
        {"kpx_btn_menu_cloud_normal", CloudLook::On},
        {"kpx_btn_menu_cloud_off_normal", CloudLook::Off},
    };
    for (const auto& cloud : menuClouds) {
        const CloudLook look = cloud.look;
        t.add(cloud.name, 22, 20,
              [look](cg::Context& c, cg::Size s) { drawCloudGlyph(c, s, look, cg::Color::gray(0.19)); });
    }

    // Organizer header (55 × 44) and footer (160 × 40) buttons.
    const struct {
        const char* stem;
        OrganizerGlyph glyph;
        double width, height;
        bool selectable;
    } organizerButtons[] = {
        {"kpx_btn_organizer_settings", OrganizerGlyph::Settings, 55, 44, true},
        {"kpx_btn_organizer_delete", OrganizerGlyph::Delete, 55, 44, true},
        {"kpx_btn_organizer_duplicate", OrganizerGlyph::Duplicate, 55, 44, true},
        {"kpx_btn_organizer_share", OrganizerGlyph::Share, 55, 44, true},
        {"kpx_btn_organizer_arrow_left", OrganizerGlyph::ArrowLeft, 44, 44, false},
        {"kpx_btn_organizer_arrow_right", OrganizerGlyph::ArrowRight, 44, 44, false},
        {"kpx_btn_organizer_new", OrganizerGlyph::NewItem, 160, 40, false},
        {"kpx_btn_organizer_import", OrganizerGlyph::Import, 160, 40, false},
    };
    for (const auto& b : organizerButtons) {
        const OrganizerGlyph glyph = b.glyph;
        const auto draw = [glyph](cg::Context& c, cg::Size s, State state) { drawOrganizerButton(c, s, glyph, state); };
        if (b.selectable) {
            t.addStates(b.stem, b.width, b.height, kFourStates, draw);
        } else {
            t.addStates(b.stem, b.width, b.height, {State::Normal, State::Highlighted, State::Disabled}, draw);
        }
    }

    // Organizer tiles: the frames lie 2 and 4 points outside a pad's 145-point thumbnail.
    t.add("kpx_thumb_border_default", 149, 149, [](cg::Context& c, cg::Size s) { drawThumbnailFrame(c, s, false); });
    t.add("kpx_thumb_border_selection", 153, 153, [](cg::Context& c, cg::Size s) { drawThumbnailFrame(c, s, true); });
    t.add("kpx_badge_sync", 16, 16, drawSyncBadge);
    t.add("kpx_thumb_folder", 145, 145, [](cg::Context& c, cg::Size s) { drawFolderThumbnail(c, s, true); });
    t.add("kpx_thumb_folder_disabled", 145, 145,
          [](cg::Context& c, cg::Size s) { drawFolderThumbnail(c, s, false); });

    // Asset picker tiles: the ground and frame lie 2 points outside a 145-point (pad) or 85-point (phone)
    // thumbnail, the selection mark 4 points outside.
    t.add("tile_background_ipad_fp", 149, 149, drawAssetTileBackground);
    t.add("tile_background_iphone_fp", 89, 89, drawAssetTileBackground);
    t.add("tile_border_ipad_fp", 149, 149, [](cg::Context& c, cg::Size s) { drawThumbnailFrame(c, s, false); });
    t.add("tile_border_iphone_fp", 89, 89, [](cg::Context& c, cg::Size s) { drawThumbnailFrame(c, s, false); });
    t.add("tile_selected_ipad_fp", 153, 153, drawAssetTileSelected);
    t.add("tile_selected_iphone_fp", 93, 93, drawAssetTileSelected);
    t.add("Info_fp", 18, 18, drawAssetInfoBadge);
    // Asset picker footer: the counter's ground on the Add button, stretched between its rounded ends.
    t.addStretchable("selection_count_background_fp", 23, 22, {0, 11, 0, 11}, drawSelectionCountBackground);
    // Asset picker list rows: a 52-point thumbnail framed like a tile, and the sort arrows of the header.
    t.add("cell_tile_bg", 54, 54, drawAssetTileBackground);
    t.add("cell_tile_border", 54, 54, [](cg::Context& c, cg::Size s) { drawThumbnailFrame(c, s, false); });
    t.add("cell_tile_selected", 56, 56, drawAssetTileSelected);
    t.add("sort_arrow_up", 10, 8, [](cg::Context& c, cg::Size s) { drawSortArrow(c, s, true); });
    t.add("sort_arrow_down", 10, 8, [](cg::Context& c, cg::Size s) { drawSortArrow(c, s, false); });
    // Cloud-storage browser: folders on tiles and rows, and the stacked-pages mark over a thumbnail.
    t.add("folder_icon_ipad_fp", 145, 145, drawCloudFolder);
    t.add("folder_icon_iphone_fp", 85, 85, drawCloudFolder);
    t.add("cell_tile_folder", 52, 52, drawCloudFolder);
    for (const char* device : {"ipad", "iphone"}) {
        t.add(std::string("multipage_vert_") + device, 120, 120,
              [](cg::Context& c, cg::Size s) { drawMultipageMark(c, s, true); });
        t.add(std::string("multipage_horiz_") + device, 120, 120,
              [](cg::Context& c, cg::Size s) { drawMultipageMark(c, s, false); });
    }

    // Cloud-storage layer chooser: the checkerboard behind a layer's picture (the size of the tile frame) and
    // its tick boxes.
    t.add("transparent_grid_ipad_fp", 149, 149, drawTransparencyGrid);
    t.add("transparent_grid_iphone_fp", 89, 89, drawTransparencyGrid);
    t.add("btn_checkbox_unchecked_fp", 30, 30,
          [](cg::Context& c, cg::Size s) { drawCheckBox(c, s, CheckBoxLook::Unchecked); });
    t.add("btn_checkbox_checked_fp", 30, 30,
          [](cg::Context& c, cg::Size s) { drawCheckBox(c, s, CheckBoxLook::Checked); });

    // The stylus menu's status row: the connected stylus's tick and battery, and the Bluetooth-off warning.
    t.add("kpx_icon_checkmark", 20, 20, [](cg::Context& c, cg::Size s) { drawCheckMark(c, s, cg::Color::gray(0.19)); });
    t.add("kpx_icon_battery", 36, 17, drawBatteryOutline);
    t.add("ic_bluetooth_alert", 22, 20, drawWarningSign);

    // The asset picker's type icons, shown for a file whose thumbnail could not be had: a page with a band
    // in the type's colour.
    const auto typeIcon = [](cg::Color band) {
        return [band](cg::Context& c, cg::Size s) {
            c.setFillColor(cg::Color::gray(0.55));
            c.fillRect({s.width * 0.18, s.height * 0.06, s.width * 0.64, s.height * 0.88});
            c.setFillColor(cg::Color::gray(1));
            c.fillRect({s.width * 0.2, s.height * 0.08, s.width * 0.6, s.height * 0.84});
            c.setFillColor(band);
            c.fillRect({s.width * 0.2, s.height * 0.62, s.width * 0.6, s.height * 0.16});
        };
    };
    t.add("application_pdf", 120, 120, typeIcon(cg::Color::rgb(0.78, 0.1, 0.1)));
    t.add("unknown", 120, 120, typeIcon(cg::Color::gray(0.7)));

    // Push-to-desktop confirmation.
    t.add("checkmark_HUD", 40, 32, [](cg::Context& c, cg::Size s) { drawCheckMark(c, s); });
    t.add("btn_fliphorizontal_normal", 30, 30, [](cg::Context& c, cg::Size s) { drawFlipIcon(c, s, true); });
    t.add("btn_flipvertical_normal", 30, 30, [](cg::Context& c, cg::Size s) { drawFlipIcon(c, s, false); });

    // Preferences: the toggle (track caps 10 left and right) and the pad's banner (50 × 80).
    t.addStretchable("slider_track", 30, 20, {0, 10, 0, 10}, drawToggleTrack);
    t.add("thumbslider_round_normal", 20, 20, [](cg::Context& c, cg::Size s) { drawRoundThumb(c, s, false); });
    t.add("thumbslider_round_down", 20, 20, [](cg::Context& c, cg::Size s) { drawRoundThumb(c, s, true); });
    t.add("btn_tavex_banner", 50, 80, drawBanner);

    // What's-new panel: the product picture and the backgrounds of the two social networks' buttons.
    t.add("whatsnew_dorvo", 60, 60, [](cg::Context& c, cg::Size s) {
        fillPath(c, roundedRectPath({0, 0, s.width, s.height}, 12), hexColor(palette::kDark));
        drawDorvoMark(c, {s.width / 2, s.height / 2}, s.width * 0.7, hexColor(palette::kWarm));
    });
    for (const auto& [name, rgb] : {std::pair{"btn_whatsnew_facebook", 0x3B5998u}, std::pair{"btn_whatsnew_twitter", 0x1DA1F2u}}) {
        const unsigned colour = rgb;
        t.add(name, 110, 30, [colour](cg::Context& c, cg::Size s) {
            fillPath(c, roundedRectPath({0, 0, s.width, s.height}, 3), hexColor(colour));
        });
    }

    // Flyout sliders: the track (24 × 290, its length the slider's range), the scale marks beside it and the
    // dragger, each side's variant facing its toolbar.
    for (const auto& [suffix, side] : {std::pair{"_left", SliderSide::Left}, std::pair{"_right", SliderSide::Right}}) {
        const SliderSide s = side;
        t.add(std::string("slider_bg") + suffix, 24, 290, [s](cg::Context& c, cg::Size z) { drawSliderTrack(c, z, s); });
        t.add(std::string("slider_bg_opacity") + suffix, 24, 290,
              [s](cg::Context& c, cg::Size z) { drawOpacitySliderTrack(c, z, s); });
        t.add(std::string("slider_indicator") + suffix, 8, 290,
              [s](cg::Context& c, cg::Size z) { drawSliderMarks(c, z, s); });
    }
    t.add("slider_dragger", 36, 30, drawSliderDragger);
    // The settings flyouts' setting buttons: the pad's 64 × 56 and the phone's 58 × 44.
    t.addStates("btn_flyout_setting", 64, 56, {State::Normal, State::Highlighted, State::Selected}, drawButtonBackground);
    t.addStates("btn_flyout_setting_small", 58, 44, {State::Normal, State::Highlighted, State::Selected},
                drawButtonBackground);

    // Drawing tools: the tile icon masks (40 × 40, the pad's icon size), and the toolbar's drawing-tool button
    // for each tool in its closed and open states, for either toolbar side and without a side.
    const struct {
        const char* word;
        ToolGlyph glyph;
    } tools[] = {{"pencil", ToolGlyph::Pencil}, {"brush", ToolGlyph::Brush}, {"marker", ToolGlyph::Marker},
                 {"pen", ToolGlyph::Pen}, {"fill", ToolGlyph::Fill}};
    const struct {
        const char* word;
        State state;
        bool open;
    } toolStates[] = {{"normal", State::Normal, false}, {"selected", State::Selected, false},
                      {"highlighted", State::Highlighted, false}, {"normal_open", State::Normal, true},
                      {"selected_open", State::Selected, true}};
    const struct {
        const char* suffix;
        ToolbarSide side;
    } toolSides[] = {{"", ToolbarSide::Symmetrical}, {"_left", ToolbarSide::Left}, {"_right", ToolbarSide::Right}};
    for (const auto& tool : tools) {
        const ToolGlyph glyph = tool.glyph;
        t.add(std::string("icon_") + tool.word, 40, 40, [glyph](cg::Context& c, cg::Size s) { drawToolIcon(c, s, glyph); });
        for (const auto& st : toolStates) {
            for (const auto& side : toolSides) {
                const State state = st.state;
                const bool open = st.open;
                const ToolbarSide sd = side.side;
                t.add(std::string("btn_") + tool.word + "_" + st.word + side.suffix, 60, 60,
                      [glyph, state, open, sd](cg::Context& c, cg::Size s) {
                          drawToolbarToolButton(c, s, glyph, state, open, sd);
                      });
            }
        }
    }

    // Drawing toolbar: its background (the pad's symmetrical; the phone's by side, squared while a menu runs
    // out of it), the collapse and open tabs by side, the eraser and layers buttons, the undo and redo buttons
    // of the pop-out form (60 × 60) and of the split form (30 × 60 halves), and the pan and move buttons in
    // their closed, open and flyout looks.
    t.add("toolbar_bg~ipad", 70, 560, [](cg::Context& c, cg::Size s) { drawToolbarBackground(c, s, ToolbarSide::Symmetrical, false); });
    for (const auto& [suffix, sd] : {std::pair{"_left", ToolbarSide::Left}, std::pair{"_right", ToolbarSide::Right}}) {
        const ToolbarSide side = sd;
        const std::string sfx = suffix;
        for (const char* name : {"toolbar_bg", "toolbar_bg_X~iphone"}) {
            std::string n = name;
            if (auto at = n.find("_X"); at != std::string::npos) n.replace(at, 2, sfx);
            else n += sfx;
            t.add(n, 128, 270, [side](cg::Context& c, cg::Size s) { drawToolbarBackground(c, s, side, false); });
        }
        t.add("toolbar_bg" + sfx + "_squared~iphone", 128, 270,
              [side](cg::Context& c, cg::Size s) { drawToolbarBackground(c, s, side, true); });
        for (bool hide : {true, false}) {
            for (bool lit : {false, true}) {
                const std::string name = std::string(hide ? "btn_nav_hide" : "btn_nav_show") + (lit ? "_highlighted" : "") + sfx;
                t.add(name, hide ? 60 : 30, 60,
                      [hide, side, lit](cg::Context& c, cg::Size s) { drawToolbarTab(c, s, hide, side, lit); });
            }
        }
        // The eraser and layers buttons open nothing sideways: both sides' pictures are alike.
        t.add("btn_eraser" + sfx, 60, 60, [](cg::Context& c, cg::Size s) {
            drawToolbarGlyphButton(c, s, ToolbarGlyph::Eraser, State::Normal, false, ToolbarSide::Symmetrical);
        });
        t.add("btn_eraser_selected" + sfx, 60, 60, [](cg::Context& c, cg::Size s) {
            drawToolbarGlyphButton(c, s, ToolbarGlyph::Eraser, State::Selected, false, ToolbarSide::Symmetrical);
        });
        t.add("btn_layers" + sfx, 60, 60, [](cg::Context& c, cg::Size s) {
            drawToolbarGlyphButton(c, s, ToolbarGlyph::Layers, State::Normal, false, ToolbarSide::Symmetrical);
        });
        t.add("btn_layers_highlighted" + sfx, 60, 60, [](cg::Context& c, cg::Size s) {
            drawToolbarGlyphButton(c, s, ToolbarGlyph::Layers, State::Highlighted, false, ToolbarSide::Symmetrical);
        });
    }
    t.add("btn_eraser_highlighted", 60, 60, [](cg::Context& c, cg::Size s) {
        drawToolbarGlyphButton(c, s, ToolbarGlyph::Eraser, State::Highlighted, false, ToolbarSide::Symmetrical);
    });
    t.add("btn_layers_selected", 60, 60, [](cg::Context& c, cg::Size s) {
        drawToolbarGlyphButton(c, s, ToolbarGlyph::Layers, State::Selected, false, ToolbarSide::Symmetrical);
    });
    const struct {
        const char* stem;
        ToolbarGlyph glyph;
        double width;
    } undoRedo[] = {{"btn_undo", ToolbarGlyph::Undo, 60}, {"btn_redo", ToolbarGlyph::Redo, 60},
                    {"btn_undo_split", ToolbarGlyph::Undo, 30}, {"btn_redo_split", ToolbarGlyph::Redo, 30}};
    for (const auto& row : undoRedo) {
        const ToolbarGlyph glyph = row.glyph;
        t.addStates(row.stem, row.width, 60, {State::Normal, State::Highlighted, State::Disabled},
                    [glyph](cg::Context& c, cg::Size s, State state) { drawFullScreenStripButton(c, s, glyph, state); });
    }
    t.addStates("btn_undo_expand", 60, 60, {State::Normal, State::Highlighted}, [](cg::Context& c, cg::Size s, State state) {
        drawToolbarGlyphButton(c, s, ToolbarGlyph::Expand, state, false, ToolbarSide::Symmetrical);
    });
    for (const auto& [word, gl] : {std::pair{"pan", ToolbarGlyph::Pan}, std::pair{"move", ToolbarGlyph::Move}}) {
        const ToolbarGlyph glyph = gl;
        const std::string stem = std::string("btn_") + word;
        for (const auto& st : toolStates) {
            for (const auto& side : toolSides) {
                if (side.side == ToolbarSide::Symmetrical) continue;
                const State state = st.state;
                const bool open = st.open;
                const ToolbarSide sd = side.side;
                t.add(stem + "_" + st.word + side.suffix, 60, 60, [glyph, state, open, sd](cg::Context& c, cg::Size s) {
                    drawToolbarGlyphButton(c, s, glyph, state, open, sd);
                });
            }
        }
        t.add(stem + "_highlighted", 60, 60, [glyph](cg::Context& c, cg::Size s) {
            drawToolbarGlyphButton(c, s, glyph, State::Highlighted, false, ToolbarSide::Symmetrical);
        });
        t.add(stem + "_highlighted_open", 60, 60, [glyph](cg::Context& c, cg::Size s) {
            drawToolbarGlyphButton(c, s, glyph, State::Highlighted, true, ToolbarSide::Symmetrical);
        });
        t.add(stem + "_normal_flyout", 60, 60, [glyph](cg::Context& c, cg::Size s) {
            drawToolbarGlyphButton(c, s, glyph, State::Normal, true, ToolbarSide::Symmetrical);
        });
    }
    t.add("icon_eraser", 40, 40, [](cg::Context& c, cg::Size s) { drawToolIcon(c, s, ToolGlyph::Eraser); });

    // Stylus pen-tip menu: the round buttons' icons (50 × 50), their disabled look (80 × 80), the colour
    // popover's eyedropper tile and the pattern behind the opacity preview.
    t.add("ic_size", 50, 50, drawSizeGlyph);
    t.add("ic_opacity", 50, 50, drawOpacityGlyph);
    const struct {
        const char* word;
        ToolGlyph glyph;
    } penTipTools[] = {{"pencil", ToolGlyph::Pencil}, {"brush", ToolGlyph::Brush},
                       {"marker", ToolGlyph::Marker}, {"pen", ToolGlyph::Pen},
                       {"paintbucket", ToolGlyph::Fill}, {"eraser", ToolGlyph::Eraser}};
    for (const auto& tool : penTipTools) {
        const ToolGlyph glyph = tool.glyph;
        t.add(std::string("ic_") + tool.word, 50, 50, [glyph](cg::Context& c, cg::Size s) { drawToolIcon(c, s, glyph); });
    }
    t.add("ptm_color_disabled", 80, 80,
          [](cg::Context& c, cg::Size s) { drawPenTipDisabledButton(c, s, PenTipButton::Color); });
    t.add("ptm_size_disabled", 80, 80,
          [](cg::Context& c, cg::Size s) { drawPenTipDisabledButton(c, s, PenTipButton::Size); });
    t.add("ptm_opacity_disabled", 80, 80,
          [](cg::Context& c, cg::Size s) { drawPenTipDisabledButton(c, s, PenTipButton::Opacity); });
    t.addStates("btn_eyedropper", 75, 40, {State::Normal, State::Highlighted}, drawPenTipEyedropperButton);
    t.add("opacity_bg", 60, 60, drawOpacityPattern);

    // Brush style panel: the three-position sliders' oval thumb, the sliders' end icons (20 × 20), the revert
    // button at its frame's size, the brush shape area's coach mark (its 238 × 130) and the swiping finger.
    t.add("thumbslider_oval_normal", 28, 20, [](cg::Context& c, cg::Size s) { drawOvalThumb(c, s, false); });
    t.add("thumbslider_oval_down", 28, 20, [](cg::Context& c, cg::Size s) { drawOvalThumb(c, s, true); });
    for (const auto& [side, end] : {std::pair{"_left", SliderEnd::Left}, std::pair{"_right", SliderEnd::Right}}) {
        const SliderEnd e = end;
        for (const auto& [state, lit] : {std::pair{"_normal", false}, std::pair{"_highlighted", true}}) {
            const bool h = lit;
            t.add(std::string("ic_smoothness") + side + state, 20, 20,
                  [e, h](cg::Context& c, cg::Size s) { drawSmoothnessIcon(c, s, e, h); });
            t.add(std::string("ic_velocity") + side + state, 20, 20,
                  [e, h](cg::Context& c, cg::Size s) { drawVelocityIcon(c, s, e, h); });
        }
        t.add(std::string("ic_taper") + side + "_normal", 20, 20, [e](cg::Context& c, cg::Size s) { drawTaperIcon(c, s, e); });
    }
    t.addStates("btn_medium", 198, 40, {State::Normal, State::Highlighted, State::Disabled}, drawButtonBackground);
    t.add("style_menu_coachmarks", 238, 130, drawStyleMenuCoachMarks);
    t.add("swipe_gesture", 40, 40, drawSwipeGesture);

    // Layers panel: the header's buttons by state, the rows' eye, camera and photo glyphs, the opacity handle,
    // the checker board behind thumbnails and the rows' text-button plates.
    const struct {
        const char* stem;
        LayersHeaderGlyph glyph;
    } layersHeader[] = {{"layers_header_add", LayersHeaderGlyph::Add},
                        {"layers_header_duplicate", LayersHeaderGlyph::Duplicate},
                        {"layers_header_delete", LayersHeaderGlyph::Delete},
                        {"layers_header_merge", LayersHeaderGlyph::Merge},
                        {"layers_header_ops", LayersHeaderGlyph::Operations}};
    for (const auto& row : layersHeader) {
        const LayersHeaderGlyph glyph = row.glyph;
        const std::string stem = row.stem;
        t.add(stem, 40, 40, [glyph](cg::Context& c, cg::Size s) { drawLayersHeaderButton(c, s, glyph, State::Normal); });
        for (State state : {State::Highlighted, State::Disabled})
            t.add(stem + stateSuffix(state), 40, 40,
                  [glyph, state](cg::Context& c, cg::Size s) { drawLayersHeaderButton(c, s, glyph, state); });
    }
    t.add("layers_visible_on", 37, 37, [](cg::Context& c, cg::Size s) { drawLayersVisibility(c, s, true); });
    t.add("layers_visible_off", 37, 37, [](cg::Context& c, cg::Size s) { drawLayersVisibility(c, s, false); });
    t.add("layers_opacity_handle", 26, 26, drawLayersOpacityHandle);
    // The opacity slider draws no track of its own: the row shows a groove behind it.
    t.add("layers_track_empty", 2, 2, [](cg::Context&, cg::Size) {});
    t.add("layers_checker", 60, 40, drawLayersChecker);
    t.add("layers_camera", 30, 24, drawLayersCamera);
    t.add("layers_photo", 30, 30, drawLayersPhoto);
    t.addStretchable("layers_row_button", 12, 12, {4, 4, 4, 4}, [](cg::Context& c, cg::Size s) { drawLayersRowButton(c, s, 0); });
    t.addStretchable("layers_row_button_delete", 12, 12, {4, 4, 4, 4}, [](cg::Context& c, cg::Size s) { drawLayersRowButton(c, s, 1); });
    t.addStretchable("layers_row_button_confirm", 12, 12, {4, 4, 4, 4}, [](cg::Context& c, cg::Size s) { drawLayersRowButton(c, s, 2); });

    return t.take();
}

}  // namespace

const std::vector<ImageEntry>& imageTable() {
    static const std::vector<ImageEntry> table = makeTable();
    return table;
}

const ImageEntry* findImageEntry(const std::string& name) {
    std::string base = name;
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".png") == 0) base.resize(base.size() - 4);
    for (const ImageEntry& entry : imageTable()) {
        if (entry.name == base) return &entry;
    }
    return nullptr;
}

}  // namespace resources
