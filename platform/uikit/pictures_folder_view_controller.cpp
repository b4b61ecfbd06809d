#include "platform/uikit/pictures_folder_view_controller.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/graphics/image.h"
#include "platform/uikit/image_picker_controller.h"
#include "platform/uikit/navigation_item.h"
#include "platform/uikit/photo_library.h"
#include "platform/uikit/screen.h"

namespace ui {

namespace fs = std::filesystem;

namespace {

// A picture scaled down to fit a tile, keeping its proportions; null when it cannot be read.
ImagePtr thumbnail(const std::string& path, cg::Float side) {
    cg::ImagePtr image = cg::Image::fromFile(path);
    if (!image || image->width() == 0 || image->height() == 0) return nullptr;
    const double scale = std::min(1.0, side / static_cast<double>(std::max(image->width(), image->height())));
    const auto w = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(image->width() * scale)));
    const auto h = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(image->height() * scale)));
    return std::make_shared<Image>(scale < 1 ? image->scaled(w, h) : image);
}

}  // namespace

PicturesFolderViewController::PicturesFolderViewController(std::string folder, std::string title,
                                                           std::weak_ptr<ImagePickerController> picker)
    : folder_(std::move(folder)), picker_(std::move(picker)) {
    setTitle(title);
}

void PicturesFolderViewController::loadView() {
    auto v = View::make(Screen::mainScreen()->bounds());
    v->setBackgroundColor(cg::Color::gray(1));
    setView(v);
}

void PicturesFolderViewController::viewDidLoad() {
    std::weak_ptr<ViewController> weak = self();
    auto cancel = BarButtonItem::makeWithSystemItem(BarButtonSystemItem::Cancel, {}, "");
    // The cancel button belongs to the picker: it ends the whole browse, whatever level is shown.
    auto target = std::make_shared<ns::Object>();
    target->registerSelector("cancel:", [picker = picker_] {
        if (auto p = picker.lock()) p->cancel();
    });
    cancel->setTarget(target);
    cancel->setAction("cancel:");
    navigationItem()->setRightBarButtonItem(cancel);
    cancelTarget_ = target;

    std::vector<std::pair<std::string, bool>> entries;
    for (auto& a : albumsInFolder(folder_)) entries.emplace_back(a, true);
    for (auto& p : picturesInFolder(folder_)) entries.emplace_back(p, false);
    for (auto& [path, album] : entries) {
        Tile tile{path, album, Button::buttonWithType(album ? ButtonType::RoundedRect : ButtonType::Custom)};
        const std::string name = fs::path(path).filename().string();
        if (album) {
            tile.button->setTitle(name, ControlStateNormal);
        } else if (ImagePtr thumb = thumbnail(path, kTileSize)) {
            tile.button->setImage(thumb, ControlStateNormal);
        } else {
            tile.button->setTitle(name, ControlStateNormal);
        }
        tile.button->setFrame({0, 0, kTileSize, kTileSize});
        tile.button->addAction(
            [weak, path = path, album = album](Control&) {
                if (auto self = std::static_pointer_cast<PicturesFolderViewController>(weak.lock()))
                    self->tapped(Tile{path, album, nullptr});
            },
            ControlEventTouchUpInside);
        view()->addSubview(tile.button);
        tiles_.push_back(std::move(tile));
    }
    viewWillLayoutSubviews();
}

void PicturesFolderViewController::viewWillLayoutSubviews() {
    const cg::Rect b = view()->bounds();
    const int columns = std::max(1, static_cast<int>((b.width() - kGap) / (kTileSize + kGap)));
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const auto col = static_cast<cg::Float>(i % columns), row = static_cast<cg::Float>(i / columns);
        tiles_[i].button->setFrame({kGap + col * (kTileSize + kGap), kGap + row * (kTileSize + kGap), kTileSize, kTileSize});
    }
}

void PicturesFolderViewController::tapped(const Tile& tile) {
    auto picker = picker_.lock();
    if (!picker) return;
    if (!tile.album) {
        picker->pickPictureAtPath(tile.path);
        return;
    }
    auto level = std::make_shared<PicturesFolderViewController>(tile.path, fs::path(tile.path).filename().string(), picker_);
    picker->pushViewController(level, true);
}

}  // namespace ui
