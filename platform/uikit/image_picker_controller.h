#pragma once
// The image picker on the desktop: a navigation controller that browses the pictures folder (subfolders as
// albums) and hands the chosen picture to its delegate. There is no camera here: the camera source reports
// itself unavailable, as on a device without one.

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/navigation_controller.h"

namespace ui {

class ImagePickerController;

enum class ImagePickerControllerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };
enum class ImagePickerControllerCameraDevice { Rear = 0, Front = 1 };

inline constexpr const char* kMediaTypeImage = "public.image";

// What the delegate gets for a picked picture (the platform's info dictionary).
struct ImagePickerMediaInfo {
    std::string mediaType = kMediaTypeImage;
    ImagePtr originalImage;
    // Only when editing is allowed; the desktop picker offers no editing, so it is the original.
    ImagePtr editedImage;
    // The picture's file URL.
    std::string referenceURL;
};

class ImagePickerControllerDelegate : public NavigationControllerDelegate {
public:
    // Without their own answer the picker dismisses itself, as when the delegate does not implement them.
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                    const ImagePickerMediaInfo& info);
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker);
};

class ImagePickerController : public NavigationController {
public:
    ImagePickerController();
    static std::shared_ptr<ImagePickerController> make() { return std::make_shared<ImagePickerController>(); }

    // The photo library and the saved-photos album are there; the camera is not.
    static bool isSourceTypeAvailable(ImagePickerControllerSourceType type);
    static bool isCameraDeviceAvailable(ImagePickerControllerCameraDevice device);
    // Empty for a source that is not available.
    static std::vector<std::string> availableMediaTypesForSourceType(ImagePickerControllerSourceType type);
    // Tests pretend there is a camera (its pictures come from the pictures folder); false returns to none.
    static void setCameraAvailableForTesting(bool available);

    ImagePickerControllerSourceType sourceType() const { return source_; }
    // An unavailable source is refused (false) and the picker keeps its source.
    bool setSourceType(ImagePickerControllerSourceType type);
    const std::vector<std::string>& mediaTypes() const { return mediaTypes_; }
    void setMediaTypes(std::vector<std::string> types) { mediaTypes_ = std::move(types); }
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
    bool showsCameraControls() const { return showsCameraControls_; }
    void setShowsCameraControls(bool shows) { showsCameraControls_ = shows; }

    std::weak_ptr<ImagePickerControllerDelegate> pickerDelegate() const { return pickerDelegate_; }
    // Also the navigation controller's delegate.
    void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> d);

    // The folder the source shows: the pictures folder, or the saved-photos album.
    std::string rootFolder() const;

    // The user's choices (the browser's tiles and Cancel button call these). A file that is not a readable
    // picture is refused (false) and the picker stays up.
    bool pickPictureAtPath(const std::string& path);
    void cancel();

    void loadView() override;

private:
    ImagePickerControllerSourceType source_ = ImagePickerControllerSourceType::PhotoLibrary;
    std::vector<std::string> mediaTypes_{kMediaTypeImage};
    bool allowsEditing_ = false;
    bool showsCameraControls_ = true;
    std::weak_ptr<ImagePickerControllerDelegate> pickerDelegate_;
};

using ImagePickerControllerPtr = std::shared_ptr<ImagePickerController>;

}  // namespace ui
