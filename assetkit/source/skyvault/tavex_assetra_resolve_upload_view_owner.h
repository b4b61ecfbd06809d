#pragma once
// The name-conflict panel of an upload: the name the user wants is taken in the destination folder, or by
// another file of the same save, so the panel offers to cancel, to rename the upload or, while the name in
// its field belongs to a member of the folder (in any letter case), to replace that member. A name the save
// already gives (or a member it already replaces) can be neither kept nor replaced: the button stays off
// until another name is typed. The owner holds the panel's parts, checks each edit of the name and tells its
// delegate which way the user went.
#include <memory>
#include <string>
#include <vector>
#include "assetkit/source/skyvault/tavex_assetra_svb_item_identifier.h"
#include "assetkit/source/skyvault/tavex_assetra_upload_specifications.h"
#include "platform/uikit/button.h"
#include "platform/uikit/label.h"
#include "platform/uikit/text_field.h"

// The sender is the button the user pressed.
class TavexAssetraResolveUploadViewDelegate {
public:
    virtual ~TavexAssetraResolveUploadViewDelegate() = default;
    virtual void cancelResolveUploadView(const ns::ObjectPtr& sender) = 0;
    // The upload under its new name.
    virtual void renameResolveUploadViewSpec(const ns::ObjectPtr& sender,
                                             const TavexAssetraUploadAssetSpecificationPtr& spec) = 0;
    virtual void replaceResolveUploadViewSpec(const ns::ObjectPtr& sender,
                                              const TavexAssetraUpdateAssetSpecificationPtr& spec) = 0;
};

class TavexAssetraResolveUploadViewOwner : public ns::Object, public ui::TextFieldDelegate {
public:
    static constexpr const char* kInterface = "resolve_upload_view";

    static std::shared_ptr<TavexAssetraResolveUploadViewOwner> createWithOwnerSpecificationList(
        std::weak_ptr<TavexAssetraResolveUploadViewDelegate> delegate, TavexAssetraUploadAssetSpecificationPtr spec,
        std::vector<TavexAssetraSVBItemIdentifierPtr> collection_items, std::vector<std::string> taken_names = {});

    bool isNameConflict(const std::string& name);
    // The name (trimmed as the rename trims it) is one the save gives another file, or names a member the
    // save already replaces.
    bool isTakenBySave(const std::string& name) const;
    void prepareStrings();
    void setRenameButtonLabel();

    // Actions.
    void cancel_button_clicked(const ns::ObjectPtr& sender);
    void rename_button_clicked(const ns::ObjectPtr& sender);
    void textFieldTextChanged(const ns::ObjectPtr& sender);
    bool textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                const std::string& replacement) override;

    bool replace() const { return replace_; }
    const std::shared_ptr<assetra::mui::cloud::Asset>& asset() const { return asset_; }
    const TavexAssetraUploadAssetSpecificationPtr& spec() const { return spec_; }
    const std::vector<TavexAssetraSVBItemIdentifierPtr>& collection_items() const { return collection_items_; }
    const std::vector<std::string>& taken_names() const { return taken_names_; }

    // Outlets.
    const ui::ViewPtr& contentView() const { return contentView_; }
    const ui::LabelPtr& title_label() const { return title_label_; }
    const ui::LabelPtr& description_label() const { return description_label_; }
    const ui::TextFieldPtr& filename_text_view() const { return filename_text_view_; }
    const ui::ButtonPtr& cancel_button() const { return cancel_button_; }
    const ui::ButtonPtr& rename_button() const { return rename_button_; }

private:
    void loadInterface();
    // Places the field and the buttons below the description, whatever height it took.
    void layoutBelowDescription();

    bool replace_ = false;
    std::shared_ptr<assetra::mui::cloud::Asset> asset_;
    ui::ViewPtr contentView_;
    std::weak_ptr<TavexAssetraResolveUploadViewDelegate> delegate_;
    ui::LabelPtr title_label_;
    ui::LabelPtr description_label_;
    ui::TextFieldPtr filename_text_view_;
    ui::ButtonPtr cancel_button_;
    ui::ButtonPtr rename_button_;
    TavexAssetraUploadAssetSpecificationPtr spec_;
    std::vector<TavexAssetraSVBItemIdentifierPtr> collection_items_;
    std::vector<std::string> taken_names_;
    std::string replace_label_;
    std::string rename_label_;
};

using TavexAssetraResolveUploadViewOwnerPtr = std::shared_ptr<TavexAssetraResolveUploadViewOwner>;
