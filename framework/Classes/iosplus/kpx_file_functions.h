#pragma once
// GUIDs, the well-known folders of the application's sandbox, temporary file names and short number
// texts.

#include <string>

namespace kpx {

// A new random GUID, 36 upper-case characters 8-4-4-4-12; "" when none can be made.
std::string GuidString();
// Whether the whole text is such a GUID (upper case only, nothing around it).
bool isGuidString(const std::string& text);

// The platform's directory kinds that the sandbox has.
inline constexpr unsigned int NSLibraryDirectory = 5;
inline constexpr unsigned int NSDocumentDirectory = 9;
inline constexpr unsigned int NSCachesDirectory = 13;

// The user's folder of that kind; "" for a kind the sandbox does not have.
std::string NSGetUserDirectory(unsigned int directoryKind);
std::string NSDocumentsDirectory();
// Library/"Private Documents".
std::string NSPrivateDocumentsDirectory();
// A path in the temporary folder that no other call gives: "temp", a process-wide counter and a
// random GUID ("temp12-3F2A...") with "." and the extension appended when one is given.
std::string NSTemporaryFilePath(const std::string* extension);
inline std::string NSTemporaryFilePath(const std::string& extension) { return NSTemporaryFilePath(&extension); }
inline std::string NSTemporaryFilePath() { return NSTemporaryFilePath(nullptr); }

// The value rounded to `digits` decimal places (0 to 9; halves away from zero) and formatted with "%g".
std::string FloatRoundedToString(float value, int digits);

}  // namespace kpx
