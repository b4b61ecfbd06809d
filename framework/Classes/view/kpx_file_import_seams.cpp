/*
 * Forwards the static calls of the import menu and the save browser to whichever implementations
 * are installed at run time. Each of the two has one process-wide slot, filled by its
 * setImplementation, and a forwarding call does nothing while its slot is empty. Calls are not
 * queued, so a prepare made before an implementation is installed is lost.
 */
#include "framework/Classes/view/kpx_file_import_seams.h"

namespace {

// A function-local static is constructed on first use, so the slot can be filled even during the
// static initialisation of another source file.
std::shared_ptr<IKPXFileImportMenu>& menuSlot() {
    static std::shared_ptr<IKPXFileImportMenu> menu;
    return menu;
}

std::shared_ptr<IKPXFileSaveBrowser>& browserSlot() {
    static std::shared_ptr<IKPXFileSaveBrowser> browser;
    return browser;
}

}  // namespace

// Replaces any earlier menu; passing null empties the slot again.
void KPXFileImportMenu::setImplementation(std::shared_ptr<IKPXFileImportMenu> menu) { menuSlot() = std::move(menu); }

void KPXFileImportMenu::prepareMenuFor(const ui::ViewControllerPtr& controller,
                                       std::weak_ptr<KPXFileImportMenuDelegate> delegate, bool multiSelect,
                                       const std::vector<std::string>& acceptableMimeTypes,
                                       const std::string& originalMimeType) {
    // The local copy of the shared pointer keeps the menu alive until the call returns, even if
    // the call itself replaces the slot. The other forwarders do the same.
    if (auto menu = menuSlot())
        menu->prepareMenuFor(controller, std::move(delegate), multiSelect, acceptableMimeTypes, originalMimeType);
}

// Null while the slot is empty, so a caller has to test the result.
std::shared_ptr<IKPXFileImportMenu> KPXFileImportMenu::implementation() { return menuSlot(); }

void KPXFileImportMenu::setTitle(const std::string& title) {
    if (auto menu = menuSlot()) menu->setTitle(title);
}

void KPXFileImportMenu::addCustomOptionWithLabel(int tag, const std::string& label) {
    if (auto menu = menuSlot()) menu->addCustomOptionWithLabel(tag, label);
}

void KPXFileImportMenu::showFileImportMenu(bool dropDown) {
    if (auto menu = menuSlot()) menu->showFileImportMenu(dropDown);
}

void KPXFileImportMenu::dismissFileImportMenu() {
    if (auto menu = menuSlot()) menu->dismissFileImportMenu();
}

void KPXFileImportMenu::willAnimateRotation() {
    if (auto menu = menuSlot()) menu->willAnimateRotation();
}

void KPXFileImportMenu::dismissSkyvaultFilePicker() {
    if (auto menu = menuSlot()) menu->dismissSkyvaultFilePicker();
}

void KPXFileImportMenu::setUpFilePicker() {
    if (auto menu = menuSlot()) menu->setUpFilePicker();
}

void KPXFileSaveBrowser::setImplementation(std::shared_ptr<IKPXFileSaveBrowser> browser) {
    browserSlot() = std::move(browser);
}

void KPXFileSaveBrowser::prepareBrowserForViewController(const ui::ViewControllerPtr& controller,
                                                         std::weak_ptr<KPXFileSaveBrowserDelegate> delegate) {
    // The delegate is handed on as a weak pointer, so this layer does not keep it alive.
    if (auto browser = browserSlot()) browser->prepareBrowserForViewController(controller, std::move(delegate));
}

void KPXFileSaveBrowser::showFileSaveBrowserMimeType(const std::vector<std::shared_ptr<KPXFile>>& items,
                                                     const std::string& mimeType) {
    if (auto browser = browserSlot()) browser->showFileSaveBrowserMimeType(items, mimeType);
}

void KPXFileSaveBrowser::dismissFileSaveBrowser() {
    if (auto browser = browserSlot()) browser->dismissFileSaveBrowser();
}
