/*
 * Builds bar items from a title, an image, a system item or a custom view, and delivers their
 * action when tapped. The factories fill a new item directly, while the later setters store a
 * value and then call changed(), so the bar's handler reads the new state. sendAction() picks the
 * receiver: the live target, nobody when the target has gone, or the responder chain when none was
 * given.
 */
#include "platform/uikit/bar_button_item.h"

#include "platform/uikit/responder.h"

namespace ui {

namespace {

const char* systemTitle(BarButtonSystemItem item) {
    switch (item) {
        case BarButtonSystemItem::Done: return "Done";
        case BarButtonSystemItem::Cancel: return "Cancel";
        case BarButtonSystemItem::Edit: return "Edit";
        case BarButtonSystemItem::Save: return "Save";
        case BarButtonSystemItem::Add: return "+";
        case BarButtonSystemItem::Compose: return "Compose";
        case BarButtonSystemItem::Reply: return "Reply";
        case BarButtonSystemItem::Action: return "Share";
        case BarButtonSystemItem::Organize: return "Organize";
        case BarButtonSystemItem::Bookmarks: return "Bookmarks";
        case BarButtonSystemItem::Search: return "Search";
        case BarButtonSystemItem::Refresh: return "Refresh";
        case BarButtonSystemItem::Stop: return "Stop";
        case BarButtonSystemItem::Camera: return "Camera";
        case BarButtonSystemItem::Trash: return "Delete";
        case BarButtonSystemItem::Play: return "Play";
        case BarButtonSystemItem::Pause: return "Pause";
        case BarButtonSystemItem::Rewind: return "Rewind";
        case BarButtonSystemItem::FastForward: return "Forward";
        case BarButtonSystemItem::Undo: return "Undo";
        case BarButtonSystemItem::Redo: return "Redo";
        // The two spaces have no caption, so title() gives an empty string for them unless a title
        // was set.
        case BarButtonSystemItem::FlexibleSpace:
        case BarButtonSystemItem::FixedSpace: return "";
    }
    return "";
}

}  // namespace

std::shared_ptr<BarButtonItem> BarButtonItem::makeWithTitle(const std::string& title, BarButtonItemStyle style,
                                                            std::weak_ptr<ns::Object> target,
                                                            const ns::Selector& action) {
    auto item = std::make_shared<BarButtonItem>();
    item->title_ = title;
    item->style_ = style;
    // Goes through setTarget() because that also records whether a target was given, which
    // sendAction() needs later. A pointer already expired at this moment counts as no target.
    item->setTarget(std::move(target));
    item->action_ = action;
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::makeWithImage(ImagePtr image, BarButtonItemStyle style,
                                                            std::weak_ptr<ns::Object> target,
                                                            const ns::Selector& action) {
    auto item = makeWithTitle("", style, std::move(target), action);
    item->image_ = std::move(image);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::makeWithSystemItem(BarButtonSystemItem systemItem,
                                                                 std::weak_ptr<ns::Object> target,
                                                                 const ns::Selector& action) {
    // The title stays empty so that title() falls back to the system item's own caption. Only Done
    // gets the Done style; Cancel, for example, becomes Bordered.
    auto item = makeWithTitle("", systemItem == BarButtonSystemItem::Done ? BarButtonItemStyle::Done
                                                                           : BarButtonItemStyle::Bordered,
                              std::move(target), action);
    item->systemItem_ = systemItem;
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::makeWithCustomView(ViewPtr view) {
    auto item = std::make_shared<BarButtonItem>();
    item->customView_ = std::move(view);
    return item;
}

std::string BarButtonItem::title() const {
    // An explicit title wins; setting it back to empty brings the system caption back, so a Trash
    // item reads "Delete" again.
    if (title_.empty() && systemItem_) return systemTitle(*systemItem_);
    return title_;
}

void BarButtonItem::setTitle(const std::string& title) {
    title_ = title;
    changed();
}

void BarButtonItem::setImage(ImagePtr image) {
    image_ = std::move(image);
    changed();
}

void BarButtonItem::setStyle(BarButtonItemStyle style) {
    style_ = style;
    changed();
}

void BarButtonItem::setCustomView(ViewPtr view) {
    customView_ = std::move(view);
    changed();
}

void BarButtonItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    changed();
}

void BarButtonItem::setWidth(cg::Float width) {
    width_ = width;
    changed();
}

void BarButtonItem::sendAction() {
    if (!enabled_ || action_.empty()) return;
    // Holds the item through the action, which may drop the last other reference to it. The item
    // must therefore already be owned by a shared_ptr.
    auto keep = shared_from_this();
    ns::Variant sender(keep);
    if (auto target = target_.lock()) {
        target->performSelector(action_, sender);
        return;
    }
    // The target was set but no longer exists. Going on to the chain would hand its action to an
    // unrelated responder.
    if (hasTarget_) return;
    // The first responder in the chain that answers the selector gets the action and ends the
    // search; if none does, the action is dropped.
    for (auto responder = Responder::currentFirstResponder(); responder; responder = responder->nextResponder()) {
        if (responder->respondsToSelector(action_)) {
            responder->performSelector(action_, sender);
            return;
        }
    }
}

}  // namespace ui
