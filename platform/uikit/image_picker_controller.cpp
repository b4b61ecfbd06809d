/*
 * Runs a picture picker as a navigation stack whose root browses one folder, then reports the pick
 * or the cancellation. The source type decides the folder and title; the root browser is made when
 * the view loads, and made again if the source changes after that. The browser is handed a shared
 * pointer to the picker, so a shared_ptr must own the picker before its view loads. A pick or
 * cancel goes to the delegate if it is still alive; otherwise the picker dismisses itself.
 */
#include "platform/uikit/image_picker_controller.h"

#include <atomic>

#include "platform/graphics/image.h"
#include "platform/uikit/file_url.h"
#include "platform/uikit/photo_library.h"
#include "platform/uikit/pictures_folder_view_controller.h"

namespace ui {

// A delegate that overrides this takes over the dismissal too: pickPictureAtPath does not dismiss
// after calling it.
void ImagePickerControllerDelegate::imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                                       const ImagePickerMediaInfo&) {
    picker.dismissViewControllerAnimated(true);
}

void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker) {
    picker.dismissViewControllerAnimated(true);
}

namespace {

// One flag for the whole process, shared by all pickers, so a test that sets it must also reset
// it.
std::atomic<bool> cameraPretended{false};

}  // namespace

ImagePickerController::ImagePickerController() = default;

void ImagePickerController::setCameraAvailableForTesting(bool available) { cameraPretended = available; }

bool ImagePickerController::isSourceTypeAvailable(ImagePickerControllerSourceType type) {
    return type != ImagePickerControllerSourceType::Camera || cameraPretended;
}

bool ImagePickerController::isCameraDeviceAvailable(ImagePickerControllerCameraDevice) { return cameraPretended; }

std::vector<std::string> ImagePickerController::availableMediaTypesForSourceType(ImagePickerControllerSourceType type) {
    if (!isSourceTypeAvailable(type)) return {};
    return {kMediaTypeImage};
}

bool ImagePickerController::setSourceType(ImagePickerControllerSourceType type) {
    if (!isSourceTypeAvailable(type)) return false;
    // Returning here keeps the user's place: going on would replace the stack with a new root.
    if (type == source_) return true;
    source_ = type;
    // Before the view is loaded it is enough to record the source; loadView builds the browser
    // from it.
    if (isViewLoaded()) {
        auto self = std::static_pointer_cast<ImagePickerController>(shared_from_this());
        setViewControllers({std::make_shared<PicturesFolderViewController>(
                               rootFolder(), source_ == ImagePickerControllerSourceType::SavedPhotosAlbum ? "Saved Photos" : "Photos", self)},
                           false);
    }
    return true;
}

void ImagePickerController::setDelegate(std::weak_ptr<ImagePickerControllerDelegate> d) {
    // Copied before the move below, which may leave d empty. The base keeps its own pointer for
    // navigation callbacks, so both must be set together.
    pickerDelegate_ = d;
    NavigationController::setDelegate(std::move(d));
}

std::string ImagePickerController::rootFolder() const {
    // The camera source has no folder of its own and shares the pictures folder.
    return source_ == ImagePickerControllerSourceType::SavedPhotosAlbum ? savedPhotosAlbumDirectory()
                                                                         : picturesDirectory();
}

void ImagePickerController::loadView() {
    NavigationController::loadView();
    // Controllers put on the stack before loading are kept.
    if (viewControllers().empty()) {
        auto self = std::static_pointer_cast<ImagePickerController>(shared_from_this());
        setViewControllers({std::make_shared<PicturesFolderViewController>(
                               rootFolder(), source_ == ImagePickerControllerSourceType::SavedPhotosAlbum ? "Saved Photos" : "Photos", self)},
                           false);
    }
}

bool ImagePickerController::pickPictureAtPath(const std::string& path) {
    cg::ImagePtr image = cg::Image::fromFile(path);
    if (!image) return false;
    // The delegate may drop the last outside reference while it handles the call; this one keeps
    // the picker alive until the method returns.
    auto keep = shared_from_this();
    ImagePickerMediaInfo info;
    // Made with the default scale of 1, so its size in points equals its pixels whatever the file
    // name says.
    info.originalImage = std::make_shared<Image>(image);
    if (allowsEditing_) info.editedImage = info.originalImage;
    info.referenceURL = fileURLWithPath(path);
    if (auto d = pickerDelegate_.lock()) d->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
    else dismissViewControllerAnimated(true);
    return true;
}

void ImagePickerController::cancel() {
    auto keep = shared_from_this();
    if (auto d = pickerDelegate_.lock()) d->imagePickerControllerDidCancel(*this);
    else dismissViewControllerAnimated(true);
}

}  // namespace ui
