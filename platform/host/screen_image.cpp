/*
 * Lays the visible windows' last composited pixels over black, clipped to the area asked for,
 * either into a caller's painter or into a fresh image at the screen's scale. Nothing is rendered
 * here: a window without composited pixels is left out.
 */
#include "platform/host/screen_image.h"

#include <QImage>
#include <QPainter>
#include <cmath>

#include "platform/uikit/window.h"

namespace host {

void paintScreen(QPainter& painter, const ui::ScreenPtr& screen) {
    const cg::Rect bounds = screen->bounds();
    paintScreen(painter, screen, cg::Rect(0, 0, bounds.size.width, bounds.size.height));
}

void paintScreen(QPainter& painter, const ui::ScreenPtr& screen, const cg::Rect& area) {
    const QRectF target(area.origin.x, area.origin.y, area.size.width, area.size.height);
    painter.fillRect(target, Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (auto& window : ui::Window::visibleWindowsOnScreen(screen)) {
        auto& c = window->compositor();
        if (c.pixelWidth() == 0 || c.pixelHeight() == 0 || !c.pixels()) continue;
        const cg::Rect f = window->frame();
        const QRectF shown = QRectF(f.origin.x, f.origin.y, f.size.width, f.size.height).intersected(target);
        // Also keeps a frame of no width or height from reaching the divisions below.
        if (shown.isEmpty()) continue;
        // Wraps the compositor's pixels without copying them, so they must stay in place until
        // drawImage returns.
        QImage frame(reinterpret_cast<const uchar*>(c.pixels()), c.pixelWidth(), c.pixelHeight(), c.pixelWidth() * 4,
                     QImage::Format_ARGB32_Premultiplied);
        // The part of the window's frame, in its pixels, under the painted area.
        const double sx = c.pixelWidth() / f.size.width, sy = c.pixelHeight() / f.size.height;
        // For a 300 x 200 window at the origin with 600 x 400 pixels, the area (50, 50, 100, 60)
        // reads (100, 100, 200, 120).
        const QRectF source((shown.x() - f.origin.x) * sx, (shown.y() - f.origin.y) * sy, shown.width() * sx,
                            shown.height() * sy);
        painter.drawImage(shown, frame, source);
    }
}

cg::ImagePtr composeScreenImage(const ui::ScreenPtr& screen) {
    const cg::Rect bounds = screen->bounds();
    const double scale = screen->scale();
    // A side of zero would give a null QImage, hence the minimum of one pixel.
    const int width = std::max(1, static_cast<int>(std::lround(bounds.size.width * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(bounds.size.height * scale)));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    {
        // Scoped so that painting has ended before the pixels are read.
        QPainter painter(&image);
        painter.scale(scale, scale);
        paintScreen(painter, screen);
    }
    return cg::Image::fromPixels(image.constBits(), static_cast<std::size_t>(width), static_cast<std::size_t>(height),
                                 static_cast<std::size_t>(image.bytesPerLine()), cg::PixelFormat::ARGBPremultiplied);
}

}  // namespace host
