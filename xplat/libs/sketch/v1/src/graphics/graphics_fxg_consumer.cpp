/*
 * Turns the XML of a drawing file into calls on a GraphicsFactory. Parser receives the SAX events
 * and keeps a stack of ElementParser objects above a root entry that stays. Groups reach the
 * factory when they open and again when they close, figures and images only when they close. The
 * parsers share one ParserState, whose view transform is set when the Graphic element starts,
 * before any content inside it is mapped. An exception in a callback stops the reading, and
 * GraphicsFXGConsumer::parse reports it as a Fault. parseVersion uses a separate reader that stops
 * at the root element.
 */
#include "xplat/libs/sketch/v1/src/graphics/graphics_fxg_consumer.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "xplat/libs/sketch/v1/src/base/numbers.h"
#include "xplat/libs/sketch/v1/src/base/platform/fault.h"
#include "xplat/libs/sketch/v1/src/graphics/drawing_file_limits.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/graphics_fxg_producer.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/graphics/image_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/image_source.h"
#include "xplat/libs/sketch/v1/src/graphics/sax_reader.h"
#include "xplat/libs/sketch/v1/src/shapes/figure.h"

namespace graphics {

namespace fxg {

// The list alternates names and values and ends at a null name; the list itself may be null for an
// element without attributes. A null value comes back as "", so a null result means that the
// attribute is absent.
const char* Attrs::get(const char* name) const {
    if (!attributes_) return nullptr;
    for (const char** a = attributes_; a[0]; a += 2)
        if (std::strcmp(a[0], name) == 0) return a[1] ? a[1] : "";
    return nullptr;
}

void Attrs::getFloat(const char* name, float& out) const {
    if (const char* v = get(name)) {
        std::size_t used = 0;
        out = base::readFloat(v, used);
    }
}

// Reads into a local first so that out keeps its old value when the check throws. When the
// attribute is missing, the value already in out is the one checked.
void Attrs::getFiniteFloat(const char* name, float& out) const {
    float v = out;
    getFloat(name, v);
    if (!drawing_file::isFinite(v)) throw std::runtime_error("Invalid number");
    out = v;
}

void Attrs::getBool(const char* name, bool& out) const {
    if (const char* v = get(name)) out = std::strcmp(v, "true") == 0;
}

void Attrs::getBox(const char* name, geom::Box<float>& out) const {
    const char* v = get(name);
    if (!v) return;
    std::string_view rest(v);
    float n[4];
    for (float& x : n) {
        std::size_t used = 0;
        x = base::readFloat(rest, used);
        rest.remove_prefix(used);
    }
    for (float x : n)
        if (!drawing_file::isFinite(x)) throw std::runtime_error("Invalid number");
    // The file holds a corner and a size, the box holds its edges: "10 20 30 40" becomes x from 10
    // to 40 and y from 20 to 60.
    out = geom::Box<float>(n[0], n[0] + n[2], n[1], n[1] + n[3]);
}

void Attrs::getColor(const char* name, geom::Vector<4, float>& out) const {
    const char* v = get(name);
    if (!v || v[0] != '#') return;
    // Only the low 24 bits count. "#FF8000" gives 255, 128 and 0, hence 1.0, about 0.502 and 0.
    // Text that does not begin with '#' leaves the colour as it was.
    const long rgb = std::strtol(v + 1, nullptr, 16);
    out[0] = float(double((rgb >> 16) & 255) / 255.0);
    out[1] = float(double((rgb >> 8) & 255) / 255.0);
    out[2] = float(double(rgb & 255) / 255.0);
}

namespace {

// A one-character lookahead parser: command_ is the command in force, and 0 means the end of the
// data. Each 'M' opens a new curve, and a curve is all lines or all cubics.
class PathDataParser {
public:
    PathDataParser(std::string_view data, const geom::Affinity<float>& view) : rest_(data), view_(view) {}

