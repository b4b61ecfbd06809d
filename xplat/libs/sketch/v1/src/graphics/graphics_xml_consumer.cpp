/*
 * Turns SAX callbacks into factory calls through a stack of element parsers. ParseState hands each
 * callback to the innermost open parser; a start tag may push a new parser, and the matching end
 * tag pops it and finishes it. Groups begin at their start tag so that their children's factory
 * calls fall inside them, while figures and images are created at their end tag. Text collects in
 * one shared buffer that is emptied at tags. A failed check throws, which is caught at the
 * callback, stops the reading and surfaces as a single fault from parse.
 */
#include "xplat/libs/sketch/v1/src/graphics/graphics_xml_consumer.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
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

namespace xml {

namespace {

float tokenFloat(const std::string& token) {
    std::size_t used = 0;
    return base::readFloat(token, used);
}

// Text that is not a number reads as 0, as it always did; an infinity, a NaN or a number past
// the float range would spread through the bounds into every coordinate at the next save.
void requireFinite(float v) {
    if (!drawing_file::isFinite(v)) throw std::runtime_error("Invalid number");
}

void requireCoordinate(float v) {
    if (!drawing_file::isReadableCoordinate(v)) throw std::runtime_error("Coordinate outside the drawing space");
}

// Figures hold polylines and chains of cubic segments (3k + 1 points; a lone point is a start
// without segments). Any other curve has no drawing-file form: saved, it would not read back.
void requireCurve(const shapes::Curve& curve) {
    const std::size_t n = curve.points.size();
    // Degree 3 with 7 points passes (7 % 3 == 1, two segments), while 6 points throw. An empty
    // curve passes for both degrees.
    if (curve.degree == 1 || (curve.degree == 3 && (n == 0 || n % 3 == 1))) return;
    throw std::runtime_error("Invalid curve");
}

void requireTransform(const geom::Affinity<float>& m) {
    if (!drawing_file::isTransform(m, drawing_file::kReadSlack)) throw std::runtime_error("Invalid transform");
}

}  // namespace

// Attributes are name and value pointers in turn, ended by a null name. An absent attribute gives
// null, which makes the parse functions keep the caller's default; one present without a value
// gives an empty string, which overwrites it.
const char* Tokenizer::attrstr(const char** attributes, const char* name) {
    if (!attributes) return nullptr;
    for (const char** a = attributes; a[0]; a += 2)
        if (std::strcmp(a[0], name) == 0) return a[1] ? a[1] : "";
    return nullptr;
}

// Works on the caller's pointer, so repeated calls walk through one string. The casts matter
// because isspace is undefined for negative char values, which UTF-8 bytes can be.
std::string Tokenizer::parseToken(const char*& text) {
    while (*text && std::isspace(static_cast<unsigned char>(*text))) ++text;
    const char* start = text;
    while (*text && !std::isspace(static_cast<unsigned char>(*text))) ++text;
    return std::string(start, text);
}

void Tokenizer::parseBool(const char* value, bool& out) {
    // Only the exact lower-case word counts: "True" or "1" gives false, even where the default is
    // true.
    if (value) out = parseToken(value) == "true";
}

void Tokenizer::parseInt(const char* value, int& out) {
    // A word that is no number gives 0; as a curve degree that is then refused by requireCurve.
    if (value) out = std::atoi(parseToken(value).c_str());
}

void Tokenizer::parseFloat(const char* value, float& out) {
    if (value) out = tokenFloat(parseToken(value));
}

void Tokenizer::parseString(const char* value, std::string& out) {
    // Taken whole rather than as a token, so a path with spaces stays intact.
    if (value) out = value;
}

void Tokenizer::parseAffinity(const char* value, geom::Affinity<float>& out) {
    if (!value) return;
    float n[6];
    for (float& x : n) x = tokenFloat(parseToken(value));
    // The file lists the matrix by rows, while the constructor takes the linear part first and the
    // translation last. "1 0 5 0 1 7" becomes (1, 0, 0, 1, 5, 7), a move by 5 and 7.
    out = geom::Affinity<float>(n[0], n[1], n[3], n[4], n[2], n[5]);
}

namespace {

struct ParseState;

// Handles one open element. startElement and endElement receive the tags found inside it; its own
// end tag leads to finish instead, after which the parser is destroyed.
class ElementParser {
public:
    virtual ~ElementParser() = default;
    virtual const char* name() const = 0;
    virtual void startElement(const char* name, const char** attributes, ParseState& state) = 0;
    virtual void endElement(const char*, ParseState&) {}
    virtual void finish(ParseState&) {}
};

// The state of one parse. It refers to the factory without owning it, so the factory must outlive
// it.
struct ParseState : sax::Reader {
    ParseState(GraphicsFactory& f, const std::string& path) : factory(f), tokenizer(directoryOf(path)) {}

    void startElement(const char* name, const char** attributes) override;
    void endElement(const char* name) override;
    // Appends because the reader may deliver one run of text in several pieces. A number can be
    // split between two of them, so nothing is parsed until the end tag.
    void characters(const char* text, int length) override { guarded([&] { buffer.append(text, std::size_t(length)); }); }
    void error() override { ok = false; }

