#pragma once
// One screen's picture: its visible windows, as last rendered, laid over black back to front at their
// frames (ui::Window::visibleWindowsOnScreen), so an alert's dimmed backdrop darkens the page beneath it.
// Both hosts show screens this way.

#include "platform/graphics/image.h"
#include "platform/uikit/screen.h"

class QPainter;

namespace host {

// Paints the screen into a painter whose coordinates are the screen's points: all of it, or only `area`
// (in points), copying no more of the windows' frames than falls inside it.
void paintScreen(QPainter& painter, const ui::ScreenPtr& screen);
void paintScreen(QPainter& painter, const ui::ScreenPtr& screen, const cg::Rect& area);
// The screen's picture at its scale.
cg::ImagePtr composeScreenImage(const ui::ScreenPtr& screen);

}  // namespace host
