/*
 * Keeps the tool state in memory and carries it to and from the settings storage. createAppData()
 * sets the defaults, takes over an old toolbar side and lets resume() lay the saved dictionary
 * over both; prepareForSave() builds that dictionary again. The defaults have to come first,
 * because resume() updates the existing brush and bucket objects in place. The active brush is
 * normally one of the four slot objects, shared by pointer, so an edit to it is saved with its
 * slot. Setters of declared properties go through changeValueForKey() under the names given in
 * declareProperties().
 */
#include "app/Classes/model/app_data.h"
#include "app/Classes/model/model_storage.h"

#include <array>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/base/app_data_constants.h"
#include "platform/store/fetch_request.h"
#include "platform/store/managed_object.h"
#include "platform/store/managed_object_context.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"

namespace {
// The position in this array is also the index into brushSettings_, and the strings double as the
// keys of the brushes in the saved dictionary, so reordering the array would pair tools with the
// wrong settings.
const std::array<const std::string*, 4> kBrushTools = {&kBrush1, &kBrush2, &kBrush3, &kBrush4};

// Returns -1 for a tool that is not a brush, such as the eraser; callers test for it before they
// index a slot.
int brushIndex(const std::string& tool) {
    for (int i = 0; i < 4; ++i)
        if (*kBrushTools[i] == tool) return i;
    return -1;
}

const char* const kPaintBucketKey = "paintBucket";
const char* const kInitialToolKey = "initialTool";
const char* const kEraserSizeKey = "eraserSize";
const char* const kToolbarPositionKey = "toolbarPosition";
const char* const kStylusManagerDataKey = "stylusManagerData";
const char* const kBrushStrokeCountKey = "brushStrokeCount";
const char* const kAppRatingPerformedKey = "appRatingPerformed";
const char* const kStrokePostFitKey = "strokePostFit";
// This key and the next name entries of the settings storage itself; the ones above are entries
// inside the "appData" dictionary.
const char* const kVersionStateKey = "versionState";
const char* const kHasViewedUpsellPageKey = "hasViewedUpsellPage";

// Builds a new object on each call, so two slots filled from the same defaults can still be edited
// separately.
StrokeSettingsDataPtr makeBrush(const std::string& type, float size, float yScale, float angle, std::int32_t velocity,
                                float taper, KPXColorValuePtr color, float fidelity, float opacity) {
    auto s = std::make_shared<StrokeSettingsData>();
    s->setBrushType(type);
    s->setBrushSize(size);
    s->setBrushYScale(yScale);
    s->setBrushAngle(angle);
    s->setVelocityType(velocity);
    s->setTaperLength(taper);
    s->setColor(std::move(color));
    s->setFidelity(fidelity);
    s->setOpacity(opacity);
    return s;
}
}  // namespace

// The tool pointers are dereferenced by their getters and must never be null, hence the first
// brush from the start. The brush and bucket settings stay null until setDefaultToolSettings() has
// run.
AppData::AppData()
    : toolSelected_(&kBrush1), previousTool_(&kBrush1), lastPaintingTool_(&kBrush1), lastPaintingOrEraserTool_(&kBrush1) {
    declareProperties();
}

void AppData::declareProperties() {
    declareProperty("toolSelected", [this] { return ns::Variant(*toolSelected_); });
    declareProperty("activeBrushSettings", [this] { return ns::Variant(activeBrushSettings_); });
    // The index is captured by value because the getter runs after the loop has ended; i = 0 gives
    // "brush1Settings", the same name setSlot() builds.
    for (int i = 0; i < 4; ++i)
        declareProperty("brush" + std::to_string(i + 1) + "Settings", [this, i] { return ns::Variant(brushSettings_[i]); });
    declareProperty("paintBucketSettings", [this] { return ns::Variant(paintBucketSettings_); });
    declareProperty("eraserSize", [this] { return ns::Variant(eraserSize_); });
    declareProperty("hasViewedUpsellPage", [this] { return ns::Variant(hasViewedUpsellPage_); });
    declareProperty("clipboardData", [this] { return ns::Variant(clipboardData_); });
    // The preference getter dereferences settings_, so the property answers false while no storage
    // is attached.
    declareProperty("isStylusPressureIndicatorEnabled",
                    [this] { return ns::Variant(settings_ && isStylusPressureIndicatorEnabled()); });
}



