#pragma once
// The application's tool state (selected tool, brush slots, bucket, eraser, toolbar side, post-fit
// option, stroke counter, clipboard) remembered under the settings key "appData", and the drawing and
// stylus preferences, which live only in the settings storage: every preference read goes to the
// storage and every write straight back, so a value changed outside the application is seen at once.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/Classes/model/clipboard_data.h"
#include "app/Classes/model/model_settings_storage.h"
#include "app/Classes/model/paint_bucket_settings_data.h"
#include "app/Classes/model/stroke_settings_data.h"
#include "app/Classes/model/version_state.h"
#include "platform/foundation/object.h"

namespace store {
class ManagedObjectContext;
}
class ModelStorage;

class AppData;
using AppDataPtr = std::shared_ptr<AppData>;

class AppData : public ns::Object {
public:
    static constexpr const char* kAppDataKey = "appData";

    AppData();

    // Defaults, then the toolbar side of a legacy "AppData" record (which is deleted from the
    // context), then the remembered "appData" of the storage's settings.
    static AppDataPtr createAppDataWithStorage(ModelStorage& storage);
    static AppDataPtr createAppData(const std::shared_ptr<ModelSettingsStorage>& settings,
                                    const std::shared_ptr<store::ManagedObjectContext>& context);

    // --- Tool state ------------------------------------------------------------------------
    void setDefaultToolSettings();
    static StrokeSettingsDataPtr setDefaultPencilSettings();
    static StrokeSettingsDataPtr setDefaultBrushSettings();
    static StrokeSettingsDataPtr setDefaultMarkerSettings();
    static StrokeSettingsDataPtr setDefaultPenSettings();
    static StrokeSettingsDataPtr defaultSettingsForBrushToolType(const std::string& type);

    StrokeSettingsDataPtr settingsForBrush(const std::string& tool) const;
    void setSettingsForBrush(StrokeSettingsDataPtr settings, const std::string& tool);
    const std::string& activeBrushTool() const;
    static bool isBrushTool(const std::string& tool);
    bool isBrushToolSelected() const { return isBrushTool(*toolSelected_); }

    void setStrokePostFitOption(std::int32_t option);
    std::string strokePostFitToString() const;
    static std::int32_t strokePostFitFromString(const std::string& text);

    // Writes "appData" into the settings; the store synchronises after its save.
    void prepareForSave();
    void resume(const std::shared_ptr<ModelSettingsStorage>& settings);

    const std::shared_ptr<ClipboardData>& clipboardData() const { return clipboardData_; }
    void setClipboardData(std::shared_ptr<ClipboardData> data);
    float eraserSize() const { return eraserSize_; }
    void setEraserSize(float size);
    const StrokeSettingsDataPtr& brush1Settings() const { return brushSettings_[0]; }
    const StrokeSettingsDataPtr& brush2Settings() const { return brushSettings_[1]; }
    const StrokeSettingsDataPtr& brush3Settings() const { return brushSettings_[2]; }
    const StrokeSettingsDataPtr& brush4Settings() const { return brushSettings_[3]; }
    void setBrush1Settings(StrokeSettingsDataPtr s) { setSlot(0, std::move(s)); }
    void setBrush2Settings(StrokeSettingsDataPtr s) { setSlot(1, std::move(s)); }
    void setBrush3Settings(StrokeSettingsDataPtr s) { setSlot(2, std::move(s)); }
    void setBrush4Settings(StrokeSettingsDataPtr s) { setSlot(3, std::move(s)); }
    const StrokeSettingsDataPtr& activeBrushSettings() const { return activeBrushSettings_; }
    void setActiveBrushSettings(StrokeSettingsDataPtr settings);
    const PaintBucketSettingsDataPtr& paintBucketSettings() const { return paintBucketSettings_; }
    void setPaintBucketSettings(PaintBucketSettingsDataPtr settings);
    bool isStrokePostFit() const { return isStrokePostFit_; }
    void setIsStrokePostFit(bool value) { isStrokePostFit_ = value; }
    bool isPostFitToPreviewPath() const { return isPostFitToPreviewPath_; }
    void setIsPostFitToPreviewPath(bool value) { isPostFitToPreviewPath_ = value; }
    bool fitStrokeWidthsToBezier() const { return fitStrokeWidthsToBezier_; }
    void setFitStrokeWidthsToBezier(bool value) { fitStrokeWidthsToBezier_ = value; }
    std::int32_t strokePostFitOption() const { return strokePostFitOption_; }
    std::int32_t toolbarPosition() const { return toolbarPosition_; }
    void setToolbarPosition(std::int32_t position) { toolbarPosition_ = position; }
    const std::string& toolSelected() const { return *toolSelected_; }
    void setToolSelected(const std::string& tool);
    const std::string& previousTool() const { return *previousTool_; }
    void setPreviousTool(const std::string& tool) { previousTool_ = &sharedTool(tool); }
    const std::string& lastPaintingToolSelected() const { return *lastPaintingTool_; }
    void setLastPaintingToolSelected(const std::string& tool) { lastPaintingTool_ = &sharedTool(tool); }
    const std::string& lastPaintingOrEraserToolSelected() const { return *lastPaintingOrEraserTool_; }
    void setLastPaintingOrEraserToolSelected(const std::string& tool) { lastPaintingOrEraserTool_ = &sharedTool(tool); }
    std::int32_t brushStrokeCounter() const { return brushStrokeCounter_; }
    void setBrushStrokeCounter(std::int32_t count) { brushStrokeCounter_ = count; }
    bool appRatingPerformed() const { return appRatingPerformed_; }
    void setAppRatingPerformed(bool value) { appRatingPerformed_ = value; }
    // The upsell screen was dismissed once: kept under its own settings key, written to disk when set.
    bool hasViewedUpsellPage() const { return hasViewedUpsellPage_; }
    void setHasViewedUpsellPage(bool value);
    const std::shared_ptr<ModelSettingsStorage>& settings() const { return settings_; }
    void setSettings(std::shared_ptr<ModelSettingsStorage> settings) { settings_ = std::move(settings); }
    // Loaded from the settings on first use (and then saved back, so the key always holds it).
    VersionState& appVersionState();
    void saveVersionState();

