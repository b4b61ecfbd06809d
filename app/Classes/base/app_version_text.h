#pragma once
// The application's version as shown to the user and written into exported PDF pages, made from the
// bundle's short version and build: trailing zero components after the second are dropped, and at
// most three components are shown.

#include <string>

// format1 takes the first two components and the build, format2 three components and the build.
// A short version of one component (or none) comes back unchanged, without the build.
std::string appVersionText(const std::string& shortVersion, const std::string& build, const std::string& format1,
                           const std::string& format2);
