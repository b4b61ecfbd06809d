#pragma once
// The panel broadcast of the drawing screen: "NavNotification" on the view centre. A panel about to open
// asks every other panel to close, sparing itself by name; the same notification also carries three direct
// show and hide commands.
//
// Panel names are texts, except the four flyout slider names, which are the objects NavConstants hands
// out: the notification carries the very object it was posted with, so an equal text made elsewhere never
// spares a slider.

#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/notification_center.h"

using PanelName = std::shared_ptr<const std::string>;

class NavNotification : public ns::Notification {
public:
    static constexpr const char* kName = "NavNotification";

    // Keys and values of the two forms.
    static constexpr const char* kHideAllPanels = "HideAllPanels";
    static constexpr const char* kExclude = "Exclude";
    static constexpr const char* kHide = "Hide";
    static constexpr const char* kShow = "Show";
    static constexpr const char* kShowWithDelay = "ShowWithDelay";
    static constexpr const char* kColorPickerUI = "ColorPickerUI";
    static constexpr const char* kColorPickerSliderUI = "ColorPickerSliderUI";
    static constexpr const char* kLayersPanelUI = "LayersPanelUI";

    // Panel names posted as "Exclude" (the slider names come from NavConstants).
    static constexpr const char* kBrushSliders = "BrushSliders";
    static constexpr const char* kBrushStylePanel = "BrushStylePanel";
    static constexpr const char* kDrawingTools = "DrawingTools";
    static constexpr const char* kEyedropper = "Eyedropper";
    static constexpr const char* kPanMove = "PanMove";
    static constexpr const char* kSharePanel = "SharePanel";
    static constexpr const char* kStylusPanel = "StylusPanel";
    static constexpr const char* kUndoRedo = "UndoRedo";

    NavNotification(ns::ObjectPtr sender, ns::Dictionary userInfo, PanelName exclude)
        : ns::Notification(kName, std::move(sender), std::move(userInfo)), exclude_(std::move(exclude)) {}

    // The name object the hide-all was posted with; null for a panel command or a hide-all without a name.
    const PanelName& excludeObject() const { return exclude_; }

    // Form 2: "HideAllPanels" is "Hide".
    static bool isHideAll(const ns::Notification& notification);
    // The "Exclude" text equals `name` (how every panel name but the four slider names is compared).
    static bool excludes(const ns::Notification& notification, std::string_view name);
    // The notification was posted with this very name object (how the slider names are compared).
    static bool excludesObject(const ns::Notification& notification, const PanelName& name);
    // The form 1 command for a panel key ("Show", "Hide", ...); empty when the key is absent.
    static std::string command(const ns::Notification& notification, std::string_view key);

private:
    PanelName exclude_;
};
