/*
 * Measures and draws text with Qt. Both measureText and Context::drawText turn the Font into a
 * QFont with qtFont and break the text into lines with layOut, so a measured size follows the same
 * rules as the drawn one. They differ in the device: measuring uses a private 72 dpi image,
 * drawing the painter's own device, and qtFont corrects the point size for its resolution. The
 * application object has to exist before fonts are used, which qtFont sees to.
 */
#include "platform/graphics/text.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTextLayout>
#include <algorithm>
#include <vector>

#include "platform/graphics/context.h"
#include "platform/graphics/gui_application.h"

namespace cg {

namespace {

// Measuring happens at 72 dots per inch, where one point is one user unit.
const QPaintDevice* measuringDevice() {
    // Made once, on first use, and kept until the process ends. A QImage needs no application
    // object, so this may run before qtFont creates one.
    static QImage* device = [] {
        auto* image = new QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        // 72 dots per inch is 72 / 0.0254 = 2834.6 dots per metre, rounded to 2835; Qt rounds that
        // back to 72.
        image->setDotsPerMeterX(2835);
        image->setDotsPerMeterY(2835);
        return image;
    }();
    return device;
}

QFont qtFont(const Font& font, const QPaintDevice* device) {
    ensureGuiApplication();
    std::string name = font.name;
    std::string style;
    // The first dash separates family from style: "HelveticaNeue-Bold" gives "HelveticaNeue" and
    // "Bold". Without a dash the style is empty and the weight stays normal.
    if (auto dash = name.find('-'); dash != std::string::npos) {
        style = name.substr(dash + 1);
        name = name.substr(0, dash);
    }
    QString family = QString::fromStdString(name);
    for (const char* systemName : {"HelveticaNeue", "Helvetica Neue", "Helvetica", ".SFUIText", "System"}) {
        if (name == systemName) family = QStringLiteral("Liberation Sans");
    }
    QFont q(family);
    q.setHintingPreference(QFont::PreferNoHinting);
    QString s = QString::fromStdString(style).toLower();
    // Substrings are matched in this order, so "Semibold" also becomes Bold. Slant is tested
    // separately below, which lets "MediumItalic" set both.
    if (s.contains(QLatin1String("bold")) || s.contains(QLatin1String("heavy")) ||
        s.contains(QLatin1String("black"))) {
        q.setWeight(QFont::Bold);
    } else if (s.contains(QLatin1String("medium"))) {
        q.setWeight(QFont::Medium);
    } else if (s.contains(QLatin1String("light")) || s.contains(QLatin1String("thin"))) {
        q.setWeight(QFont::Light);
    }
    if (s.contains(QLatin1String("italic")) || s.contains(QLatin1String("oblique"))) q.setItalic(true);
    // Qt scales points by dpi / 72, so the size is divided by that first to keep one point equal
    // to one user unit. Size 12 on a 96 dpi device becomes 9 points, which Qt renders 12 pixels
    // high.
    int dpi = device ? device->logicalDpiY() : 72;
    if (dpi <= 0) dpi = 72;
    // Qt rejects point sizes of zero or less, hence the lower bound.
    q.setPointSizeF(std::max(0.01, font.size * 72.0 / dpi));
    return q;
}

// One line as it will be drawn, after trailing spaces are trimmed or an ellipsis is put in.
struct LaidOutLine {
    QString text;
    double width = 0;
};

// Lines share one height, and empty lines count towards the size. The ascent is the distance from
// a line's top to its baseline.
struct TextLayout {
    std::vector<LaidOutLine> lines;
    double lineHeight = 0;
    double ascent = 0;
    double width = 0;
    Size size() const { return {width, lineHeight * static_cast<double>(lines.size())}; }
};

Qt::TextElideMode elideMode(LineBreakMode mode) {
    switch (mode) {
        case LineBreakMode::TruncateHead: return Qt::ElideLeft;
        case LineBreakMode::TruncateMiddle: return Qt::ElideMiddle;
        default: return Qt::ElideRight;
    }
}

bool truncates(LineBreakMode mode) {
    return mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateMiddle ||
           mode == LineBreakMode::TruncateTail;
}

// Lines as drawText places them: explicit breaks always start a line; within a width limit the mode decides
// between wrapping at words or anywhere, clipping, or truncating the last line that fits.
TextLayout layOut(const std::string& utf8, const QFont& font, const QPaintDevice* device, double maxWidth,
                  double maxHeight, LineBreakMode mode) {
    TextLayout out;
    QFontMetricsF metrics(font, const_cast<QPaintDevice*>(device));
    out.lineHeight = metrics.lineSpacing();
    out.ascent = metrics.ascent();
    std::size_t maxLines = std::numeric_limits<std::size_t>::max();
    // A height of 0 sets no limit. Otherwise whole lines are counted, but at least one, so a
    // rectangle lower than a line still shows text. The small addend keeps a quotient such as
    // 1.9999999, from a height of exactly two lines, from losing a line.
    if (maxHeight > 0 && out.lineHeight > 0)
        maxLines = std::max<std::size_t>(1, static_cast<std::size_t>(maxHeight / out.lineHeight + 1e-6));

    QString text = QString::fromStdString(utf8);
    // Empty parts are kept, so "a\n\nb" has three paragraphs and an empty text has one.
    QStringList paragraphs = text.split(QLatin1Char('\n'));
    bool wraps = maxWidth > 0 && mode != LineBreakMode::Clip;
    for (qsizetype pi = 0; pi < paragraphs.size() && out.lines.size() < maxLines; ++pi) {
        const QString& paragraph = paragraphs[pi];
        if (!wraps) {
            out.lines.push_back({paragraph, metrics.horizontalAdvance(paragraph)});
            continue;
        }
        QTextLayout layout(paragraph, font, const_cast<QPaintDevice*>(device));
        QTextOption option;
        // Word wrapping still breaks inside a word that is wider than the limit by itself.
        option.setWrapMode(mode == LineBreakMode::CharWrap ? QTextOption::WrapAnywhere
                                                           : QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            // The width must be set before textLength is read, since it decides how much text the
            // line takes.
            line.setLineWidth(maxWidth);
            // Applies only when this is the last permitted line and the paragraph has text left
            // after it; text that ends here is shown unshortened.
            if (out.lines.size() + 1 == maxLines && truncates(mode) &&
                line.textStart() + line.textLength() < paragraph.size()) {
                // The last line that fits carries the rest of the text, shortened with an ellipsis.
                QString rest = paragraph.mid(line.textStart());
                QString shown = metrics.elidedText(rest, elideMode(mode), maxWidth);
                out.lines.push_back({shown, metrics.horizontalAdvance(shown)});
                break;
            }
            // The line's range includes the spaces it was broken at, which should not be drawn.
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            while (!piece.isEmpty() && piece.back().isSpace()) piece.chop(1);
            out.lines.push_back({piece, line.naturalTextWidth()});
            if (out.lines.size() >= maxLines) break;
        }
        layout.endLayout();
    }
    for (const LaidOutLine& line : out.lines) out.width = std::max(out.width, line.width);
    return out;
}

}  // namespace

FontMetrics fontMetrics(const Font& font) {
    const QPaintDevice* device = measuringDevice();
    QFontMetricsF m(qtFont(font, device), const_cast<QPaintDevice*>(device));
    // Qt reports the descent as a positive distance, while FontMetrics holds it as negative.
    return {m.ascent(), -m.descent(), m.leading(), m.lineSpacing()};
}

Size measureText(const std::string& text, const Font& font, Size constraint, LineBreakMode mode) {
    const QPaintDevice* device = measuringDevice();
    return layOut(text, qtFont(font, device), device, constraint.width, constraint.height, mode).size();
}

Size Context::drawText(const std::string& text, const Rect& rect, const Font& font, TextAlignment alignment,
                       LineBreakMode mode) {
    ensureGuiApplication();
    auto* painter = static_cast<QPainter*>(prepareTextPainter());
    Rect r = rect.standardized();
    // With no painter nothing is drawn, but the caller still gets the size the text would take.
    if (!painter) return measureText(text, font, r.size, mode);
    QFont q = qtFont(font, painter->device());
    TextLayout layout = layOut(text, q, painter->device(), r.width(), r.height(), mode);
    painter->setFont(q);
    // Clip mode leaves lines unwrapped, so they may be wider than the rectangle. The clip is
    // intersected with the one in force, and save and restore confine it to this call.
    bool clips = mode == LineBreakMode::Clip && r.width() > 0;
    if (clips) {
        painter->save();
        painter->setClipRect(QRectF(r.minX(), r.minY(), r.width(), r.height()), Qt::IntersectClip);
    }
    double y = r.minY();
    for (const LaidOutLine& line : layout.lines) {
        double x = r.minX();
        // Without a width there is nothing to align within, and lines start at the left edge. In a
        // width of 200, a 50 wide line moves by 75 when centred and by 150 when right-aligned.
        if (r.width() > 0) {
            if (alignment == TextAlignment::Center) x += (r.width() - line.width) / 2;
            if (alignment == TextAlignment::Right) x += r.width() - line.width;
        }
        // QPainter takes the baseline position, whereas y is the top of the line.
        painter->drawText(QPointF(x, y + layout.ascent), line.text);
        y += layout.lineHeight;
    }
    if (clips) painter->restore();
    return layout.size();
}

Size Context::drawText(const std::string& text, Point point, const Font& font) {
    // The empty rectangle turns off wrapping, clipping and the line limit, so only explicit breaks
    // start new lines. The point is the top left of the first line, not its baseline.
    return drawText(text, Rect(point.x, point.y, 0, 0), font, TextAlignment::Left, LineBreakMode::Clip);
}

}  // namespace cg