    void parse(shapes::Path& path) {
        advance();
        // Data that is empty or does not begin with 'M' adds no curve and is not an error.
        if (command_ != 'M') return;
        for (;;) {
            path.emplace_back();
            shapes::Curve& curve = path.back();
            curve.degree = 1;
            readPoint(curve);
            // Preset so that bare numbers after the first point count as line points: advance
            // leaves command_ alone when no letter follows. "M 0 0 10 0" therefore reads like "M 0
            // 0 L 10 0".
            command_ = 'L';
            advance();
            if (command_ == 'C') {
                curve.degree = 3;
                // Each round takes two control points and an end point, so "M 0 0 C 1 1 2 2 3 3"
                // makes one curve of four points. Numbers after that without a letter start
                // another round.
                while (command_ == 'C') {
                    readPoint(curve);
                    readPoint(curve);
                    readPoint(curve);
                    advance();
                }
            } else if (command_ == 'L') {
                while (command_ == 'L') {
                    readPoint(curve);
                    advance();
                }
            }
            if (command_ == 0) return;
            // Also reached when a curve switches between 'L' and 'C', since a curve has a single
            // degree.
            if (command_ != 'M') throw std::logic_error("Unexpected path data");
        }
    }

private:
    // Skips white space and takes a command letter if one is next. Anything else is left in rest_
    // with command_ unchanged, so a stray character fails in the next readPoint.
    void advance() {
        while (!rest_.empty() && std::isspace(static_cast<unsigned char>(rest_.front()))) rest_.remove_prefix(1);
        if (rest_.empty()) {
            command_ = 0;
        } else if (rest_.front() == 'M' || rest_.front() == 'L' || rest_.front() == 'C') {
            command_ = rest_.front();
            rest_.remove_prefix(1);
        }
    }

    void readPoint(shapes::Curve& curve) {
        std::size_t used = 0;
        const float x = base::readFloat(rest_, used);
        rest_.remove_prefix(used);
        const float y = base::readFloat(rest_, used);
        // One check serves both numbers: if x cannot be read, nothing is removed from rest_, and
        // the read of y fails at the same place.
        if (used == 0) throw std::logic_error("Invalid point data");
        rest_.remove_prefix(used);
        const geom::Vector<2, float> p = view_.apply(geom::Vector<2, float>(x, y));
        // A point outside the drawing space would move or collapse everything else at the next
        // save, which places the file's origin at the drawing's corner.
        if (!drawing_file::isFinite(x) || !drawing_file::isFinite(y) ||
            !drawing_file::isReadableCoordinate(p[0]) || !drawing_file::isReadableCoordinate(p[1]))
            throw std::logic_error("Invalid point data");
        curve.points.push_back(p);
    }

    std::string_view rest_;
    // Held by reference, so the transform must outlive the parser; parsePathData uses the parser
    // only within one call.
    const geom::Affinity<float>& view_;
    char command_ = 0;
};

// The state common to all element parsers of one file. They hold it by reference, so a change made
// by one, such as the view transform, is seen by those created later.
struct ParserState {
    GraphicsFactory& factory;
    std::string baseDirectory;
    geom::Affinity<float> viewTransform = geom::Affinity<float>::identity();
    // Open Group elements.
    int groupDepth = 0;
};

constexpr const char* kMatrixPath = "/transform/Transform/matrix/Matrix";

// An FXG Matrix element: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
void readMatrix(const Attrs& attrs, geom::Affinity<float>& m) {
    attrs.getFiniteFloat("a", m.m00);
    attrs.getFiniteFloat("b", m.m10);
    attrs.getFiniteFloat("c", m.m01);
    attrs.getFiniteFloat("d", m.m11);
    attrs.getFiniteFloat("tx", m.tx);
    attrs.getFiniteFloat("ty", m.ty);
}

// Handles one element and those descendants that get no parser of their own. The path passed in is
// relative to this element, such as "/fill/SolidColor" inside a Path. startElement returns a new
// parser, which the caller then owns, or null to stay in charge; start runs once after creation
// and finish once when the element closes.
class ElementParser {
public:
    explicit ElementParser(ParserState& state) : state_(state) {}
    virtual ~ElementParser() = default;
    virtual void start(const Attrs&) {}
    virtual void finish() {}
    virtual ElementParser* startElement(const std::string& path, const Attrs& attrs) = 0;
    virtual void endElement(const std::string&) {}

protected:
    ParserState& state_;
};

class PathParser : public ElementParser {
public:
    using ElementParser::ElementParser;

