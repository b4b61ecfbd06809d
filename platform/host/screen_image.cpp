#include "platform/host/screen_image.h"

#include <QImage>
#include <QPainter>
#include <cmath>

#include "platform/uikit/window.h"

namespace host {

void paintScreen(QPainter& painter, const ui::ScreenPtr& screen) {
    const cg::Rect bounds = screen->bounds();
    painter.fillRect(QRectF(0, 0, bounds.size.width, bounds.size.height), Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (auto& window : ui::Window::visibleWindowsOnScreen(screen)) {
        auto& c = window->compositor();
        if (c.pixelWidth() == 0 || c.pixelHeight() == 0 || !c.pixels()) continue;
        QImage frame(reinterpret_cast<const uchar*>(c.pixels()), c.pixelWidth(), c.pixelHeight(), c.pixelWidth() * 4,
                     QImage::Format_ARGB32_Premultiplied);
        const cg::Rect f = window->frame();
        painter.drawImage(QRectF(f.origin.x, f.origin.y, f.size.width, f.size.height), frame);
    }
}

cg::ImagePtr composeScreenImage(const ui::ScreenPtr& screen) {
    const cg::Rect bounds = screen->bounds();
    const double scale = screen->scale();
    const int width = std::max(1, static_cast<int>(std::lround(bounds.size.width * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(bounds.size.height * scale)));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        painter.scale(scale, scale);
        paintScreen(painter, screen);
    }
    return cg::Image::fromPixels(image.constBits(), static_cast<std::size_t>(width), static_cast<std::size_t>(height),
                                 static_cast<std::size_t>(image.bytesPerLine()), cg::PixelFormat::ARGBPremultiplied);
}

}  // namespace host
