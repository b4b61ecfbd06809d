/*
 * Describes the canvas rectangle as a small outline program, plays it into a figure's path and
 * adds the filled figure to a newly created layer. The fill is recorded as an edit of that layer,
 * and the layer is inserted into the drawing only after the edit has been kept. A failure before
 * then is shown and leaves the drawing's layer order as it was.
 */
#include "app/Classes/control/commands/change_background_color_command.h"

#include <exception>
#include <vector>

#include "app/Classes/base/app_data_constants.h"
#include "app/Classes/control/commands/auto_undoable_edits_group.h"
#include "app/Classes/control/commands/open_page_layers.h"
#include "app/Classes/control/commands/stroke_target.h"
#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_space.h"
#include "xplat/libs/sketch/v1/src/base/platform/ns_error_with_exception.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"

namespace {

constexpr const char* kBackgroundFailed = "$$$/ChangeBackgroundColorCommandFailed/Failed=Could not change background color";

// The opcodes of an outline program; each is followed by its points' coordinates.
constexpr float kMoveTo = 1000000;
constexpr float kLineTo = 2000000;
constexpr float kCurveTo = 3000000;
constexpr float kEnd = 4000000;

// The canvas, centred on the origin.
std::vector<float> canvasOutline() {
    // A canvas of 1000 by 800 gives corners from (-500, -400) to (500, 400).
    const cg::Size canvas = AppDataConstants::canvasSize();
    const float w = static_cast<float>(canvas.width) / 2;
    const float h = static_cast<float>(canvas.height) / 2;
    return {kMoveTo, -w, -h, kLineTo, w, -h, kLineTo, w, h, kLineTo, -w, h, kEnd};
}

// Runs the program into the path, each point mapped by `map`.
template <class Map>
void runOutline(const std::vector<float>& program, shapes::Path& path, Map map) {
    // The loop has no step of its own because instructions differ in length: a move or line takes
    // 3 numbers, a curve 7 and the end 1. A program must hold all the coordinates its opcodes call
    // for.
    for (std::size_t i = 0; i < program.size();) {
        const float op = program[i++];
        auto next = [&] {
            const shapes::Path::Point p = map(program[i], program[i + 1]);
            i += 2;
            return p;
        };
        // Exact comparison works because a float holds these whole numbers exactly. Coordinates
        // are consumed by next(), so they are not tested as opcodes.
        if (op == kMoveTo) {
            path.moveTo(next());
        } else if (op == kLineTo) {
            path.lineTo(next());
        } else if (op == kCurveTo) {
            // Read in separate statements, since C++ does not fix the order in which the arguments
            // of one call are evaluated and the points could be swapped.
            const auto c1 = next();
            const auto c2 = next();
            path.curveTo(c1, c2, next());
        } else {
            break;
        }
    }
}

// The selected tool's colour with its opacity as alpha.
geom::Vector<4, float> currentToolColor(AppData& data) {
    KPXColorValuePtr color;
    float opacity = 1;
    if (data.toolSelected() == "paintBucket") {
        color = data.paintBucketSettings()->color();
        opacity = data.paintBucketSettings()->opacity();
    } else {
        color = data.activeBrushSettings()->color();
        opacity = data.activeBrushSettings()->opacity();
    }
    const KPXColorValuePtr rgb = KPXColorSpace::defaultRGB()->convert(*color);
    // Points into the converted colour, so rgb has to stay alive until the vector is built.
    const float* c = rgb->components();
    return geom::Vector<4, float>(c[0], c[1], c[2], opacity);
}

}  // namespace

void ChangeBackgroundColorCommand::perform() {
    auto state = openEditState();
    if (!state || state->editInProgress()) return;
    try {
        artwork::Artwork& drawing = openPageArtwork(*state);
        auto layer = drawing.createLayer();
        // Read before the edit opens, so a failure here has nothing to roll back.
        const geom::Vector<4, float> color = currentToolColor(strokeAppData());
        AutoUndoableEditsGroup edit(state, *layer);
        addFilledRectangleToLayerAtPointScaleColor(*layer, {0, 0}, 1, color);
        // Throws when the edit cannot be closed, which skips the insertion below.
        edit.finish(true);
        // Index 0 is the photo layer, so photo, A, B becomes photo, new, A, B.
        drawing.layers().insertChild(drawing.layers().beginAt(1), *layer);
    } catch (const std::exception& e) {
        presentError(kpx::NSCommandFailed(kBackgroundFailed, base::NSErrorWithException(e)));
    }
}

// Opens no edit itself; a caller that wants the fill to be undoable opens one first, as perform
// does.
void ChangeBackgroundColorCommand::addFilledRectangleToLayerAtPointScaleColor(artwork::Layer& layer, cg::Point point,
                                                                               float scale,
                                                                               const geom::Vector<4, float>& color) {
    shapes::Figure figure;
    figure.mutablePaint().makeFill(color);
    const float px = static_cast<float>(point.x);
    const float py = static_cast<float>(point.y);
    // With a canvas 1000 wide, point x 10 and scale 0.5, the fill runs from -240 to 260.
    runOutline(canvasOutline(), figure.mutablePath(),
               [&](float x, float y) { return shapes::Path::Point(px + scale * x, py + scale * y); });
    auto graphic = graphics::FigureGraphic::create(nullptr);
    graphic->setFigure(figure);
    layer.addChild(*graphic);
}
