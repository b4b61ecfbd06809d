#pragma once
// Fonts, text measuring and the options of text drawing (Context::drawText).

#include <string>

#include "platform/graphics/geometry.h"

namespace cg {

// A font by name and size in points (user units). Names of the platform's system faces ("Helvetica Neue",
// "HelveticaNeue-Bold", "HelveticaNeue-Light", ...) become Liberation Sans of that weight, with DejaVu Sans
// for what it lacks; any other name is looked up as a family name.
struct Font {
    std::string name = "Helvetica Neue";
    Float size = 12;

    static Font systemFont(Float size) { return {"Helvetica Neue", size}; }
    static Font boldSystemFont(Float size) { return {"HelveticaNeue-Bold", size}; }
};

struct FontMetrics {
    Float ascender = 0;   // above the baseline, positive
    Float descender = 0;  // below the baseline, negative as on the platform
    Float leading = 0;
    Float lineHeight = 0;  // distance from one baseline to the next
};

enum class TextAlignment { Left, Center, Right, Justified, Natural };

enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

FontMetrics fontMetrics(const Font& font);

// The size text takes when laid out as drawText would within `constraint` (a width or height of 0 means
// unlimited). Without a width limit, only explicit line breaks start new lines.
Size measureText(const std::string& text, const Font& font, Size constraint = {},
                 LineBreakMode mode = LineBreakMode::WordWrap);

}  // namespace cg
