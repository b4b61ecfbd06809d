#pragma once
// Which URL schemes the desktop really opens: a link of a scheme no program is registered for opens
// nothing, so whoever has a fallback (a web page) must know before trying.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// The scheme of a URL, lower-cased, when it is well formed (a letter, then letters, digits, '+', '-'
// or '.', then ':'); nothing otherwise.
std::optional<std::string> urlScheme(const std::string& url);

// True when the desktop names a default program for URLs of the scheme, as
// `xdg-mime query default x-scheme-handler/<scheme>` answers. A malformed scheme is never asked about.
bool desktopHandlesURLScheme(const std::string& scheme);

// Whether the desktop opens URLs of a (lower-case) scheme, as the host answers it: the desktop host
// installs `desktopHandlesURLScheme`; without an answer (headless, tests) no scheme counts as handled.
// `Application::canOpenURL` asks this.
using URLSchemeQuery = std::function<bool(const std::string& scheme)>;
void setURLSchemeQuery(URLSchemeQuery query);
bool urlSchemeIsHandled(const std::string& scheme);

// Runs a program (looked up on PATH, never through a shell) and answers what it wrote to its output, or
// nothing when it could not be started or did not end successfully.
std::optional<std::string> programOutput(const std::vector<std::string>& argv);

}  // namespace ui