    void start(const Attrs& attrs) override {
        attrs.getBool("visible", visible_);
        // Opaque black fill is what a path keeps when it has neither a fill nor a stroke element.
        // The elements read later overwrite only what their attributes give.
        figure_.mutablePaint().makeFill(geom::Vector<4, float>(0, 0, 0, 1));
        if (const char* data = attrs.get("data")) parsePathData(data, state_.viewTransform, figure_.mutablePath());
    }

    // A figure has a single paint, so if both a fill and a stroke appear, the later one decides
    // which it is. The result is null in every case: deeper elements are handled here by their
    // path or skipped.
    ElementParser* startElement(const std::string& path, const Attrs& attrs) override {
        if (path == "/fill/SolidColor") {
            shapes::Paint& paint = figure_.mutablePaint();
            paint.fill = true;
            attrs.getColor("color", paint.color);
            attrs.getFiniteFloat("alpha", paint.color[3]);
        } else if (path == "/stroke/SolidColorStroke") {
            shapes::Paint& paint = figure_.mutablePaint();
            paint.fill = false;
            attrs.getFiniteFloat("weight", paint.width);
            if (!drawing_file::isWidth(paint.width)) throw std::runtime_error("Invalid stroke weight");
            attrs.getColor("color", paint.color);
            attrs.getFiniteFloat("alpha", paint.color[3]);
        }
        return nullptr;
    }

    void finish() override {
        auto graphic = state_.factory.beginFigure();
        graphic->setVisible(visible_);
        graphic->setFigure(figure_);
        state_.factory.endFigure(graphic);
    }

private:
    bool visible_ = true;
    shapes::Figure figure_;
};

class BitmapImageParser : public ElementParser {
public:
    using ElementParser::ElementParser;

    void start(const Attrs& attrs) override {
        attrs.getBool("visible", visible_);
        const char* source = attrs.get("source");
        if (!source) return;
        const std::string_view s(source);
        // The 10 characters are the 8 of the opening "@Embed(" with its quote and the 2 of the
        // closing quote and bracket; a longer string has a name between them. In
        // "@Embed('a.png')", 15 characters, the name is the 5 from position 8. Both quotes must be
        // of the same kind.
        if (s.size() > 10 && s.back() == ')' &&
            ((s.substr(0, 8) == "@Embed('" && s[s.size() - 2] == '\'') ||
             (s.substr(0, 8) == "@Embed(\"" && s[s.size() - 2] == '"')))
            source_ = std::string(s.substr(8, s.size() - 10));
    }

    ElementParser* startElement(const std::string& path, const Attrs& attrs) override {
        if (path == kMatrixPath) readMatrix(attrs, matrix_);
        return nullptr;
    }

