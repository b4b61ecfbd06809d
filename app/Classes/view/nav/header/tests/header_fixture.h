#pragma once
// The stage of the header tests: a saved document "Sketch" open for editing (with the framework's real
// documents, so renames reach the file system), a 1024 × 768 headless window holding the real header, laid
// out and shown as the drawing screen does, and a delegate that records what the header asks of the screen
// and answers as the screen would (full screen drives the header's modes, the cover goes under the header).

#include <memory>
#include <string>
#include <vector>

#include "app/Classes/control/commands/edit_page_command.h"
#include "app/Classes/control/commands/tests/page_command_test_support.h"
#include "app/Classes/view/nav/header/nav_sketch_header_view.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "platform/host/headless_host.h"
#include "testing/app/recording_error_presenter.h"

namespace header_testing {

class RecordingHeaderDelegate : public NavBarDelegate {
public:
    void composeEmail() override { calls.push_back("composeEmail"); }
    void chooseImageFromFilePicker() override { calls.push_back("chooseImage"); }
    void closeSketchView() override {
        calls.push_back("close");
        namesAtClose.push_back(currentName ? currentName() : std::string());
    }
    void showFullScreen(bool fullScreen) override {
        calls.push_back(fullScreen ? "fullScreen" : "restore");
        if (auto h = header.lock())
            h->showSketchHeaderViewAnimatedDelay(fullScreen ? NavSketchHeaderView::kModeFullScreen
                                                            : NavSketchHeaderView::kModeShown,
                                                 true, 0);
    }
    void coverScreenWithButton(const std::shared_ptr<ui::Button>& button) override {
        calls.push_back("cover");
        auto h = header.lock();
        if (h && h->superview()) h->superview()->insertSubviewBelowSubview(button, h.get());
    }
    void didTapColorCaptureButton() override { calls.push_back("colorCapture"); }

    int count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }

    std::weak_ptr<NavSketchHeaderView> header;
    std::function<std::string()> currentName;
    std::vector<std::string> calls;
    std::vector<std::string> namesAtClose;
};

class HeaderTest : public page_command_testing::PageCommandTest {
protected:
    void SetUp() override {
        PageCommandTest::SetUp();
        host = std::make_unique<host::HeadlessHost>();
        window = host->makeWindow({0, 0, 1024, 768});
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        sketch = makeDocument("/Sketch.dorvo", 1);
        EditPageCommand::performWithPage(sketch);
        delegate = std::make_shared<RecordingHeaderDelegate>();
        delegate->currentName = [this] { return documentBeingEdited() ? documentBeingEdited()->name() : std::string(); };
    }
    void TearDown() override {
        if (header) header->removeFromSuperview();
        header.reset();
        delegate.reset();
        window.reset();
        host.reset();
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        PageCommandTest::TearDown();
    }

    // Makes the header as the drawing screen does: created, linked, placed, laid out and shown.
    void makeHeader(bool pad = true) {
        kpx::UIDeviceSetUserInterfaceIdiom(pad ? kpx::kUserInterfaceIdiomPad : kpx::kUserInterfaceIdiomPhone);
        header = NavSketchHeaderView::createNavSketchHeaderView();
        ASSERT_TRUE(header);
        delegate->header = header;
        header->setNavBarDelegate(delegate);
        window->addSubview(header);
        header->positionNav(screenBounds(pad));
        header->showSketchHeaderViewAnimatedDelay(NavSketchHeaderView::kModeShown, false, 0);
    }

    // The drawing screen's bounds: the window's on the pad, a phone's screen on the phone.
    static cg::Rect screenBounds(bool pad) { return pad ? cg::Rect(0, 0, 1024, 768) : cg::Rect(0, 0, 320, 480); }
    // A setting of the model, announced as a change of the setting's property.
    void setPreference(const std::string& key, bool on, const char* property = nullptr) {
        storage->settings()->setBoolForKey(on, key);
        if (property) model->appData()->changeValueForKey(property, [] {});
    }

    static cg::Point centerOf(const ui::View& view) {
        const cg::Rect b = view.bounds();
        return view.convertPointToView({b.midX(), b.midY()}, nullptr);
    }
    void tap(const ui::View& view) { host->tap(window, centerOf(view)); }

    // Starts editing the title as a user does and puts `text` in the field.
    void editTitle(const std::string& text) {
        tap(*header->editTitleButton());
        ASSERT_TRUE(header->isEditingTitle());
        ASSERT_TRUE(header->sketchTitleEdit()->isFirstResponder());
        header->sketchTitleEdit()->setText(text);
    }
    std::string name() { return documentBeingEdited()->name(); }
    std::vector<std::string> shownErrors() const {
        std::vector<std::string> texts;
        for (const auto& e : presenter->errors) texts.push_back(e->localizedDescription());
        return texts;
    }

    std::unique_ptr<host::HeadlessHost> host;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<KPXDocument> sketch;
    std::shared_ptr<RecordingHeaderDelegate> delegate;
    std::shared_ptr<NavSketchHeaderView> header;
    RecordingErrorPresenter::Installed presenter;
};

}  // namespace header_testing
