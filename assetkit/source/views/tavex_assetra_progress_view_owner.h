#pragma once
// The panel a source screen shows while it downloads or copies the picked items: a title, a progress bar and
// Cancel. The owner holds the panel's parts and tells its delegate when Cancel is tapped.

#include <memory>

#include "assetkit/source/views/tavex_assetra_progress_bar.h"
#include "platform/foundation/object.h"
#include "platform/uikit/button.h"
#include "platform/uikit/label.h"

class TavexAssetraProgressViewDelegate {
public:
    virtual ~TavexAssetraProgressViewDelegate() = default;
    virtual void cancelProgressView(const ns::ObjectPtr& sender) = 0;
};

class TavexAssetraProgressViewOwner : public ns::Object {
public:
    static std::shared_ptr<TavexAssetraProgressViewOwner> createWithOwnerMode(
        std::weak_ptr<TavexAssetraProgressViewDelegate> delegate, bool uploadMode);

    bool upload_mode() const { return uploadMode_; }
    const ui::ViewPtr& contentView() const { return contentView_; }
    const ui::LabelPtr& titleLabel() const { return titleLabel_; }
    const ui::ButtonPtr& cancelButton() const { return cancelButton_; }
    const std::shared_ptr<TavexAssetraProgressBar>& progressBar() const { return progressBar_; }
    std::shared_ptr<TavexAssetraProgressViewDelegate> delegate() const { return delegate_.lock(); }

    void Localize();
    // Redraws the bar only when the value changes.
    void updateProgress(float progress);
    void cancel_button_clicked(const ns::ObjectPtr& sender);

    // The panel's interface: the outlets and the Cancel action, pad or phone by the idiom.
    void loadProgressView();

private:
    bool uploadMode_ = false;
    std::weak_ptr<TavexAssetraProgressViewDelegate> delegate_;
    ui::ViewPtr contentView_;
    ui::LabelPtr titleLabel_;
    ui::ButtonPtr cancelButton_;
    std::shared_ptr<TavexAssetraProgressBar> progressBar_;
};
