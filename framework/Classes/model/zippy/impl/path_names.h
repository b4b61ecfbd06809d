#pragma once
// Path and entry-name handling shared by the archiver, the unarchiver and the container: joining as the
// platform's path-component append does, splitting into components, and UTF-8 validation.

#include <string>
#include <vector>

namespace kpx::zippy {

// Joins a component to a path: one "/" between them, repeated slashes collapsed, no trailing slash
// (a leading "/" in the component does not make the result absolute).
std::string AppendPathComponent(const std::string& path, const std::string& component);
// The components of a name, split at "/"; a leading "/" is a component of its own, empty ones vanish.
std::vector<std::string> PathComponents(const std::string& name);
// The path without its last component ("" for a bare name, "/" for a name directly under the root).
std::string DeletingLastPathComponent(const std::string& path);
bool IsValidUtf8(const std::string& text);

}  // namespace kpx::zippy
