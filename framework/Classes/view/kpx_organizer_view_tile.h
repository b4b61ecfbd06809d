#pragma once
// The base of every tile of the organizer's grid: a square thumbnail in a frame, a title line under it that
// turns into a text field for renaming, a synchronisation badge, a determinate and an indeterminate progress
// bar, and a selection frame over the thumbnail while selected. Subclasses decide what the badge and the
// bars show and how a rename is committed.

#include <memory>
#include <string>

#include "framework/Classes/uikit/kpx_grid_view_tile.h"
#include "framework/Classes/uikit/kpx_indeterminate_progress_view.h"
#include "platform/uikit/button.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"
#include "platform/uikit/small_controls.h"
#include "platform/uikit/text_field.h"

class KPXOrganizerView;

class KPXOrganizerViewTile : public KPXGridViewTile, public ui::TextFieldDelegate {
public:
    static std::shared_ptr<KPXOrganizerViewTile> make();
    KPXOrganizerViewTile();
    // Builds the parts; the makers of subclasses call it once the tile is shared.
    virtual void init();

    ns::Variant identifier() const override { return identifier_; }
    void setIdentifier(ns::Variant identifier) { identifier_ = std::move(identifier); }
    std::shared_ptr<KPXOrganizerView> organizerView() const { return organizerView_.lock(); }
    void setOrganizerView(std::weak_ptr<KPXOrganizerView> view) { organizerView_ = std::move(view); }

    ui::ImagePtr thumbnailImage() const;
    void setThumbnailImage(ui::ImagePtr image);
    std::string labelText() const;
    // Also the rename field's text.
    void setLabelText(const std::string& text);

    void formatTileForSize(cg::Size size);
    // The title line beside the badge (when shown) and centred on its middle.
    void updateLabelAndTextFieldSize();
    // Shows or hides the badge and moves the title line with it.
    void setBadgeHidden(bool hidden);

    void showTileAsSelected() override;
    void showTileAsNormal() override;

    void editTitleButtonAction(const ns::Variant& sender);
    void showDocumentTitleEdit(bool show);
    // Whether the name is taken; the base renames nothing and takes every name.
    virtual bool commitDocumentEditTitleRenameWithNewName(const std::string& name) { return true; }

    bool textFieldShouldReturn(ui::TextField& field) override;
    bool textFieldShouldEndEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;

    const std::shared_ptr<ui::ImageView>& thumbnail() const { return thumbnail_; }
    const std::shared_ptr<ui::ImageView>& border() const { return border_; }
    const std::shared_ptr<ui::ImageView>& selectionFrame() const { return selectionFrame_; }
    const std::shared_ptr<ui::Label>& tileLabel() const { return tileLabel_; }
    const std::shared_ptr<ui::TextField>& documentTitleEdit() const { return documentTitleEdit_; }
    const std::shared_ptr<ui::Button>& editTitleButton() const { return editTitleButton_; }
    const std::shared_ptr<ui::ImageView>& badgeSynchView() const { return badgeSynchView_; }
    const std::shared_ptr<ui::ProgressView>& progressView() const { return progressView_; }
    const std::shared_ptr<KPXIndeterminateProgressView>& indeterminateProgressView() const {
        return indeterminateProgressView_;
    }

    // Below the thumbnail, the title line's height and the rename field's drop on old systems.
    static constexpr cg::Float kLabelHeight = 29;
    static constexpr cg::Float kEditButtonHeight = 30;
    static constexpr cg::Float kBadgeTitleGap = 12;
    static constexpr cg::Float kBadgeGap = 9;

private:
    ns::Variant identifier_;
    std::weak_ptr<KPXOrganizerView> organizerView_;
    std::shared_ptr<ui::ImageView> thumbnail_;
    std::shared_ptr<ui::ImageView> border_;
    std::shared_ptr<ui::ImageView> selectionFrame_;
    std::shared_ptr<ui::Label> tileLabel_;
    std::shared_ptr<ui::TextField> documentTitleEdit_;
    std::shared_ptr<ui::Button> editTitleButton_;
    std::shared_ptr<ui::ImageView> badgeSynchView_;
    std::shared_ptr<ui::ProgressView> progressView_;
    std::shared_ptr<KPXIndeterminateProgressView> indeterminateProgressView_;
};