AppDataPtr AppData::createAppData(const std::shared_ptr<ModelSettingsStorage>& settings,
                                  const std::shared_ptr<store::ManagedObjectContext>& context) {
    auto data = std::make_shared<AppData>();
    data->setDefaultToolSettings();
    if (context) {
        // Earlier versions kept the toolbar side in a store record; take it over once.
        ns::ErrorPtr error;
        store::FetchRequest request("AppData");
        if (auto records = context->executeFetchRequest(request, &error); records && !records->empty()) {
            const auto& record = records->front();
            // A failure while reading the old value leaves the default side in place, and the
            // record is still deleted below.
            try {
                ns::Variant position = record->valueForKey("toolbarPosition");
                if (!position.isNil() && position.value().isNumber()) {
                    std::int64_t side = position.integerValue();
                    if (side == 0 || side == 1) data->setToolbarPosition(static_cast<std::int32_t>(side));
                }
            } catch (const std::exception&) {
            }
            // Removes the record from the context only; nothing here saves the context.
            context->deleteObject(record);
        }
    }
    // Runs after the old record has been read, so a side saved in "appData" wins over the one
    // taken from the record.
    data->resume(settings);
    data->settings_ = settings;
    // Assigned directly, because setHasViewedUpsellPage() would write the value just read back to
    // the storage and synchronise it.
    if (settings) data->hasViewedUpsellPage_ = settings->boolForKeyDefaultValue(kHasViewedUpsellPageKey, false);
    // The clipboard has no entry in the saved dictionary, so it begins with a new object each
    // time.
    data->setClipboardData(std::make_shared<ClipboardData>());
    return data;
}

// Despite its name this changes no state: like the three functions below it, it returns a new
// object, which the caller puts into a slot.
StrokeSettingsDataPtr AppData::setDefaultPencilSettings() {
    return makeBrush(kBrushToolTypePencil, kInitBrushSize, kMaxBrushYScale, 0, 0, kMinBrushTaperLength,
                     AppDataConstants::initBrushColor(), kMediumBrushFidelity, kInitBrushOpacity);
}

StrokeSettingsDataPtr AppData::setDefaultBrushSettings() {
    return makeBrush(kBrushToolTypeBrush, 15.0f, kMaxBrushYScale, 0, 2, kMaxBrushTaperLength / 2.0f,
                     AppDataConstants::initSwatchColor3(), kMediumBrushFidelity, kMaxBrushOpacity);
}

// The green part is 240 / 255, about 0.94; the float literals matter, as integer division would
// give 0.
StrokeSettingsDataPtr AppData::setDefaultMarkerSettings() {
    return makeBrush(kBrushToolTypeMarker, 40.0f, kMaxBrushYScale / 2.0f, 90.0f, 0, kMinBrushTaperLength,
                     KPXColorValue::colorWithRedGreenBlue(1.0f, 240.0f / 255.0f, 0.0f), kMaxBrushFidelity, 0.7f);
}

StrokeSettingsDataPtr AppData::setDefaultPenSettings() {
    return makeBrush(kBrushToolTypePen, 30.0f, 0.2f, 45.0f, 2, kMinBrushTaperLength,
                     KPXColorValue::colorWithRedGreenBlue(0, 0, 0), kMediumBrushFidelity, kMaxBrushOpacity);
}

// Takes a brush type, not a slot identifier, and returns null for an unknown type, so the caller
// has to check the result.
StrokeSettingsDataPtr AppData::defaultSettingsForBrushToolType(const std::string& type) {
    if (type == kBrushToolTypePencil) return setDefaultPencilSettings();
    if (type == kBrushToolTypeBrush) return setDefaultBrushSettings();
    if (type == kBrushToolTypeMarker) return setDefaultMarkerSettings();
    if (type == kBrushToolTypePen) return setDefaultPenSettings();
    return nullptr;
}

// Resets the tool state only: the clipboard, the upsell answer, the version state and the stored
// preferences are left alone.
void AppData::setDefaultToolSettings() {
    setBrush1Settings(setDefaultPencilSettings());
    setBrush2Settings(setDefaultBrushSettings());
    setBrush3Settings(setDefaultMarkerSettings());
    setBrush4Settings(setDefaultPenSettings());
    // Must follow the four slot setters, since it shares the object that slot 0 holds at this
    // moment; activeBrushTool() depends on that identity.
    setActiveBrushSettings(brushSettings_[0]);
    setToolSelected(kBrush1);
    setPreviousTool(kBrush1);
    setLastPaintingToolSelected(kBrush1);
    setLastPaintingOrEraserToolSelected(kBrush1);
    // An existing bucket object is kept and changed in place, so whoever already holds the pointer
    // sees the reset values too.
    if (!paintBucketSettings_) setPaintBucketSettings(std::make_shared<PaintBucketSettingsData>());
    paintBucketSettings_->setColor(AppDataConstants::initSwatchColor2());
    paintBucketSettings_->setOpacity(kMaxBrushOpacity);
    setEraserSize(kInitEraserSize);
    setToolbarPosition(0);
    setStrokePostFitOption(0);
    setBrushStrokeCounter(0);
    setAppRatingPerformed(false);
}

