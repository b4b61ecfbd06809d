#pragma once
// The desktop's pictures folder stands for the photo library: its pictures are the library's photos, its
// subfolders the albums, and "saving to the photo album" writes into it. The folder is $DORVO_HOME/Pictures
// when DORVO_HOME is set (tests), else the XDG pictures folder.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/uikit/image.h"

namespace ui {

// $DORVO_HOME/Pictures; else $XDG_PICTURES_DIR; else the XDG_PICTURES_DIR line of
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config when unset); else ~/Pictures. Read on every call, not created.
std::string picturesDirectory();

// The pictures we can read (PNG and JPEG files by extension), sorted by name; hidden files are left out.
std::vector<std::string> picturesInFolder(const std::string& folder);
// The subfolders, sorted by name; hidden ones are left out.
std::vector<std::string> albumsInFolder(const std::string& folder);

// The saved-photos album: the folder new photos are written to.
std::string savedPhotosAlbumDirectory();

// Writes the image as a new PNG file in the saved-photos album and calls `completion` on a later turn of the
// main run loop with the path written, or an error.
void imageWriteToSavedPhotosAlbum(const ImagePtr& image,
                                  std::function<void(const std::string& path, ns::ErrorPtr error)> completion);

// The photo library's authorisation: the pictures folder needs none.
enum class AuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };
AuthorizationStatus photoLibraryAuthorizationStatus();
// Tests answer the question themselves; an empty value returns to the folder's answer.
void setPhotoLibraryAuthorizationStatusForTesting(std::optional<AuthorizationStatus> status);

}  // namespace ui
