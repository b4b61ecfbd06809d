#pragma once
// One level of the image picker: a grid of tiles for a folder's albums (subfolders, opened by pushing
// another level) and pictures (thumbnails; a tap picks the picture). A picture's tile is empty until its
// scaled copy, made off the main thread, arrives; an unreadable picture's tile shows its name.

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/button.h"
#include "platform/foundation/object.h"
#include "platform/uikit/view_controller.h"

namespace ui {

class ImagePickerController;
class PictureThumbnails;

class PicturesFolderViewController : public ViewController {
public:
    PicturesFolderViewController(std::string folder, std::string title, std::weak_ptr<ImagePickerController> picker);
    ~PicturesFolderViewController() override;

    struct Tile {
        std::string path;
        bool album = false;
        std::shared_ptr<Button> button;
    };
    // The tiles in order: albums first, then pictures. Made when the view loads.
    const std::vector<Tile>& tiles() const { return tiles_; }
    const std::string& folder() const { return folder_; }
    // Scaled copies asked for and not yet arrived.
    std::size_t thumbnailsPending() const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    static constexpr cg::Float kTileSize = 110;
    static constexpr cg::Float kGap = 10;

private:
    void tapped(const Tile& tile);

    std::string folder_;
    std::weak_ptr<ImagePickerController> picker_;
    std::vector<Tile> tiles_;
    std::shared_ptr<ns::Object> cancelTarget_;
    std::unique_ptr<PictureThumbnails> thumbnails_;
};

}  // namespace ui