    void finish() override {
        const shapes::Image image = loadImageSource(state_.baseDirectory, source_);
        // The file measures y downwards and the drawing upwards, so the image is turned over
        // within its own height first. With height 50, no matrix and a view whose top is 70, image
        // y 0 goes to 50 in the file and to 20 in the drawing.
        const geom::Affinity<float> flip(1, 0, 0, -1, 0, image.height());
        const geom::Affinity<float> transform = state_.viewTransform * matrix_ * flip;
        if (!drawing_file::isTransform(transform, drawing_file::kReadSlack))
            throw std::runtime_error("Invalid image transform");
        auto graphic = state_.factory.beginImage();
        graphic->setVisible(visible_);
        graphic->setImage(image);
        graphic->setTransform(transform);
        state_.factory.endImage(graphic);
    }

private:
    bool visible_ = true;
    std::string source_;
    geom::Affinity<float> matrix_ = geom::Affinity<float>::identity();
};

// Shared by the root Graphic element and groups: what may stand inside them.
ElementParser* contentParser(ParserState& state, const std::string& path);

// The group is requested from the factory at its start tag, so content that follows arrives
// between beginGroup and endGroup. Its transform is set later, when the Matrix element is met.
class GroupParser : public ElementParser {
public:
    using ElementParser::ElementParser;

    void start(const Attrs& attrs) override {
        if (++state_.groupDepth > drawing_file::kMaxGroupDepth) throw std::runtime_error("Groups nested too deeply");
        attrs.getBool("visible", visible_);
        attrs.getFiniteFloat("alpha", alpha_);
        group_ = state_.factory.beginGroup();
        group_->setVisible(visible_);
        group_->setOpacity(alpha_);
    }
    ElementParser* startElement(const std::string& path, const Attrs& attrs) override {
        if (path == kMatrixPath) {
            // Written in the file's coordinates: the group's own map is the same map seen
            // through the view transform.
            geom::Affinity<float> m = geom::Affinity<float>::identity();
            readMatrix(attrs, m);
            const geom::Affinity<float>& view = state_.viewTransform;
            // Points below the group have already been through the view, so the map must undo the
            // view, act in file coordinates and apply the view again. A file shift of (5, 3)
            // becomes (5, -3), because y is flipped. In nested groups the inner view and inverse
            // cancel.
            const geom::Affinity<float> transform = view * m * view.inverse();
            if (!drawing_file::isTransform(transform, drawing_file::kReadSlack))
                throw std::runtime_error("Invalid group transform");
            group_->setTransform(transform);
            return nullptr;
        }
        return contentParser(state_, path);
    }
    void finish() override {
        --state_.groupDepth;
        state_.factory.endGroup(group_);
    }

private:
    bool visible_ = true;
    float alpha_ = 1.0f;
    std::shared_ptr<Group> group_;
};

class GraphicParser : public ElementParser {
public:
    using ElementParser::ElementParser;

    void start(const Attrs& attrs) override {
        geom::Box<float> box;
        attrs.getBox("dorvo:viewSource", box);
        if (attrs.get("dorvo:viewSource")) {
            // Even a view box that is not used has no business outside the drawing's reach.
            for (float v : {box.x0, box.x1, box.y0, box.y1})
                if (!(std::fabs(v) <= drawing_file::kViewBoxLimit + drawing_file::kReadSlack))
                    throw std::runtime_error("Invalid view box");
        }
        // File coordinates start at the top left of the view box with y downwards. For the box "10
        // 20 100 50", file (0, 0) maps to (10, 70) and (100, 50) to (110, 20). A box without area
        // leaves only the flip.
        if (box.x1 - box.x0 > 0 && box.y1 - box.y0 > 0)
            state_.viewTransform = geom::Affinity<float>(1, 0, 0, -1, box.x0, box.y1);
        else
            state_.viewTransform = geom::Affinity<float>(1, 0, 0, -1, 0, 0);
    }
    ElementParser* startElement(const std::string& path, const Attrs&) override {
        return contentParser(state_, path);
    }
};

class RootParser : public ElementParser {
public:
    using ElementParser::ElementParser;
    ElementParser* startElement(const std::string& path, const Attrs&) override {
        return path == "/Graphic" ? new GraphicParser(state_) : nullptr;
    }
};

// Matches whole relative paths, so only direct children count: a Path inside an unknown element
// arrives as "/Other/Path" and is skipped. The caller owns the parser returned.
ElementParser* contentParser(ParserState& state, const std::string& path) {
    if (path == "/Group") return new GroupParser(state);
    if (path == "/Path") return new PathParser(state);
    if (path == "/BitmapImage") return new BitmapImageParser(state);
    return nullptr;
}

// Drives the element parsers from the SAX events. parsers_ and paths_ grow and shrink together;
// each path lists the open elements below its parser that have no parser of their own. state_ is
// declared before parsers_ so that it outlives the parsers that refer to it.
class Parser : public sax::Reader {
public:
    Parser(GraphicsFactory& factory, const std::string& path) : state_{factory, directoryOf(path)} {
        parsers_.emplace_back(new RootParser(state_));
        paths_.emplace_back();
    }

