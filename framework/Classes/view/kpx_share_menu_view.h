#pragma once
// The organizer's share drop-down: e-mail or other applications. It only reports the chosen entry to its
// delegate, which closes it and runs the share.

#include <memory>

#include "framework/Classes/uikit/kpx_any_drop_down_dialog.h"
#include "platform/uikit/button.h"
#include "platform/uikit/scroll_view.h"

class KPXShareMenuDelegate {
public:
    virtual ~KPXShareMenuDelegate() = default;
    // 0 save to the photo album, 1 e-mail, 2 other applications.
    virtual void sharePanelButtonClicked(int shareType) = 0;
};

class KPXShareMenuView : public KPXAnyDropDownDialog {
public:
    static std::shared_ptr<KPXShareMenuView> make();

    ui::ViewPtr createContentView() override;
    void setStrings();
    void saveToAlbumsButtonAction(const ns::Variant& sender);
    void shareViaEmailButtonAction(const ns::Variant& sender);
    void shareViaOthersButtonAction(const ns::Variant& sender);

    void setDelegate(std::weak_ptr<KPXShareMenuDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<KPXShareMenuDelegate> delegate() const { return delegate_.lock(); }
    const std::shared_ptr<ui::ScrollView>& contentView() const { return contentView_; }
    const ui::ViewPtr& staticContentView() const { return staticContentView_; }
    const std::shared_ptr<ui::Button>& shareViaEmailBtn() const { return shareViaEmailBtn_; }
    const std::shared_ptr<ui::Button>& shareViaOthers() const { return shareViaOthers_; }
    // This menu makes no save-to-album entry.
    const std::shared_ptr<ui::Button>& saveToAlbumsBtn() const { return saveToAlbumsBtn_; }

private:
    void report(int shareType);

    std::weak_ptr<KPXShareMenuDelegate> delegate_;
    std::shared_ptr<ui::ScrollView> contentView_;
    ui::ViewPtr staticContentView_;
    std::shared_ptr<ui::Button> shareViaEmailBtn_;
    std::shared_ptr<ui::Button> shareViaOthers_;
    std::shared_ptr<ui::Button> saveToAlbumsBtn_;
};
