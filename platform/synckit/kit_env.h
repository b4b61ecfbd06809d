#pragma once
// What the kit asks of the machine before a job: paths with "~" expanded, whether a path exists, a
// temporary folder of its own, the minimal localisation and the operating system's name.

#include <string>

namespace synckit {

// "~" or "~/..." becomes the home folder; anything else is returned as it is.
std::string GsExpandPath(const std::string& path);
bool GsPathExists(const std::string& path);
// The process's temporary folder (made when missing); false when there is none.
bool GsGetTempFolderPath(std::string* path);
// The kit's texts are its own English ones: nothing to load.
bool GsInitLocalizationMin();
// "<system> <release> <machine>", as uname reports them.
bool GsGetOsInfo(std::string* info);

}  // namespace synckit
