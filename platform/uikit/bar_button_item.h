#pragma once
// A button of a navigation bar or toolbar: a title, an image, one of the platform's system items or a custom
// view, with a target and action. The bar that shows the item makes the button and hears its changes.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/object.h"
#include "platform/uikit/image.h"
#include "platform/uikit/view.h"

namespace ui {

enum class BarButtonItemStyle { Plain, Bordered, Done };

enum class BarButtonSystemItem {
    Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace, Compose, Reply, Action, Organize, Bookmarks,
    Search, Refresh, Stop, Camera, Trash, Play, Pause, Rewind, FastForward, Undo, Redo,
};

class BarButtonItem : public ns::Object {
public:
    BarButtonItem() = default;
    static std::shared_ptr<BarButtonItem> makeWithTitle(const std::string& title, BarButtonItemStyle style,
                                                        std::weak_ptr<ns::Object> target, const ns::Selector& action);
    static std::shared_ptr<BarButtonItem> makeWithImage(ImagePtr image, BarButtonItemStyle style,
                                                        std::weak_ptr<ns::Object> target, const ns::Selector& action);
    static std::shared_ptr<BarButtonItem> makeWithSystemItem(BarButtonSystemItem item, std::weak_ptr<ns::Object> target,
                                                             const ns::Selector& action);
    static std::shared_ptr<BarButtonItem> makeWithCustomView(ViewPtr view);

    // A system item's title is its own ("Done", "Cancel", ...) unless one is set.
    std::string title() const;
    void setTitle(const std::string& title);
    const ImagePtr& image() const { return image_; }
    void setImage(ImagePtr image);
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle style);
    std::optional<BarButtonSystemItem> systemItem() const { return systemItem_; }
    const ViewPtr& customView() const { return customView_; }
    void setCustomView(ViewPtr view);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // The width of a fixed space, or of the button when above 0.
    cg::Float width() const { return width_; }
    void setWidth(cg::Float width);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // A weakly held target; a null target sends the action along the responder chain from the first
    // responder.
    std::shared_ptr<ns::Object> target() const { return target_.lock(); }
    void setTarget(std::weak_ptr<ns::Object> target) {
        hasTarget_ = !target.expired();
        target_ = std::move(target);
    }
    const ns::Selector& action() const { return action_; }
    void setAction(const ns::Selector& action) { action_ = action; }
    // What a tap on the item's button does: the action with the item as sender. Nothing while disabled.
    void sendAction();

    // For the bar that shows the item: called after every visible change.
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

private:
    void changed() {
        if (changed_) changed_();
    }

    std::string title_;
    ImagePtr image_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    std::optional<BarButtonSystemItem> systemItem_;
    ViewPtr customView_;
    bool enabled_ = true;
    cg::Float width_ = 0;
    int tag_ = 0;
    std::weak_ptr<ns::Object> target_;
    bool hasTarget_ = false;  // a target that has gone away gets nothing, not the responder chain
    ns::Selector action_;
    std::function<void()> changed_;
};

using BarButtonItemPtr = std::shared_ptr<BarButtonItem>;

}  // namespace ui
