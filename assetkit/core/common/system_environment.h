#pragma once
// What the kit asks of the system it runs on: the system's version (here the kernel release, the
// version string a desktop always has) and the user's preferred localisation of the application.

#include <string>

namespace assetra::ios {

// The system version's first two numbers, read once and cached for the process. Parts that do not
// read as numbers count as 0.
void GetOSVersion(int& major, int& minor);
bool IsSystem5orNewer();
bool IsSystem6orNewer();

// The first of the main bundle's preferred localisations, or "en" when it lists none.
std::string GetPreferredLocalization();

namespace detail {
// Splits a version text such as "6.1.3" at its dots: the first part is the major number, the
// second the minor (0 when missing); each is read as a leading integer, and a negative one is 0.
void ParseOSVersion(const std::string& version, int& major, int& minor);
}  // namespace detail

}  // namespace assetra::ios
