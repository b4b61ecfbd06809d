/*
 * Starts a brush or eraser stroke on the active drawing layer and works out its width, nib shape,
 * taper and fitting values from the active brush record. A begin first flushes a waiting commit,
 * then sets up the shared session's builder, opens an undoable edit, starts the session and gives
 * the builder its first sample. On success the edit is still open on return, and later stroke
 * commands find it through the session. A failure after the first checks drops the edit, stops the
 * session and is shown to the user.
 */
#include <cmath>
#include <exception>
#include <stdexcept>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/commands/stroke_commands.h"
#include "app/Classes/control/commands/stroke_session.h"
#include "app/Classes/control/commands/stroke_target.h"
#include "framework/Classes/iosplus/kpx_geometry_functions.h"
#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_space.h"
#include "xplat/libs/sketch/v1/src/base/platform/fault.h"
#include "xplat/libs/sketch/v1/src/base/platform/ns_error_with_exception.h"
#include "xplat/libs/sketch/v1/src/operators/inputfilters/dyna_draw_point_stream.h"

namespace {

constexpr const char* kBeginFailed = "$$$/BeginStrokeHandler/Failed=Could not draw";
constexpr float kDegreesPerRadian = 57.29578f;
// The thinnest brush sample by pressure, before the brush's minimum width applies.
constexpr float kMinSampleWidth = 0.1f;

// The pointer is borrowed and is null without a model, app data or active record, so callers test
// it and use it at once.
const StrokeSettingsData* activeSettings() {
    auto model = Model::instance();
    if (!model || !model->appData()) return nullptr;
    return model->appData()->activeBrushSettings().get();
}

// Written so that a NaN width also gives the minimum, because the comparison is then false.
float atLeastMinSample(float width) { return width > kMinSampleWidth ? width : kMinSampleWidth; }

operators::inputfilters::DynaDrawPointStream* makeInputFilter(const AppData& data, float inputScale) {
    using operators::inputfilters::DynaDrawPointStream;
    auto* filter = new DynaDrawPointStream();
    // The first two channels share the stroke mass and the third takes the width mass. The mass
    // limit grows with the input scale: a limit of 10 at scale 2 is passed as 20.
    const float strokeMass = data.strokeSmoothingMass();
    // The plain algorithm reads the drag; the filter's own default is used for the channels beyond x.
    filter->setParameters(data.criticallyDamped() ? DynaDrawPointStream::CriticallyDamped : DynaDrawPointStream::Plain,
                          DynaDrawPointStream::Vec4{strokeMass, strokeMass, data.widthSmoothingMass(), 0},
                          data.dynamicMassFactor(), inputScale, inputScale * data.dynamicMassLimit(),
                          DynaDrawPointStream::Vec4{0.5f, 0.5f, 0.5f, 0.5f});
    return filter;
}

// Sets every option for each stroke, even a null filter when dynamic smoothing is off, because the
// session's builder may still carry the options of an earlier stroke.
void configureBuilder(operators::StrokeBuilder& builder, const AppData& data, bool eraser, float inputScale) {
    builder.setInterpolator(data.smoothDrawing() ? operators::PointSampleInterpolator::Cubic
                                                 : operators::PointSampleInterpolator::Linear);
    builder.setFilteredPointStream(data.dynamicStrokeSmoothing() ? makeInputFilter(data, inputScale) : nullptr);
    // An eraser never tapers, but its fidelity still comes from the active brush.
    builder.setFittingParameters(BeginStrokeCommand::mapBrushFidelity(), 0.5f, BeginStrokeCommand::mapBrushSmoothness(),
                                 4, data.fitStrokeWidthsToBezier(), eraser ? 0.0f : BeginStrokeCommand::mapTaper(),
                                 data.isStrokePostFit(), data.isPostFitToPreviewPath());
}

// Falls back to black when the brush has no colour. The brush's opacity takes the place of the
// alpha in either case.
geom::Vector<4, float> strokeColour(const StrokeSettingsData& settings) {
    geom::Vector<4, float> colour{0, 0, 0, settings.opacity()};
    if (settings.color()) {
        auto rgb = KPXColorSpace::defaultRGB()->convert(*settings.color());
        colour = {rgb->component(0), rgb->component(1), rgb->component(2), settings.opacity()};
    }
    return colour;
}

}  // namespace

