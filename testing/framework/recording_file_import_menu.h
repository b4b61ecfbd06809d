#pragma once
// The file import menu for tests: installed in the slot for the life of the holder, it records every call
// in order and keeps the presenting controller and delegate of the last preparation, so a test can pick
// or cancel as the user would.

#include <memory>
#include <string>
#include <vector>

#include "framework/Classes/view/kpx_file_import_seams.h"
#include "platform/foundation/format.h"

class RecordingFileImportMenu : public IKPXFileImportMenu {
public:
    struct Installed {
        Installed() : menu(std::make_shared<RecordingFileImportMenu>()) { KPXFileImportMenu::setImplementation(menu); }
        ~Installed() { KPXFileImportMenu::setImplementation(nullptr); }
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;
        RecordingFileImportMenu* operator->() const { return menu.get(); }
        std::shared_ptr<RecordingFileImportMenu> menu;
    };

    void prepareMenuFor(const ui::ViewControllerPtr& c, std::weak_ptr<KPXFileImportMenuDelegate> d, bool multiSelect,
                        const std::vector<std::string>& mimeTypes, const std::string& originalMimeType) override {
        controller = c;
        delegate = std::move(d);
        calls.push_back(ns::format("prepare multi=%d types=%zu original=%s", multiSelect ? 1 : 0, mimeTypes.size(),
                                   originalMimeType.c_str()));
    }
    void setTitle(const std::string& title) override { calls.push_back("title " + title); }
    void showFileImportMenu(bool dropDown) override { calls.push_back(ns::format("show %d", dropDown ? 1 : 0)); }
    void willAnimateRotation() override { calls.push_back("willAnimateRotation"); }

    std::vector<std::string> calls;
    ui::ViewControllerPtr controller;
    std::weak_ptr<KPXFileImportMenuDelegate> delegate;
};