const std::string& AppData::sharedTool(const std::string& tool) {
    // A new tool identifier has to be added here, otherwise selecting it would silently select the
    // first brush.
    static const std::array<const std::string*, 11> all = {&kBrush1, &kBrush2,     &kBrush3, &kBrush4,
                                                            &kColorCapture, &kCopyPaste, &kEraser, &kEyedropper,
                                                            &kMove,   &kPan,        &kPaintBucket};
    for (const std::string* shared : all)
        if (*shared == tool) return *shared;
    // Only the shared identifiers are tools; anything else is kept as the first brush so the tool
    // fields never point at a caller's temporary.
    return kBrush1;
}

// Swaps the slot's object and leaves activeBrushSettings_ as it was. When the replaced slot is the
// active one, the caller must also call setActiveBrushSettings(), or activeBrushTool() no longer
// finds the slot.
void AppData::setSlot(int index, StrokeSettingsDataPtr settings) {
    changeValueForKey("brush" + std::to_string(index + 1) + "Settings",
                      [&] { brushSettings_[index] = std::move(settings); });
}

// Hands out the slot's own object, not a copy, so changes made through it reach the next save. The
// result is null for tools that are not brushes.
StrokeSettingsDataPtr AppData::settingsForBrush(const std::string& tool) const {
    int i = brushIndex(tool);
    return i < 0 ? nullptr : brushSettings_[i];
}

// A tool that is not a brush is ignored without any notice.
void AppData::setSettingsForBrush(StrokeSettingsDataPtr settings, const std::string& tool) {
    int i = brushIndex(tool);
    if (i >= 0) setSlot(i, std::move(settings));
}

// Compares pointers, not values, so two slots with equal settings are still told apart. With no
// active settings, or an object that sits in no slot, the answer is the first brush.
const std::string& AppData::activeBrushTool() const {
    for (int i = 0; i < 4; ++i)
        if (activeBrushSettings_ && brushSettings_[i] == activeBrushSettings_) return *kBrushTools[i];
    return kBrush1;
}

bool AppData::isBrushTool(const std::string& tool) { return brushIndex(tool) >= 0; }

// Derives the three flags from the option: 0 gives no fit, with the preview path flag left on; 1
// gives a fit to the raw data including stroke widths; 2 gives a fit to the preview path without
// widths. The separate flag setters do not change the option, and only the option is saved.
void AppData::setStrokePostFitOption(std::int32_t option) {
    strokePostFitOption_ = option;
    isStrokePostFit_ = option != 0;
    isPostFitToPreviewPath_ = option != 1;
    fitStrokeWidthsToBezier_ = option == 1;
}

// Any option other than 1 or 2 becomes "noPostFit" and therefore comes back as 0 after a restart.
std::string AppData::strokePostFitToString() const {
    if (strokePostFitOption_ == 2) return "fitPreviewPoints";
    if (strokePostFitOption_ == 1) return "fitRawData";
    return "noPostFit";
}

// The strings must match those of strokePostFitToString(); unknown text counts as no fit.
std::int32_t AppData::strokePostFitFromString(const std::string& text) {
    if (text == "fitRawData") return 1;
    if (text == "fitPreviewPoints") return 2;
    return 0;
}

void AppData::setClipboardData(std::shared_ptr<ClipboardData> data) {
    changeValueForKey("clipboardData", [&] { clipboardData_ = std::move(data); });
}

void AppData::setEraserSize(float size) {
    changeValueForKey("eraserSize", [&] { eraserSize_ = size; });
}

void AppData::setActiveBrushSettings(StrokeSettingsDataPtr settings) {
    changeValueForKey("activeBrushSettings", [&] { activeBrushSettings_ = std::move(settings); });
}

void AppData::setPaintBucketSettings(PaintBucketSettingsDataPtr settings) {
    changeValueForKey("paintBucketSettings", [&] { paintBucketSettings_ = std::move(settings); });
}

// The pointer kept is that of the shared constant, so the argument may be a temporary.
void AppData::setToolSelected(const std::string& tool) {
    const std::string* shared = &sharedTool(tool);
    changeValueForKey("toolSelected", [&] { toolSelected_ = shared; });
}

void AppData::setHasViewedUpsellPage(bool value) {
    changeValueForKey("hasViewedUpsellPage", [&] { hasViewedUpsellPage_ = value; });
    // The user's answer: on disk at once, so that neither a quit nor a kill brings the screen back.
    if (settings_) {
        settings_->setBoolForKey(value, kHasViewedUpsellPageKey);
        settings_->synchronize();
    }
}

