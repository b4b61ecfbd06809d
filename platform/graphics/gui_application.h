#pragma once
// Text and fonts need a Qt GUI application object. The layer makes one the first time it needs it, on the
// "offscreen" platform when there is no display, so tests and command-line tools need no set-up. A host
// that makes its own application object first (the desktop window) is used as it is.

namespace cg {

void ensureGuiApplication();

}  // namespace cg
