/*
 * Offers a file to the desktop's default program from a one-button popover. Presenting checks that
 * the file exists, tells the delegate and builds a popover whose button calls back into the
 * controller; that call copies the file into the hand-off folder, launches the program on the copy
 * and closes the menu. Menu and watcher refer to the controller weakly while it owns the popover
 * and the watcher. The controller must itself be held by a shared_ptr, or shared_from_this fails.
 */
#include "platform/uikit/document_interaction_controller.h"

#include <filesystem>
#include <system_error>

#include "platform/foundation/paths.h"
#include "platform/uikit/button.h"
#include "platform/uikit/desktop_launcher.h"
#include "platform/uikit/file_url.h"

namespace ui {

namespace fs = std::filesystem;

// The menu: one choice, the default program.
class DocumentInteractionController::Menu : public ViewController {
public:
    explicit Menu(std::weak_ptr<DocumentInteractionController> owner) : owner_(std::move(owner)) {}
    void loadView() override {
        auto v = View::make({0, 0, kSize.width, kSize.height});
        v->setBackgroundColor(cg::Color::gray(1));
        auto button = Button::buttonWithType(ButtonType::RoundedRect);
        // Ten units of margin on each side leave the button 260 by 44 in the 280 by 64 menu.
        button->setFrame({10, 10, kSize.width - 20, kSize.height - 20});
        button->setTitle("Open with Default Program", ControlStateNormal);
        button->addAction(
            [owner = owner_](Control&) {
                if (auto o = owner.lock()) o->openWithDefaultApplication();
            },
            ControlEventTouchUpInside);
        v->addSubview(button);
        setView(v);
    }
    static constexpr cg::Size kSize{280, 64};

private:
    std::weak_ptr<DocumentInteractionController> owner_;
};

// Hears the user close the menu by tapping outside it.
class DocumentInteractionController::PopoverWatcher : public PopoverControllerDelegate {
public:
    explicit PopoverWatcher(std::weak_ptr<DocumentInteractionController> owner) : owner_(std::move(owner)) {}
    void popoverControllerDidDismissPopover(PopoverController&) override {
        if (auto o = owner_.lock()) o->menuGone();
    }

private:
    std::weak_ptr<DocumentInteractionController> owner_;
};

std::shared_ptr<DocumentInteractionController> DocumentInteractionController::interactionControllerWithURL(
    const std::string& url) {
    auto c = std::make_shared<DocumentInteractionController>();
    c->url_ = url;
    return c;
}

std::string DocumentInteractionController::path() const { return pathFromFileURL(url_).value_or(""); }

std::string DocumentInteractionController::name() const { return fs::path(path()).filename().string(); }

std::string DocumentInteractionController::handOffDirectory() { return ns::paths::cachesDirectory() + "/Open In"; }

bool DocumentInteractionController::presentOpenInMenuFromRect(const cg::Rect& rect, const ViewPtr& view,
                                                               bool animated) {
    std::error_code ec;
    const std::string file = path();
    // Directories and missing files are turned away before the delegate hears anything, so a false
    // result comes without a will-present call.
    if (file.empty() || !fs::is_regular_file(file, ec) || !view) return false;
    auto self = std::static_pointer_cast<DocumentInteractionController>(shared_from_this());
    if (auto d = delegate_.lock()) d->documentInteractionControllerWillPresentOpenInMenu(*this);
    if (popover_) popover_->dismissPopoverAnimated(false);
    popover_ = std::make_shared<PopoverController>(std::make_shared<Menu>(self));
    popover_->setPopoverContentSize(Menu::kSize);
    watcher_ = std::make_shared<PopoverWatcher>(self);
    popover_->setDelegate(watcher_);
    popover_->presentPopoverFromRect(rect, view, PopoverArrowDirectionAny, animated);
    return true;
}

void DocumentInteractionController::dismissMenuAnimated(bool animated) {
    if (!popover_) return;
    popover_->dismissPopoverAnimated(animated);
    menuGone();
}

void DocumentInteractionController::menuGone() {
    // Dropping the popover or the delegate's reaction could release the last outside reference, so
    // the controller holds itself until the end. Both members are cleared before the delegate is
    // told, so it finds no visible menu and may present a new one without losing it.
    auto keep = shared_from_this();
    popover_.reset();
    watcher_.reset();
    if (auto d = delegate_.lock()) d->documentInteractionControllerDidDismissOpenInMenu(*this);
}

bool DocumentInteractionController::openWithDefaultApplication() {
    auto keep = shared_from_this();
    const std::string file = path();
    std::error_code ec;
    bool ok = !file.empty() && fs::is_regular_file(file, ec);
    std::string copy;
    if (ok) {
        const fs::path folder = handOffDirectory();
        fs::create_directories(folder, ec);
        copy = (folder / fs::path(file).filename()).string();
        // A file of the same name from an earlier send is replaced. With the error_code overload a
        // failure, including a folder that could not be created, shows up as false here instead of
        // an exception.
        ok = fs::copy_file(file, copy, fs::copy_options::overwrite_existing, ec) && !ec;
    }
    if (ok) {
        auto d = delegate_.lock();
        if (d) d->documentInteractionControllerWillBeginSendingToApplication(*this, kDefaultApplication);
        // An absolute path never starts with '-', so the program cannot take it for an option.
        ok = launchDesktopProgram({"xdg-open", fs::absolute(copy, ec).string()});
        // Sent whether or not the launch worked, so a will-begin call is paired with a did-end
        // call; a failed copy sends neither.
        if (d) d->documentInteractionControllerDidEndSendingToApplication(*this, kDefaultApplication);
    }
    dismissMenuAnimated(true);
    return ok;
}

}  // namespace ui