    bool ok() const { return ok_; }

    void startElement(const char* name, const char** attributes) override {
        guarded([&] {
            const Attrs attrs(attributes);
            // The path is extended only if no child takes the element. A child starts with an
            // empty path instead, and its parent's path stays as it was.
            const std::string path = paths_.back() + "/" + name;
            ElementParser* child = parsers_.back()->startElement(path, attrs);
            if (child) {
                parsers_.emplace_back(child);
                paths_.emplace_back();
                child->start(attrs);
            } else {
                paths_.back() = path;
            }
        });
    }

    void endElement(const char* name) override {
        guarded([&] {
            std::string& path = paths_.back();
            if (!path.empty()) {
                parsers_.back()->endElement(path);
                // Removes the name and its slash: closing SolidColor cuts 11 characters from
                // "/fill/SolidColor" and leaves "/fill". An empty path means that the element now
                // closing is the parser's own, which is then popped and finished.
                const std::size_t cut = std::strlen(name) + 1;
                path.erase(path.size() > cut ? path.size() - cut : 0);
            } else if (parsers_.size() > 1) {
                std::unique_ptr<ElementParser> done = std::move(parsers_.back());
                parsers_.pop_back();
                paths_.pop_back();
                done->finish();
            }
        });
    }

    void error() override { ok_ = false; }

private:
    // Whatever was thrown is reduced to ok_ being false, so parse reports the same fault for every
    // cause.
    template <class F>
    void guarded(F&& f) {
        // Nothing may unwind through libxml2's frames.
        try {
            f();
        } catch (...) {
            ok_ = false;
            stop();
        }
    }

    ParserState state_;
    std::vector<std::unique_ptr<ElementParser>> parsers_;
    std::vector<std::string> paths_;
    bool ok_ = true;
};

class VersionParser : public sax::Reader {
public:
    void startElement(const char* name, const char** attributes) override {
        if (std::strcmp(name, "Graphic") != 0) {
            ok = false;
        } else if (const char* v = Attrs(attributes).get("dorvo:version")) {
            version = v;
        }
        // Stops at the first start tag, whatever its name, so the rest of the file plays no part
        // in the version.
        stop();
    }
    void error() override { ok = false; }

    bool ok = true;
    std::string version;
};

}  // namespace

// Appends to path; curves read before an exception stay in it.
void parsePathData(std::string_view data, const geom::Affinity<float>& view, shapes::Path& path) {
    PathDataParser(data, view).parse(path);
}

}  // namespace fxg

void GraphicsFXGConsumer::parse(GraphicsFactory& factory, const std::string& path) {
    fxg::Parser parser(factory, path);
    // A file that cannot be opened is a failure too: loading it as an empty drawing would let the
    // next save replace the real file.
    if (!parser.parseFile(path, true, false) || !parser.ok()) throw base::Fault(BaseFault::kUnreadableFile);
}

std::string GraphicsFXGConsumer::parseVersion(const std::string& path) {
    fxg::VersionParser parser;
    // Here a file that cannot be opened gives an empty version, while parse treats it as a fault.
    if (!parser.parseFile(path, false, false)) return std::string();
    if (!parser.ok) throw base::Fault(BaseFault::kUnreadableFile);
    return parser.version;
}

}  // namespace graphics
