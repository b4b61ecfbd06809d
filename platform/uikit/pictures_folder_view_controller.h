#pragma once
// One level of the image picker: a grid of tiles for a folder's albums (subfolders, opened by pushing
// another level) and pictures (thumbnails; a tap picks the picture).

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/button.h"
#include "platform/foundation/object.h"
#include "platform/uikit/view_controller.h"

namespace ui {

class ImagePickerController;

class PicturesFolderViewController : public ViewController {
public:
    PicturesFolderViewController(std::string folder, std::string title, std::weak_ptr<ImagePickerController> picker);

    struct Tile {
        std::string path;
        bool album = false;
        std::shared_ptr<Button> button;
    };
    // The tiles in order: albums first, then pictures. Made when the view loads.
    const std::vector<Tile>& tiles() const { return tiles_; }
    const std::string& folder() const { return folder_; }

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
};

}  // namespace ui
