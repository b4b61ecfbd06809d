#pragma once
// The file import menu's view: a title and one long button per offered source, plus custom entries. On the
// pad it is the 320-point content of a popover or drop-down. On the phone it covers the presenting view and
// holds a 330-point sheet that slides up from the bottom edge; a touch outside the sheet cancels.

#include <memory>
#include <string>

#include "platform/uikit/button.h"
#include "platform/uikit/label.h"
#include "platform/uikit/scroll_view.h"
#include "platform/uikit/view.h"

class KPXFileImportMenuView : public ui::View {
public:
    static constexpr const char* kScrollViewAccessibilityLabel = "FileImportMenuScrollView";
    static constexpr cg::Float kWidth = 320;
    static constexpr cg::Float kPhoneSheetWidth = 330;

    // Builds the view with the offered sources; the layout type is read once, here.
    static std::shared_ptr<KPXFileImportMenuView> makeWithSkyvaultPhotoLibraryCameraGoogleFlickr(bool skyvault,
                                                                                               bool photoLibrary,
                                                                                               bool camera, bool google,
                                                                                               bool flickr);
    KPXFileImportMenuView();

    static void styleMenuButton(ui::Button& button);
    // The label keeps the height it got when the view was built.
    void setTitle(const std::string& title);
    // A button for a custom entry, titled with the Z-string's text.
    std::shared_ptr<ui::Button> addCustomButton(const std::string& zstring);
    // Phone only: lays the sheet out over the presenting view's bounds.
    void positionFileImportMenuView(const cg::Rect& bounds);
    // Phone only: the panel risen into its band (true) or dropped out of it.
    void showMenuView(bool show);

    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;

    bool isIpadLayout() const { return isIpadLayout_; }
    float lastButtonY() const { return lastButtonY_; }
    const ui::ViewPtr& clippingView() const { return clippingView_; }
    const ui::ViewPtr& borderView() const { return borderView_; }
    const std::shared_ptr<ui::ScrollView>& contentView() const { return contentView_; }
    const std::shared_ptr<ui::Label>& titleView() const { return titleView_; }
    const std::shared_ptr<ui::Button>& skyvaultButton() const { return skyvaultButton_; }
    const std::shared_ptr<ui::Button>& photoLibraryButton() const { return photoLibraryButton_; }
    const std::shared_ptr<ui::Button>& cameraButton() const { return cameraButton_; }
    const std::shared_ptr<ui::Button>& googleButton() const { return googleButton_; }
    const std::shared_ptr<ui::Button>& flickrButton() const { return flickrButton_; }
    const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }

private:
    void build(bool skyvault, bool photoLibrary, bool camera, bool google, bool flickr);
    std::shared_ptr<ui::Button> makeButton(cg::Float y, const std::string& title);

    bool isIpadLayout_ = true;
    float lastButtonY_ = 0;
    ui::ViewPtr clippingView_;
    ui::ViewPtr borderView_;
    std::shared_ptr<ui::ScrollView> contentView_;
    std::shared_ptr<ui::Label> titleView_;
    std::shared_ptr<ui::Button> skyvaultButton_;
    std::shared_ptr<ui::Button> photoLibraryButton_;
    std::shared_ptr<ui::Button> cameraButton_;
    std::shared_ptr<ui::Button> googleButton_;
    std::shared_ptr<ui::Button> flickrButton_;
    std::shared_ptr<ui::Button> cancelButton_;
};
