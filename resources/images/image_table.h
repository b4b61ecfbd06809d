#pragma once
// Every image the application loads by name: its size in points, the room it leaves for the caps it is
// stretched with, and how it is drawn. A screen that needs another picture adds one row to the table in
// image_table.cpp; the build draws each row at 1x ("name.png") and 2x ("name@2x.png").

#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/context.h"
#include "platform/graphics/geometry.h"

namespace resources {

// Cap insets in points, as the screens stretch the image. An axis whose two caps are both zero is not
// stretched along that axis.
struct CapInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
};

// Draws the image into a context whose user space is `size` points with y going down.
using ImageDrawer = std::function<void(cg::Context& ctx, cg::Size size)>;

struct ImageEntry {
    std::string name;  // the resource name, without ".png"
    cg::Size size;     // in points; whole numbers
    ImageDrawer draw;
    CapInsets caps;
    bool stretchable = false;  // whether a screen stretches it by `caps`
};

const std::vector<ImageEntry>& imageTable();
// The row of `name` (with or without ".png"); null when the table has none.
const ImageEntry* findImageEntry(const std::string& name);

}  // namespace resources
