#pragma once
// The platform's drawing model: a context with a stack of graphics states (transform, colours, line
// attributes, alpha, blend mode, clip), a current path built in user coordinates, and transparency layers.
// Contexts are objects with identity, held by shared pointers. A context is used by one thread at a time.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/graphics/affine_transform.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/gradient.h"
#include "platform/graphics/image.h"
#include "platform/graphics/path.h"
#include "platform/graphics/shading.h"
#include "platform/graphics/pixel_format.h"
#include "platform/graphics/text.h"

namespace cg {

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
enum class PathDrawingMode { Fill, EOFill, Stroke, FillStroke, EOFillStroke };
enum class InterpolationQuality { Default, None, Low, Medium, High };

enum class BlendMode {
    Normal,
    Multiply,
    Screen,
    Overlay,
    Darken,
    Lighten,
    ColorDodge,
    ColorBurn,
    SoftLight,
    HardLight,
    Difference,
    Exclusion,
    Clear,
    Copy,
    SourceIn,
    SourceOut,
    SourceAtop,
    DestinationOver,
    DestinationIn,
    DestinationOut,
    DestinationAtop,
    XOR,
    PlusLighter,
};

class Context {
public:
    virtual ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Graphics state.
    void saveGState();
    void restoreGState();

    // The current transform maps user coordinates to the context's default user space (origin at the
    // bottom left, y up). Each step is applied before the transform that was current.
    AffineTransform getCTM() const;
    void concatCTM(const AffineTransform& t);
    void scaleCTM(Float sx, Float sy);
    void translateCTM(Float tx, Float ty);
    void rotateCTM(Float angle);

    void setFillColor(const Color& color);
    void setStrokeColor(const Color& color);
    void setRGBFillColor(Float red, Float green, Float blue, Float alpha);
    void setRGBStrokeColor(Float red, Float green, Float blue, Float alpha);
    void setGrayFillColor(Float gray, Float alpha);
    void setGrayStrokeColor(Float gray, Float alpha);
    Color fillColor() const;
    Color strokeColor() const;

    void setLineWidth(Float width);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setMiterLimit(Float limit);
    // Alternating painted and unpainted lengths in user units, starting `phase` units into the pattern;
    // an empty list draws solid lines.
    void setLineDash(Float phase, const std::vector<Float>& lengths);
    void setAlpha(Float alpha);
    void setBlendMode(BlendMode mode);
    void setShouldAntialias(bool antialias);
    void setInterpolationQuality(InterpolationQuality quality);

    // The current path. Filling, stroking and clipping consume it.
    void beginPath();
    void moveToPoint(Float x, Float y);
    void addLineToPoint(Float x, Float y);
    void addQuadCurveToPoint(Float cx, Float cy, Float x, Float y);
    void addCurveToPoint(Float c1x, Float c1y, Float c2x, Float c2y, Float x, Float y);
    void closePath();
    void addRect(const Rect& rect);
    void addEllipseInRect(const Rect& rect);
    void addArc(Float x, Float y, Float radius, Float startAngle, Float endAngle, bool clockwise);
    void addPath(const Path& path);
    bool isPathEmpty() const;

    void fillPath();    // non-zero winding rule
    void eoFillPath();  // even-odd rule
    void strokePath();
    void drawPath(PathDrawingMode mode);
    // Fill or stroke `path` directly; the current path is left alone.
    void fillPath(const Path& path, FillRule rule);
    void strokePath(const Path& path);

    void fillRect(const Rect& rect);
    void strokeRect(const Rect& rect);
    void strokeRectWithWidth(const Rect& rect, Float width);
    // Makes the rectangle transparent (opaque black in a bitmap without alpha), whatever the alpha and
    // blend mode.
    void clearRect(const Rect& rect);
    void fillEllipseInRect(const Rect& rect);
    void strokeEllipseInRect(const Rect& rect);

    // Clipping intersects the current clip with the area given; it lasts until the state is restored.
    void clip();    // the current path, non-zero rule
    void eoClip();  // the current path, even-odd rule
    void clipToRect(const Rect& rect);
    void clipToPath(const Path& path, FillRule rule);
    // In user coordinates: the bounds of the clip, or of the whole context when nothing clips.
    Rect clipBoundingBox() const;

    // The image fills `rect`, upright in the y-up user space: its first row along the rectangle's maximum y.
    void drawImage(const Rect& rect, const Image& image);