    template <class F>
    void guarded(F&& f) {
        // Nothing may unwind through libxml2's frames.
        try {
            f();
        } catch (...) {
            // The exception itself is dropped here, so parse reports the same fault whatever the
            // cause.
            ok = false;
            stop();
        }
    }

    GraphicsFactory& factory;
    Tokenizer tokenizer;
    // The root parser sits at the bottom and stays there for the whole parse; the back is the
    // innermost open element that has a parser.
    std::vector<std::unique_ptr<ElementParser>> parsers;
    // Text since the last start or end tag.
    std::string buffer;
    bool ok = true;
    // Open groups, the root parser's excluded.
    int groupDepth = 0;
};

// Gathers one figure: the paint from color children and one curve for each pts child. Subclasses
// set the paint kind in their constructors, before a child can arrive.
class FillStrokeElementParser : public ElementParser {
public:
    FillStrokeElementParser(const char** attributes) {
        Tokenizer::parseBool(Tokenizer::attrstr(attributes, "visible"), visible_);
        Tokenizer::parseInt(Tokenizer::attrstr(attributes, "degree"), degree_);
    }

    void startElement(const char* name, const char** attributes, ParseState&) override {
        if (std::strcmp(name, "color") == 0) {
            shapes::Paint& paint = figure_.mutablePaint();
            // A channel that is not given keeps its earlier value, which is 0 from the subclass
            // constructor, so a figure without a color element stays fully transparent.
            Tokenizer::parseFloat(Tokenizer::attrstr(attributes, "r"), paint.color[0]);
            Tokenizer::parseFloat(Tokenizer::attrstr(attributes, "g"), paint.color[1]);
            Tokenizer::parseFloat(Tokenizer::attrstr(attributes, "b"), paint.color[2]);
            Tokenizer::parseFloat(Tokenizer::attrstr(attributes, "a"), paint.color[3]);
            for (int i = 0; i < 4; ++i) requireFinite(paint.color[i]);
        } else if (std::strcmp(name, "pts") == 0) {
            // Overwrites the degree read from the enclosing element and stays in force: after a
            // pts with degree 3, a following pts without the attribute is also read as degree 3.
            Tokenizer::parseInt(Tokenizer::attrstr(attributes, "degree"), degree_);
        }
    }

    // The points are read at the end tag because only then is the text complete.
    void endElement(const char* name, ParseState& state) override {
        if (std::strcmp(name, "pts") != 0) return;
        shapes::Curve curve;
        curve.degree = degree_;
        const char* text = state.buffer.c_str();
        for (;;) {
            const std::string x = Tokenizer::parseToken(text);
            if (x.empty()) break;
            const std::string y = Tokenizer::parseToken(text);
            // An x without a y is dropped: "1 2 3" gives the single point (1, 2).
            if (y.empty()) break;
            const float px = tokenFloat(x), py = tokenFloat(y);
            requireCoordinate(px);
            requireCoordinate(py);
            curve.points.emplace_back(px, py);
        }
        requireCurve(curve);
        figure_.mutablePath().push_back(std::move(curve));
    }

    // Creates the graphic once all curves are in the figure. An element without pts still yields a
    // graphic, with an empty path.
    void finish(ParseState& state) override {
        auto graphic = state.factory.beginFigure();
        graphic->setVisible(visible_);
        graphic->setFigure(figure_);
        state.factory.endFigure(graphic);
    }

protected:
    bool visible_ = true;
    int degree_ = 1;
    shapes::Figure figure_;
};

class FillElementParser : public FillStrokeElementParser {
public:
    explicit FillElementParser(const char** attributes) : FillStrokeElementParser(attributes) {
        figure_.mutablePaint().makeFill(geom::Vector<4, float>(0, 0, 0, 0));
    }
    const char* name() const override { return "fill"; }
};

class StrokeElementParser : public FillStrokeElementParser {
public:
    explicit StrokeElementParser(const char** attributes) : FillStrokeElementParser(attributes) {
        shapes::Paint& paint = figure_.mutablePaint();
        // Must come before the width is parsed, as it sets the width to 1, the value kept when the
        // attribute is missing.
        paint.makeStroke(geom::Vector<4, float>(0, 0, 0, 0), 1.0f);
        Tokenizer::parseFloat(Tokenizer::attrstr(attributes, "width"), paint.width);
        if (!drawing_file::isWidth(paint.width)) throw std::runtime_error("Invalid stroke width");
    }
    const char* name() const override { return "stroke"; }
};

// Copies what it needs in the constructor, since the attributes are passed only with the start
// tag, and loads the image at the end tag.
class ImageElementParser : public ElementParser {
public:
    explicit ImageElementParser(const char** attributes) {
        Tokenizer::parseBool(Tokenizer::attrstr(attributes, "visible"), visible_);
        Tokenizer::parseString(Tokenizer::attrstr(attributes, "format"), format_);
        Tokenizer::parseAffinity(Tokenizer::attrstr(attributes, "transform"), transform_);
        Tokenizer::parseString(Tokenizer::attrstr(attributes, "path"), path_);
        requireTransform(transform_);
    }
    const char* name() const override { return "image"; }
    void startElement(const char*, const char**, ParseState&) override {}

