#pragma once
// "Open In" on the desktop: the menu offers the desktop's default program for the file. Choosing it hands
// the program a copy of the file in a hand-off folder of our own (the receiving program reads it whenever
// it likes, so the sender may delete its file as soon as sending ends), started through the desktop
// launcher.

#include <memory>
#include <string>

#include "platform/foundation/object.h"
#include "platform/foundation/value.h"
#include "platform/uikit/popover_controller.h"

namespace ui {

class DocumentInteractionController;

class DocumentInteractionControllerDelegate {
public:
    virtual ~DocumentInteractionControllerDelegate() = default;
    virtual void documentInteractionControllerWillPresentOpenInMenu(DocumentInteractionController&) {}
    virtual void documentInteractionControllerDidDismissOpenInMenu(DocumentInteractionController&) {}
    // `application` identifies the receiving program.
    virtual void documentInteractionControllerWillBeginSendingToApplication(DocumentInteractionController&,
                                                                            const std::string& application) {}
    virtual void documentInteractionControllerDidEndSendingToApplication(DocumentInteractionController&,
                                                                          const std::string& application) {}
};

class DocumentInteractionController : public ns::Object {
public:
    // `url` is a file URL or an absolute path.
    static std::shared_ptr<DocumentInteractionController> interactionControllerWithURL(const std::string& url);

    const std::string& URL() const { return url_; }
    void setURL(const std::string& url) { url_ = url; }
    // The file's path, empty when the URL is not a file URL.
    std::string path() const;
    // The file name.
    std::string name() const;
    const std::string& UTI() const { return uti_; }
    void setUTI(const std::string& uti) { uti_ = uti; }
    // Kept for receivers that read one; the desktop's programs take none.
    const ns::Value& annotation() const { return annotation_; }
    void setAnnotation(ns::Value annotation) { annotation_ = std::move(annotation); }

    std::weak_ptr<DocumentInteractionControllerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<DocumentInteractionControllerDelegate> d) { delegate_ = std::move(d); }

    // Shows the menu beside `rect` in `view`; false (and no menu) when there is no file to offer.
    bool presentOpenInMenuFromRect(const cg::Rect& rect, const ViewPtr& view, bool animated);
    void dismissMenuAnimated(bool animated);
    bool isMenuVisible() const { return popover_ && popover_->isPopoverVisible(); }
    // The menu's choice: sends the file to the default program and closes the menu. False when the file
    // could not be copied or the program could not be started.
    bool openWithDefaultApplication();

    // The identifier the delegate hears for the desktop's default program.
    static constexpr const char* kDefaultApplication = "xdg-open";
    // Where the copies handed to programs live, inside the caches folder.
    static std::string handOffDirectory();

private:
    class Menu;
    class PopoverWatcher;
    void menuGone();

    std::string url_;
    std::string uti_;
    ns::Value annotation_;
    std::weak_ptr<DocumentInteractionControllerDelegate> delegate_;
    std::shared_ptr<PopoverController> popover_;
    std::shared_ptr<PopoverWatcher> watcher_;
};

using DocumentInteractionControllerPtr = std::shared_ptr<DocumentInteractionController>;

}  // namespace ui