    void drawLinearGradient(const Gradient& gradient, Point start, Point end, unsigned options);
    void drawRadialGradient(const Gradient& gradient, Point startCenter, Float startRadius, Point endCenter,
                            Float endRadius, unsigned options);
    // The shading's function sampled at every device pixel along its axis (so that neighbouring pixels
    // show neighbouring samples), painted like a linear gradient between its points.
    void drawShading(const Shading& shading);

    // What is drawn until the matching end is composed on its own, fully transparent, surface and then laid
    // onto what lies below with the alpha and blend mode current at the begin, inside the clip current at
    // the begin. Beginning saves the graphics state and sets alpha to 1; ending restores it. Layers nest.
    void beginTransparencyLayer();
    void endTransparencyLayer();

    // Text in the fill colour, laid out as the user-interface kit does: lines run towards increasing y from
    // the rectangle's origin, so text reads upright in a flipped (y-down) user space such as a view's.
    // Lines that do not fit the rectangle's height are not drawn (the first line always is). Returns the
    // size of the drawn text.
    Size drawText(const std::string& text, const Rect& rect, const Font& font,
                  TextAlignment alignment = TextAlignment::Natural, LineBreakMode mode = LineBreakMode::WordWrap);
    // One line with its top-left corner at `point` (in the same flipped sense).
    Size drawText(const std::string& text, Point point, const Font& font);

    // Pending drawing reaches the destination (a no-op for bitmaps, which are drawn synchronously).
    void flush();

    struct Impl;

protected:
    explicit Context(std::unique_ptr<Impl> impl);
    Impl& impl() { return *impl_; }
    const Impl& impl() const { return *impl_; }

private:
    // The painter of the surface drawn into now, prepared for text in the fill colour; null when nothing
    // can be drawn. Opaque so that this header stays free of the drawing library's types.
    void* prepareTextPainter();

    std::unique_ptr<Impl> impl_;
};

// A context drawing into memory: width × height 32-bit pixels, rows top to bottom in memory, while user
// space has its origin at the bottom-left pixel corner and y going up.
class BitmapContext : public Context {
public:
    // New pixels, initially zero (transparent, or black without alpha). Null with an error when the size is
    // zero or the memory cannot be had.
    static std::shared_ptr<BitmapContext> create(std::size_t width, std::size_t height, PixelFormat format,
                                                 ns::ErrorPtr* error = nullptr);
    // Draws into the caller's memory, which must outlive the context; bytesPerRow at least width × 4.
    static std::shared_ptr<BitmapContext> create(void* data, std::size_t width, std::size_t height,
                                                 std::size_t bytesPerRow, PixelFormat format,
                                                 ns::ErrorPtr* error = nullptr);
    ~BitmapContext() override;

    std::size_t width() const;
    std::size_t height() const;
    std::size_t bytesPerRow() const;
    PixelFormat pixelFormat() const;
    std::size_t bitsPerComponent() const { return 8; }
    std::size_t bitsPerPixel() const { return 32; }
    // The pixels; row 0 is the top row (the largest y in user space).
    std::uint8_t* data();
    const std::uint8_t* data() const;
    std::uint32_t* rowWords(std::size_t row) { return reinterpret_cast<std::uint32_t*>(data() + row * bytesPerRow()); }
    // Red, green, blue and alpha (premultiplied, 0..255) of column x of memory row `row`.
    std::array<std::uint8_t, 4> pixel(std::size_t x, std::size_t row) const;

    // An immutable copy of the pixels as they are now.
    ImagePtr makeImage() const;

private:
    using Context::Context;
};

// A context writing PDF pages to a file. Coordinates are points, origin at the media box's lower-left
// corner, y up. Drawing happens between beginPage and endPage; close() finishes the file.
class PDFContext : public Context {
public:
    // Null with an error when the file cannot be created. `creator` becomes the document's Creator entry.
    static std::shared_ptr<PDFContext> create(const std::string& path, const Rect& mediaBox,
                                              const std::string& creator, ns::ErrorPtr* error = nullptr);
    ~PDFContext() override;  // closes the file when that has not been done

    // A page with the given media box, or the context's when null.
    void beginPage(const Rect* mediaBox = nullptr);
    void endPage();
    // Finishes the file and puts it in place of whatever was at the path. On any failure (a write
    // that failed on the way, a full disk) false with the error: the old file stays as it was and
    // nothing is left beside it.
    bool close(ns::ErrorPtr* error = nullptr);
    // Ends without writing: the old file at the path stays as it was.
    void discard();

private:
    using Context::Context;
};

}  // namespace cg