    void finish(ParseState& state) override {
        shapes::Image image;
        // Any other format, including the default, still creates a graphic but gives it a
        // default-constructed image. A load that throws does so before beginImage, so no image is
        // left half begun.
        if (format_ == "link") image = loadImageSource(state.tokenizer.baseDirectory(), path_);
        auto graphic = state.factory.beginImage();
        graphic->setVisible(visible_);
        graphic->setImage(image);
        graphic->setTransform(transform_);
        state.factory.endImage(graphic);
    }

private:
    bool visible_ = true;
    std::string format_ = "jpeg";
    geom::Affinity<float> transform_ = geom::Affinity<float>::identity();
    std::string path_;
};

class GroupElementParser : public ElementParser {
public:
    // The root parser has no group of its own: it takes the document's root element as a child.
    GroupElementParser() = default;

    GroupElementParser(const char** attributes, ParseState& state) {
        // Counted before the test, so a group exactly at the limit is accepted. finish gives the
        // level back.
        if (++state.groupDepth > drawing_file::kMaxGroupDepth) throw std::runtime_error("Groups nested too deeply");
        bool visible = true, isolated = false;
        float opacity = 1.0f;
        auto transform = geom::Affinity<float>::identity();
        Tokenizer::parseBool(Tokenizer::attrstr(attributes, "visible"), visible);
        Tokenizer::parseBool(Tokenizer::attrstr(attributes, "isolated"), isolated);
        Tokenizer::parseFloat(Tokenizer::attrstr(attributes, "opacity"), opacity);
        Tokenizer::parseAffinity(Tokenizer::attrstr(attributes, "transform"), transform);
        // Checked before beginGroup, so the factory never sees a group with refused values.
        requireFinite(opacity);
        requireTransform(transform);
        group_ = state.factory.beginGroup();
        group_->setVisible(visible);
        group_->setIsolated(isolated);
        group_->setOpacity(opacity);
        group_->setTransform(transform);
    }

    const char* name() const override { return "group"; }

    // The root parser uses this too, so a file may have a fill, stroke or image as its root
    // element. Pushing may reallocate the stack while this parser runs; that is harmless because
    // the stack holds pointers and the parser itself does not move.
    void startElement(const char* name, const char** attributes, ParseState& state) override {
        if (std::strcmp(name, "group") == 0)
            state.parsers.emplace_back(new GroupElementParser(attributes, state));
        else if (std::strcmp(name, "fill") == 0)
            state.parsers.emplace_back(new FillElementParser(attributes));
        else if (std::strcmp(name, "stroke") == 0)
            state.parsers.emplace_back(new StrokeElementParser(attributes));
        else if (std::strcmp(name, "image") == 0)
            state.parsers.emplace_back(new ImageElementParser(attributes));
    }

    void finish(ParseState& state) override {
        // The root parser has no group and counted no level, so it has nothing to close.
        if (!group_) return;
        --state.groupDepth;
        state.factory.endGroup(group_);
    }

private:
    std::shared_ptr<Group> group_;
};

void ParseState::startElement(const char* name, const char** attributes) {
    guarded([&] {
        if (!name) throw std::bad_alloc();
        if (parsers.empty()) throw std::logic_error("graphics::xml::ParseState::startElement - stack empty");
        // Drops the text before this tag, such as indentation, so that it is not read as part of
        // the element's points.
        buffer.clear();
        parsers.back()->startElement(name, attributes, *this);
    });
}

void ParseState::endElement(const char* name) {
    guarded([&] {
        if (!name) throw std::bad_alloc();
        if (parsers.empty()) throw std::logic_error("graphics::xml::ParseState::endElement - stack empty");
        // The root parser (no group) never ends: an element named "group" at the top is a child.
        if (parsers.size() > 1 && std::strcmp(name, parsers.back()->name()) == 0) {
            // Taken off the stack first but kept alive here, so finish runs with the enclosing
            // parser already on top.
            std::unique_ptr<ElementParser> done = std::move(parsers.back());
            parsers.pop_back();
            done->finish(*this);
        } else {
            // End tags of elements without a parser of their own arrive here. This is how a fill
            // learns that its pts has ended.
            parsers.back()->endElement(name, *this);
        }
        buffer.clear();
    });
}

}  // namespace

}  // namespace xml

void GraphicsXMLConsumer::parse(GraphicsFactory& factory, const std::string& path) {
    xml::ParseState state(factory, path);
    // Has to be in place before reading starts, since a start tag on an empty stack is an error.
    // If the parse fails, whatever the factory has already received is not undone here.
    state.parsers.emplace_back(new xml::GroupElementParser());
    // A file that cannot be opened is a failure too: loading it as an empty drawing would let the
    // next save replace the real file.
    if (!state.parseFile(path, true, true) || !state.ok) throw base::Fault(BaseFault::kUnreadableFile);
}

}  // namespace graphics