// Needs settings_ as well as filled brush slots and a bucket, all of which it dereferences.
void AppData::prepareForSave() {
    ns::Dictionary d;
    d[kPaintBucketKey] = ns::Value(paintBucketSettings_->toDictionary());
    for (int i = 0; i < 4; ++i) d[*kBrushTools[i]] = ns::Value(brushSettings_[i]->toDictionary());
    // The active brush is stored, not the selected tool: someone who quits with the eraser
    // selected starts again with the brush used before it.
    d[kInitialToolKey] = ns::Value(activeBrushTool());
    d[kEraserSizeKey] = ns::Value(eraserSize_);
    // Reduced to 0 or 1, the only sides resume() accepts.
    d[kToolbarPositionKey] = ns::Value(toolbarPosition_ != 0 ? 1 : 0);
    d[kStylusManagerDataKey] = ns::Value(STYStylusManager::instance()->toDictionary());
    d[kBrushStrokeCountKey] = ns::Value(brushStrokeCounter_);
    d[kAppRatingPerformedKey] = ns::Value(appRatingPerformed_);
    d[kStrokePostFitKey] = ns::Value(strokePostFitToString());
    ns::Value value(std::move(d));
    // Saved every few seconds while the user draws: an unchanged tool state is not written again.
    if (settings_->objectForKey(kAppDataKey) == value) return;
    settings_->setObjectForKey(std::move(value), kAppDataKey);
}

// Reads from its argument and not from settings_, which createAppData() attaches only afterwards.
// A missing entry keeps the value already set.
void AppData::resume(const std::shared_ptr<ModelSettingsStorage>& settings) {
    if (!settings) return;
    ns::Value data = settings->objectForKey(kAppDataKey);
    // Entries of an unexpected kind are skipped one by one rather than failing the whole restore.
    if (!data.isDictionary()) return;
    // The slot objects are filled in place, so an active brush that shares one of them stays
    // linked to its slot.
    for (int i = 0; i < 4; ++i)
        if (const ns::Value* v = data.find(*kBrushTools[i]); v && v->isDictionary()) brushSettings_[i]->fromDictionary(*v);
    if (const ns::Value* v = data.find(kPaintBucketKey); v && v->isDictionary()) paintBucketSettings_->fromDictionary(*v);
    if (const ns::Value* v = data.find(kEraserSizeKey); v && v->isNumber())
        setEraserSize(static_cast<float>(v->realValue()));
    // A name that is not one of the four brushes leaves the tool fields as they were; a valid one
    // sets all four of them and the active settings together.
    if (const ns::Value* v = data.find(kInitialToolKey); v && v->isString()) {
        int i = brushIndex(v->stringValue());
        if (i >= 0) {
            const std::string& tool = *kBrushTools[i];
            setToolSelected(tool);
            setPreviousTool(tool);
            setLastPaintingToolSelected(tool);
            setLastPaintingOrEraserToolSelected(tool);
            setActiveBrushSettings(settingsForBrush(tool));
        }
    }
    if (const ns::Value* v = data.find(kToolbarPositionKey); v && v->isNumber()) {
        // Checked at 64 bits before narrowing, because a value such as 4294967296 would otherwise
        // turn into 0 and pass.
        std::int64_t side = v->integerValue();
        if (side == 0 || side == 1) setToolbarPosition(static_cast<std::int32_t>(side));
    }
    // The stylus manager is a single shared instance, so this restore reaches beyond the AppData
    // object.
    if (const ns::Value* v = data.find(kStylusManagerDataKey); v && v->isDictionary())
        STYStylusManager::instance()->fromDictionary(v->dictionaryValue());
    if (const ns::Value* v = data.find(kBrushStrokeCountKey); v && v->isNumber())
        setBrushStrokeCounter(static_cast<std::int32_t>(v->integerValue()));
    if (const ns::Value* v = data.find(kAppRatingPerformedKey); v && v->isNumber()) setAppRatingPerformed(v->boolValue());
    if (const ns::Value* v = data.find(kStrokePostFitKey); v && v->isString())
        setStrokePostFitOption(strokePostFitFromString(v->stringValue()));
}

// The loaded state is cached, so later changes to the stored entry are not picked up. Changes made
// through the returned reference are stored only when saveVersionState() is called.
VersionState& AppData::appVersionState() {
    if (!versionState_) {
        versionState_.emplace(settings_ ? settings_->objectForKey(kVersionStateKey) : ns::Value());
        saveVersionState();
    }
    return *versionState_;
}

// Does nothing until appVersionState() has loaded a state and a storage is attached, so it cannot
// overwrite the entry with an empty state.
void AppData::saveVersionState() {
    if (versionState_ && settings_) settings_->setObjectForKey(ns::Value(versionState_->dictionary()), kVersionStateKey);
}

AppDataPtr AppData::createAppDataWithStorage(ModelStorage& storage) {
    return createAppData(storage.settings(), storage.context());
}
