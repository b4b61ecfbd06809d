/*
 * Formats numbers, colours, boxes and attributes as XML text and passes the bytes to the sink.
 * Attributes are pairs of name and value: attributeStart opens the quote and each pair operator
 * closes it after the value. Path data bypasses the operators and collects in a local buffer.
 */
#include "xplat/libs/sketch/v1/src/graphics/fxg_stream.h"

#include <charconv>
#include <cmath>

namespace graphics::fxg {

namespace {

std::uint32_t channel(float component) {
    // Truncates rather than rounds: 0.5 gives 127.5 and so 127. Values above 1 wrap, 2.0 giving
    // 510 and then 254, while negatives and NaN give 0.
    const float v = component * 255.0f;
    if (!(v > 0)) return 0;
    // The low 8 bits of the truncated value; fmod keeps huge values defined.
    return std::uint32_t(std::fmod(std::floor(v), 256.0f));
}

const unsigned char* bytes(const char* p) { return reinterpret_cast<const unsigned char*>(p); }

}  // namespace

color color::fromComponents(const geom::Vector<4, float>& rgba) {
    return color{(channel(rgba[0]) << 16) | (channel(rgba[1]) << 8) | channel(rgba[2])};
}

char* formatFloat(char* out, float value) {
    // to_chars with a precision is printf's %g in the "C" locale.
    return std::to_chars(out, out + 32, value, std::chars_format::general, 8).ptr;
}

Stream& Stream::operator<<(std::string_view text) {
    sink_.write(bytes(text.data()), bytes(text.data() + text.size()));
    return *this;
}

Stream& Stream::operator<<(float value) {
    char buffer[100];
    char* end = formatFloat(buffer, value);
    sink_.write(bytes(buffer), bytes(end));
    return *this;
}

Stream& Stream::operator<<(color value) {
    static const char digits[] = "0123456789ABCDEF";
    char buffer[7] = {'#'};
    // Takes four bits at a time from the top, starting at bits 20 to 23, so 0xFF8000 becomes
    // #FF8000.
    for (int i = 0; i < 6; ++i) buffer[1 + i] = digits[(value.rgb >> (20 - 4 * i)) & 15];
    sink_.write(bytes(buffer), bytes(buffer + 7));
    return *this;
}

Stream& Stream::operator<<(const geom::Box<float>& box) {
    if (box.isEmpty()) return *this << "0 0 0 0";
    // Written as origin and size, not as two corners: x from 10 to 30 and y from 20 to 50 give "10
    // 20 20 30".
    return *this << box.x0 << " " << box.y0 << " " << float(box.x1 - box.x0) << " " << float(box.y1 - box.y0);
}

void Stream::attributeStart(const char* name) { *this << " " << name << "=\""; }

void Stream::escaped(std::string_view value) {
    // start marks the first character not yet written, so plain runs go out whole: a<b is sent as
    // "a", "&lt;" and "b". Apostrophes can stay because attributes are in double quotes.
    std::size_t start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char* replacement = nullptr;
        switch (value[i]) {
            case '&': replacement = "&amp;"; break;
            case '<': replacement = "&lt;"; break;
            case '>': replacement = "&gt;"; break;
            case '"': replacement = "&quot;"; break;
            // Readers turn these into spaces unless they come as references.
            case '\t': replacement = "&#9;"; break;
            case '\n': replacement = "&#10;"; break;
            case '\r': replacement = "&#13;"; break;
            default: break;
        }
        if (!replacement) continue;
        *this << value.substr(start, i - start) << replacement;
        start = i + 1;
    }
    *this << value.substr(start);
}

Stream& Stream::operator<<(const std::pair<const char*, float>& a) {
    attributeStart(a.first);
    return *this << a.second << "\"";
}

Stream& Stream::operator<<(const std::pair<const char*, std::string>& a) {
    attributeStart(a.first);
    escaped(a.second);
    return *this << "\"";
}

Stream& Stream::operator<<(const std::pair<const char*, const char*>& a) {
    attributeStart(a.first);
    // The pointer must not be null, as its length is measured here.
    escaped(a.second);
    return *this << "\"";
}

Stream& Stream::operator<<(const std::pair<const char*, bool>& a) {
    attributeStart(a.first);
    return *this << (a.second ? "true" : "false") << "\"";
}

Stream& Stream::operator<<(const std::pair<const char*, geom::Box<float>>& a) {
    attributeStart(a.first);
    return *this << a.second << "\"";
}

Stream& Stream::operator<<(const std::pair<const char*, color>& a) {
    attributeStart(a.first);
    return *this << a.second << "\"";
}

void Stream::writePathData(const geom::Vector<2, float>* points, std::size_t count, char command,
                           const geom::Affinity<float>& affinity) {
    // No points means no output at all, not even the M.
    if (count == 0) return;
    // One buffer per run of points keeps the sink calls few: this is most of a drawing file.
    char buffer[113 * 8];
    char* p = buffer;
    // One loop step adds at most a space, two numbers of up to 32 characters and the space between
    // them, 66 in all, so 68 free bytes are enough. The first two points need no check in a
    // 904-byte buffer.
    char* const limit = buffer + sizeof buffer - 2 * 34;
    auto flushBuffer = [&] {
        sink_.write(bytes(buffer), bytes(p));
        p = buffer;
    };
    auto point = [&](const geom::Vector<2, float>& q) {
        const geom::Vector<2, float> m = affinity.apply(q);
        p = formatFloat(p, m[0]);
        *p++ = ' ';
        p = formatFloat(p, m[1]);
    };
    *p++ = 'M';
    // The command letter is written once and holds for all points after the first: three points
    // with L give "M0 0L10 0 10 10".
    point(points[0]);
    if (count >= 2) {
        *p++ = command;
        point(points[1]);
        for (std::size_t i = 2; i < count; ++i) {
            if (p > limit) flushBuffer();
            *p++ = ' ';
            point(points[i]);
        }
    }
    // Sends what the loop left behind, including the lone M point when count is 1.
    flushBuffer();
}

}  // namespace graphics::fxg