void BeginStrokeCommand::performWithPointPressureToolAndInputScale(cg::Point point, float pressure,
                                                                   const std::string& tool, float inputScale) {
    // Quick handwriting begins the next stroke before the last one's commit has had its display refresh.
    EndStrokeCommand::commitWaitingStroke();
    // Looked up only after the waiting commit, so that the checks below see the page as that
    // commit left it. An edit that is still open makes this begin do nothing.
    auto target = activeDrawingLayer();
    if (!target || !target->layer->visible() || target->state->editInProgress()) return;
    PageEditState& state = *target->state;
    artwork::Layer& layer = *target->layer;
    AppData& data = strokeAppData();
    StrokeSession& session = StrokeSession::shared();
    try {
        const bool eraser = tool == kEraser;
        if (!AppData::isBrushTool(tool) && !eraser) throw std::logic_error("brush or eraser must be selected");
        session.toolWasEraser = eraser;
        session.beginningScale = inputScale;
        // Seeded only when empty: a cancel that was told to keep the cache leaves its samples here
        // for the stroke that follows.
        if (!session.strokeCache) session.strokeCache.emplace(1, StrokeData{point, pressure});

        operators::StrokeBuilder& builder = session.builder();
        configureBuilder(builder, data, eraser, inputScale);
        // The edit must be open before the builder touches the layer, so that the catch block can
        // take back whatever a failed begin left there.
        if (auto error = state.beginEditingCanUndo(&layer, true)) throw base::Fault(error);
        session.start(layer);

        const geom::Vector<2, float> at{static_cast<float>(point.x), static_cast<float>(point.y)};
        if (!eraser) {
            const StrokeSettingsData& settings = *data.activeBrushSettings();
            const float width = mapPressureToWidth(pressure);
            const float yScale = mapYScale(settings.brushYScale(), width);
            state.setIsStroking(true);
            // The brush angle is in degrees and the view's rotation in radians: 30 degrees in a
            // view turned by pi / 2 gives 120.
            const float angle = settings.brushAngle() +
                                static_cast<float>(kpx::CGAffineTransformGetRotation(state.viewTransform())) *
                                    kDegreesPerRadian;
            builder.beginBrush(layer, at, strokeColour(settings), width, {1.0f, yScale}, angle);
            // Counted after beginBrush has returned, so a begin that throws is not counted, and
            // neither is an eraser stroke.
            if (!data.appRatingPerformed()) data.setBrushStrokeCounter(data.brushStrokeCounter() + 1);
        } else {
            builder.beginEraser(layer, at, eraserSampleWidth());
        }
    } catch (const std::exception& e) {
        // Also reached when the tool check or the builder setup throws, which is before the edit
        // was opened.
        state.abortEditing();
        // No stroke is under way, so nothing is being stroked either.
        state.setIsStroking(false);
        session.stop();
        presentError(kpx::NSCommandFailed(kBeginFailed, base::NSErrorWithException(e)));
    }
}

void BeginStrokeCommand::performWithPointPressure(cg::Point point, float pressure) {
    auto model = Model::instance();
    if (!model || !model->appData()) return;
    const std::string tool = model->appData()->toolSelected();
    performWithPointPressureToolAndInputScale(point, pressure, tool, 1.0f);
}

// Grows more slowly than the brush: the largest size gives 10 * kMaxBrushSize * taperLength, and
// half that size still gives about 62 percent of it, as 0.5 to the power 0.7 is 0.62.
float BeginStrokeCommand::mapTaper() {
    const StrokeSettingsData* settings = activeSettings();
    if (!settings) return 0;
    const double size = settings->brushSize();
    return static_cast<float>(kMaxBrushSize * 5.0 * std::pow(size / kMaxBrushSize, 0.7) *
                              (static_cast<double>(settings->taperLength()) * 2.0));
}

float BeginStrokeCommand::mapBrushSmoothness() { return 0.000001f; }

// Only exactly 0 and exactly 1 pick the outer values; anything else, 0.99 included, gives 4.
// Without settings the medium fidelity goes through the same tests.
float BeginStrokeCommand::mapBrushFidelity() {
    const StrokeSettingsData* settings = activeSettings();
    const float fidelity = settings ? settings->fidelity() : kMediumBrushFidelity;
    if (fidelity == 0.0f) return 8.0f;
    if (fidelity == 1.0f) return 0.5f;
    return 4.0f;
}

// The larger of the pressure width and a floor, which is a percentage of the brush size but at
// least kMinBrushSize. With size 20 and a minimum of 30 percent the floor is 6: pressure 0.5 gives
// 10, while pressure 0.1 would give 2 and is raised to 6.
float BeginStrokeCommand::mapPressureToWidth(float pressure) {
    const StrokeSettingsData* settings = activeSettings();
    if (!settings) return kMinBrushSize;
    const float size = settings->brushSize();
    const float byPressure = atLeastMinSample(pressure * size);
    float least = size * strokeAppData().minVelocityWidth() / 100.0f;
    if (least < kMinBrushSize) least = kMinBrushSize;
    return byPressure > least ? byPressure : least;
}

// Expects a width from mapPressureToWidth, which is at least kMinBrushSize, so the raised scale
// never exceeds 1.
float BeginStrokeCommand::mapYScale(float yScale, float width) {
    // The minor axis of the nib is never thinner than the thinnest brush.
    return yScale * width < kMinBrushSize ? kMinBrushSize / width : yScale;
}
