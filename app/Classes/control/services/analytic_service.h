#pragma once
// Usage analytics as the drawing screen and the shell use it: privacy status and tracked actions.
// The analytics subsystem installs its implementation in the slot; while the slot is empty nothing is
// recorded or sent, and the user counts as opted out. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/value.h"

// Tracked action ids.
inline constexpr const char* kAnalyticTrackFitStrokesAfter = "FitStrokesAfter";
inline constexpr const char* kAnalyticTrackFitStrokesBefore = "FitStrokesBefore";
inline constexpr const char* kAnalyticTrackStylusInUse = "StylusInUse";
inline constexpr const char* kAnalyticTrackNewLayer = "NewLayer";
inline constexpr const char* kAnalyticTrackDuplicateLayer = "DuplicateLayer";
inline constexpr const char* kAnalyticTrackMergeLayers = "MergeLayers";
inline constexpr const char* kAnalyticTrackFlipLayer = "FlipLayer";
inline constexpr const char* kAnalyticTrackShowLayers = "ShowLayers";
inline constexpr const char* kAnalyticTrackToolbarLeft = "ToolbarLeft";
inline constexpr const char* kAnalyticTrackToolbarRight = "ToolbarRight";
inline constexpr const char* kAnalyticTrackToolSwap = "ToolSwap";
inline constexpr const char* kAnalyticTrackPaintBucketToolSelected = "PaintBucketToolSelected";
// Joined to a brush type by an underscore: "BrushSelected_pencil".
inline constexpr const char* kAnalyticTrackBrushSelected = "BrushSelected";
inline constexpr const char* kAnalyticTrackClipboardCopy = "ClipboardCopy";
inline constexpr const char* kAnalyticTrackClipboardPaste = "ClipboardPaste";
inline constexpr const char* kAnalyticTrackSendEmail = "SendEmail";
inline constexpr const char* kAnalyticTrackColorCaptureOpen = "ColorCaptureOpen";
inline constexpr const char* kAnalyticTrackColorCaptureSave = "ColorCaptureSave";
inline constexpr const char* kAnalyticTrackAssetDownloadSV = "AssetDownloadSV";
inline constexpr const char* kAnalyticTrackAssetDownloadGoogle = "AssetDownloadGoogle";
inline constexpr const char* kAnalyticTrackAssetDownloadFlickr = "AssetDownloadFlickr";
inline constexpr const char* kAnalyticTrackAssetDownloadUnknown = "AssetDownloadUnknown";
inline constexpr const char* kAnalyticTrackConnectVGA = "ConnectVGA";
inline constexpr const char* kAnalyticTrackShowPreferences = "ShowPreferences";
inline constexpr const char* kAnalyticTrackAppRatingNeverRate = "AppRatingNeverRate";
inline constexpr const char* kAnalyticTrackAppRatingLaunchAppStore = "AppRatingLaunchAppStore";
inline constexpr const char* kAnalyticTrackAppRatingRemindMeLater = "AppRatingRemindMeLater";
inline constexpr const char* kAnalyticTrackNewSketch = "NewSketch";
inline constexpr const char* kAnalyticTrackNewSketchWithPhoto = "NewSketchWithPhoto";
inline constexpr const char* kAnalyticTrackOpenExistingSketch = "OpenExistingSketch";
inline constexpr const char* kAnalyticTrackNewColorTheme = "NewColorTheme";
inline constexpr const char* kAnalyticTrackColorThemesCount = "ColorThemesCount";
// Joined to where the page went by an underscore: "ShareTo_mail".
inline constexpr const char* kAnalyticTrackShareTo = "ShareTo";
inline constexpr const char* kAnalyticTrackPushToVectrane = "PushToVectrane";
// The stylus pen-tip menu: one per opening, sent as the menu starts closing.
inline constexpr const char* kAnalyticTrackPenTipAbort = "PenTipAbort";
inline constexpr const char* kAnalyticTrackPenTipColorSelected = "PenTipColorSelected";
inline constexpr const char* kAnalyticTrackPenTipToolSelected = "PenTipToolSelected";
inline constexpr const char* kAnalyticTrackPenTipSizeSelected = "PenTipSizeSelected";
inline constexpr const char* kAnalyticTrackPenTipOpacitySelected = "PenTipOpacitySelected";

// Context keys.
inline constexpr const char* kAnalyticContextStylusName = "StylusName";
inline constexpr const char* kAnalyticContextAssetType = "AssetType";
inline constexpr const char* kAnalyticContextThemesCount = "ThemesCount";

// Privacy statuses.
inline constexpr std::int32_t kAnalyticPrivacyUnknown = 0;
inline constexpr std::int32_t kAnalyticPrivacyOptedIn = 1;
inline constexpr std::int32_t kAnalyticPrivacyOptedOut = 2;

// What the analytics subsystem provides.
class IAnalyticService {
public:
    virtual ~IAnalyticService() = default;
    virtual void startDataCollection() = 0;
    virtual std::int32_t privacyStatus() = 0;
    // Called with 0, 1 or 2 only.
    virtual void updatePrivacyStatus(std::int32_t status) = 0;
    // Sent only while the user has opted in; that decision is the implementation's.
    virtual void trackActionWithIdContextData(const std::string& actionId, const ns::Dictionary& contextData) = 0;
};

class AnalyticService {
public:
    AnalyticService() = delete;

    static void startDataCollection();
    // 0 not decided, 1 opted in, 2 opted out (also while no implementation is installed).
    static std::int32_t privacyStatus();
    // Other values than 0, 1 and 2 are ignored.
    static void updatePrivacyStatus(std::int32_t status);
    static void trackActionWithId(const std::string& actionId);
    static void trackActionWithIdContextData(const std::string& actionId, const ns::Dictionary& contextData);
    // "NewColorTheme" when a theme was made, then always "ColorThemesCount" with the number of themes.
    static void trackThemesCreated(unsigned count, bool newTheme);

    // The slot; null empties it.
    static std::shared_ptr<IAnalyticService> implementation();
    static void setImplementation(std::shared_ptr<IAnalyticService> implementation);
};