    // --- Preferences (no fields: read from and written to the settings each time) -------------
    bool smoothDrawing() const;
    void setSmoothDrawing(bool value);
    float minVelocity() const;
    void setMinVelocity(float value);
    float maxVelocity() const;
    void setMaxVelocity(float value);
    float minVelocityWidth() const;
    void setMinVelocityWidth(float value);
    float velocityFilterLevel() const;
    void setVelocityFilterLevel(float value);
    bool dynamicStrokeSmoothing() const;
    void setDynamicStrokeSmoothing(bool value);
    bool strokeExtendsToFinalPoint() const;
    bool criticallyDamped() const;
    void setCriticallyDamped(bool value);
    float strokeSmoothingMass() const;
    void setStrokeSmoothingMass(float value);
    float widthSmoothingMass() const;
    void setWidthSmoothingMass(float value);
    float dynamicMassFactor() const;
    void setDynamicMassFactor(float value);
    float dynamicMassLimit() const;
    bool fastStroking() const;
    void setFastStroking(bool value);
    bool isBrushStyleMenuEnabled() const;
    bool isPressureFilteringEnabled() const;
    float stylusFilterLevel() const;
    void setStylusFilterLevel(float value);
    bool connectToDistantStyli() const;
    void setConnectToDistantStyli(bool value);
    bool isStylusPressureIndicatorEnabled() const;
    bool enableNonProductionStyli() const;
    bool hideWhatsNewInformationButton() const;
    void setHideWhatsNewInformationButton(bool value);
    std::int32_t documentStorageVersion() const;
    void setDocumentStorageVersion(std::int32_t value);
    // Reads each writable drawing preference and writes it back, so missing keys get their defaults
    // and values stored by other means are brought to the setters' limits and formats.
    void resumeSettings();

private:
    static const std::string& sharedTool(const std::string& tool);
    void setSlot(int index, StrokeSettingsDataPtr settings);
    void declareProperties();

    std::shared_ptr<ClipboardData> clipboardData_;
    bool fitStrokeWidthsToBezier_ = false;
    float eraserSize_ = 0;
    StrokeSettingsDataPtr brushSettings_[4];
    StrokeSettingsDataPtr activeBrushSettings_;
    PaintBucketSettingsDataPtr paintBucketSettings_;
    bool isStrokePostFit_ = false;
    bool isPostFitToPreviewPath_ = true;
    std::int32_t strokePostFitOption_ = 0;
    std::int32_t toolbarPosition_ = 0;
    const std::string* toolSelected_;
    const std::string* previousTool_;
    const std::string* lastPaintingTool_;
    const std::string* lastPaintingOrEraserTool_;
    std::int32_t brushStrokeCounter_ = 0;
    bool appRatingPerformed_ = false;
    bool hasViewedUpsellPage_ = false;
    std::shared_ptr<ModelSettingsStorage> settings_;
    std::optional<VersionState> versionState_;
};
