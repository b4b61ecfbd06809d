/*
 * Builds one folder's grid of buttons and passes taps on to the image picker. Loading the view
 * lists the folder once, makes a tile for each entry, and fills picture tiles from the thumbnail
 * cache or by a request that completes later. Layout then places the tiles by their index and
 * sizes the scroll area. A tapped picture goes to the picker, while a tapped album pushes another
 * controller of this same class that shares the picker.
 */
#include "platform/uikit/pictures_folder_view_controller.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/uikit/image_picker_controller.h"
#include "platform/uikit/navigation_item.h"
#include "platform/uikit/photo_library.h"
#include "platform/uikit/picture_thumbnails.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/scroll_view.h"

namespace ui {

namespace fs = std::filesystem;

PicturesFolderViewController::PicturesFolderViewController(std::string folder, std::string title,
                                                           std::weak_ptr<ImagePickerController> picker)
    : folder_(std::move(folder)), picker_(std::move(picker)), thumbnails_(std::make_unique<PictureThumbnails>(kTileSize)) {
    setTitle(title);
}

// Defined here because the header only forward-declares PictureThumbnails, and deleting it through
// the unique_ptr needs the full type.
PicturesFolderViewController::~PicturesFolderViewController() = default;

std::size_t PicturesFolderViewController::thumbnailsPending() const { return thumbnails_->pendingCount(); }

void PicturesFolderViewController::loadView() {
    // A folder may hold more pictures than fit: the grid scrolls.
    auto v = std::make_shared<ScrollView>(Screen::mainScreen()->bounds());
    v->setBackgroundColor(cg::Color::gray(1));
    v->setAlwaysBounceVertical(true);
    setView(v);
}

void PicturesFolderViewController::viewDidLoad() {
    std::weak_ptr<ViewController> weak = self();
    auto cancel = BarButtonItem::makeWithSystemItem(BarButtonSystemItem::Cancel, {}, "");
    // The cancel button belongs to the picker: it ends the whole browse, whatever level is shown.
    auto target = std::make_shared<ns::Object>();
    // The picker is captured weakly, so the button does not keep it alive and does nothing once it
    // is gone.
    target->registerSelector("cancel:", [picker = picker_] {
        if (auto p = picker.lock()) p->cancel();
    });
    cancel->setTarget(target);
    cancel->setAction("cancel:");
    navigationItem()->setRightBarButtonItem(cancel);
    // Held as a member so that the target lives as long as this controller.
    cancelTarget_ = target;

    // The flag is true for an album; albums are added first, which fixes the order of the tiles.
    std::vector<std::pair<std::string, bool>> entries;
    for (auto& a : albumsInFolder(folder_)) entries.emplace_back(a, true);
    for (auto& p : picturesInFolder(folder_)) entries.emplace_back(p, false);
    for (auto& [path, album] : entries) {
        Tile tile{path, album, Button::buttonWithType(album ? ButtonType::RoundedRect : ButtonType::Custom)};
        const std::string name = fs::path(path).filename().string();
        if (album) {
            tile.button->setTitle(name, ControlStateNormal);
        } else if (ImagePtr thumb = thumbnails_->cached(path)) {
            tile.button->setImage(thumb, ControlStateNormal);
        } else {
            // Tiles are asked for in their order, so the first screenful fills first.
            std::weak_ptr<Button> button = tile.button;
            // The callback holds the button weakly: a copy that arrives after the tile is gone is
            // ignored.
            thumbnails_->request(path, ns::NSOperationQueuePriorityNormal,
                                 [button, name](std::uint32_t, const ImagePtr& image) {
                                     auto shown = button.lock();
                                     if (!shown) return;
                                     if (image)
                                         shown->setImage(image, ControlStateNormal);
                                     else
                                         shown->setTitle(name, ControlStateNormal);
                                 });
        }
        tile.button->setFrame({0, 0, kTileSize, kTileSize});
        // The action captures the controller weakly, because the controller owns the tiles, the
        // tiles their buttons and the buttons this action. It rebuilds a Tile without a button, as
        // tapped() reads just the path and the flag.
        tile.button->addAction(
            [weak, path = path, album = album](Control&) {
                if (auto self = std::static_pointer_cast<PicturesFolderViewController>(weak.lock()))
                    self->tapped(Tile{path, album, nullptr});
            },
            ControlEventTouchUpInside);
        view()->addSubview(tile.button);
        tiles_.push_back(std::move(tile));
    }
    // Places the new tiles at once; until here they all sit at the origin.
    viewWillLayoutSubviews();
}

void PicturesFolderViewController::viewWillLayoutSubviews() {
    const cg::Rect b = view()->bounds();
    // Each column takes a tile and a gap, 120 points, beside the one leading gap. A width of 320
    // gives 310 / 120, so 2 columns, and 370 is the least that gives 3. A view too narrow for one
    // tile still gets one column, which also keeps the divisions below from dividing by zero.
    const int columns = std::max(1, static_cast<int>((b.width() - kGap) / (kTileSize + kGap)));
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const auto col = static_cast<cg::Float>(i % columns), row = static_cast<cg::Float>(i / columns);
        tiles_[i].button->setFrame({kGap + col * (kTileSize + kGap), kGap + row * (kTileSize + kGap), kTileSize, kTileSize});
    }
    // Rounds up, so a partly filled last row counts: 5 tiles in 2 columns make 3 rows and a
    // content height of 10 + 3 * 120 = 370. An empty folder gives 0 rows and just the gap.
    const std::size_t rows = (tiles_.size() + columns - 1) / columns;
    const cg::Size content{b.width(), kGap + static_cast<cg::Float>(rows) * (kTileSize + kGap)};
    // Set only when it differs, so a layout pass that changes nothing leaves the scroll view
    // alone.
    if (auto scroll = std::dynamic_pointer_cast<ScrollView>(view()); scroll && scroll->contentSize() != content)
        scroll->setContentSize(content);
}

void PicturesFolderViewController::tapped(const Tile& tile) {
    auto picker = picker_.lock();
    if (!picker) return;
    if (!tile.album) {
        picker->pickPictureAtPath(tile.path);
        return;
    }
    // The new level gets the same weak picker, so its taps and its cancel button reach the picker
    // directly and not through this level.
    auto level = std::make_shared<PicturesFolderViewController>(tile.path, fs::path(tile.path).filename().string(), picker_);
    picker->pushViewController(level, true);
}

}  // namespace ui
