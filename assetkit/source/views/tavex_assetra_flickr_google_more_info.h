#pragma once
// Details of one search hit over the tile grid of a search screen: preview, title, pixel size, the page
// address and a copyright note. It fetches nothing; its screen fills it. Tapping the preview toggles the hit
// in the grid, the title or back closes it, the address opens in the browser.

#include <functional>
#include <memory>

#include "assetkit/source/views/tavex_assetra_mui_grid_view.h"
#include "platform/foundation/variant.h"
#include "platform/uikit/button.h"
#include "platform/uikit/image.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"
#include "platform/uikit/view.h"

class TavexAssetraFlickrGoogleMoreInfo;
using TavexAssetraFlickrGoogleMoreInfoPtr = std::shared_ptr<TavexAssetraFlickrGoogleMoreInfo>;

class TavexAssetraFlickrGoogleMoreInfo : public ns::Object {
public:
    static constexpr double kSlideSeconds = 0.3;
    static constexpr double kMarkSeconds = 0.15;

    // The panel's view is added to `container`; `grid` is the grid whose selection it changes.
    static TavexAssetraFlickrGoogleMoreInfoPtr initWithContainer(const ui::ViewPtr& container,
                                                                 const std::shared_ptr<TavexAssetraMuiGridView>& grid);
    ~TavexAssetraFlickrGoogleMoreInfo() override;

    void Show(const cg::Rect& gridFrame);
    void Dismiss();
    void Hide();
    void SetPreview(ui::ImagePtr image);
    void Update(bool selected);
    void Localize();

    void back_button_clicked();
    void image_name_clicked();
    void url_clicked();
    void image_clicked();
    void copyright_button_clicked();

    std::function<void(TavexAssetraFlickrGoogleMoreInfo&)> back_button_action;
    ns::Variant identifier;

    const ui::LabelPtr& image_name() const { return image_name_; }
    const ui::ViewPtr& content_view() const { return content_view_; }
    const std::shared_ptr<ui::ImageView>& preview() const { return preview_; }
    const std::shared_ptr<ui::ImageView>& selection() const { return selection_; }
    const ui::LabelPtr& size_label() const { return size_label_; }
    const ui::LabelPtr& image_size() const { return image_size_; }
    const ui::LabelPtr& url_label() const { return url_label_; }
    const ui::LabelPtr& image_url() const { return image_url_; }
    const ui::LabelPtr& copyright_label() const { return copyright_label_; }
    const std::shared_ptr<ui::Button>& copyright_learn_more() const { return copyright_learn_more_; }
    const std::shared_ptr<ui::Button>& back_button() const { return back_button_; }
    std::shared_ptr<TavexAssetraMuiGridView> grid_view() const { return grid_view_.lock(); }

private:
    TavexAssetraFlickrGoogleMoreInfo() = default;
    void LoadInterface(bool pad);

    ui::LabelPtr image_name_;
    ui::ViewPtr content_view_;
    std::shared_ptr<ui::ImageView> preview_;
    std::shared_ptr<ui::ImageView> selection_;
    ui::LabelPtr size_label_;
    ui::LabelPtr image_size_;
    ui::LabelPtr url_label_;
    ui::LabelPtr image_url_;
    ui::LabelPtr copyright_label_;
    std::shared_ptr<ui::Button> copyright_learn_more_;
    std::shared_ptr<ui::Button> back_button_;
    // The grid belongs to the screen, which owns this panel.
    std::weak_ptr<TavexAssetraMuiGridView> grid_view_;
};
