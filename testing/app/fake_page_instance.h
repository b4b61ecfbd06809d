#pragma once
// A page for tests of the open page's parts: it owns contents and an edit state as the real page does,
// forwards the drawing notices to the edit state, and records them in order.

#include <memory>
#include <string>
#include <vector>

#include "app/Classes/model/i_page_instance.h"
#include "app/Classes/model/page_contents.h"
#include "app/Classes/model/page_edit_state.h"

class FakePageInstance : public IPageInstance {
public:
    static std::shared_ptr<FakePageInstance> make(std::string dirPath = {}) {
        auto page = std::make_shared<FakePageInstance>();
        page->dirPath_ = std::move(dirPath);
        page->contents_ = PageContents::make(page);
        page->editState_ = PageEditState::make(page);
        return page;
    }

    std::string dirPath() const override { return dirPath_; }
    std::shared_ptr<PageContents> contents() const override { return contents_; }
    const std::shared_ptr<PageEditState>& editState() const { return editState_; }

    void willChangeArtwork() override {
        notices.push_back("willChangeArtwork");
        editState_->willChangeArtwork();
    }
    void didChangeArtwork() override {
        notices.push_back("didChangeArtwork");
        editState_->didChangeArtwork();
    }

    std::vector<std::string> notices;

private:
    std::string dirPath_;
    std::shared_ptr<PageContents> contents_;
    std::shared_ptr<PageEditState> editState_;
};
