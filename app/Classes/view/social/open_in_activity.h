#pragma once
// The share sheet's "Open In..." activity: writes the shared image as a JPEG file named after the page
// into the data root's temporary folder and, once the sheet has gone, offers the file to other programs
// through the Open-In menu, with the shared texts as caption. The file is removed when a program has it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/geometry.h"
#include "platform/uikit/activity.h"
#include "platform/uikit/document_interaction_controller.h"

class OpenInActivity : public ui::Activity, public ui::DocumentInteractionControllerDelegate {
public:
    static constexpr const char* kTitle = "$$$/OpenIn/IconCaption/OpenIn=Open In...";
    static constexpr const char* kImageName = "ic_openin_ios7.png";
    static constexpr const char* kOlderSystemImageName = "ic_openin.png";
    static constexpr double kJPEGQuality = 0.8;
    // The menu follows the activity's finish by this long, so the sheet is gone first.
    static constexpr double kMenuDelay = 0.7;
    static constexpr const char* kJPEGTypeIdentifier = "public.jpeg";
    // The file's name when the page's name cannot be a file name of its own.
    static constexpr const char* kFallbackFileName = "Dorvo.jpeg";

    static std::shared_ptr<OpenInActivity> make(const cg::Rect& presentFromRect, const ui::ViewPtr& presentInView);
    OpenInActivity(const cg::Rect& presentFromRect, const ui::ViewPtr& presentInView);

    // --- ui::Activity ---
    std::string activityType() const override { return {}; }
    std::string activityTitle() const override;
    ui::ImagePtr activityImage() const override;
    bool canPerformWithActivityItems(const std::vector<ui::ActivityItem>& items) const override;
    void prepareWithActivityItems(const std::vector<ui::ActivityItem>& items) override;
    void performActivity() override;

    // Presents the Open-In menu for the written file.
    void showOpenInShare();

    // --- ui::DocumentInteractionControllerDelegate ---
    void documentInteractionControllerWillBeginSendingToApplication(ui::DocumentInteractionController&,
                                                                    const std::string& application) override;
    void documentInteractionControllerDidEndSendingToApplication(ui::DocumentInteractionController&,
                                                                  const std::string& application) override;

    // The file name for a page name: "<name>.jpeg" when that is one usable path component, else the
    // fallback name.
    static std::string fileNameForDocumentName(const std::string& name);

    const cg::Rect& presentFromRect() const { return presentFromRect_; }
    void setPresentFromRect(const cg::Rect& rect) { presentFromRect_ = rect; }
    // Held weakly: the view (the header) keeps the activity.
    ui::ViewPtr presentInView() const { return presentInView_.lock(); }
    void setPresentInView(ui::ViewPtr view) { presentInView_ = std::move(view); }
    const ui::ImagePtr& shareImage() const { return shareImage_; }
    // The shared texts joined with single spaces; nothing when there were none.
    const std::optional<std::string>& shareString() const { return shareString_; }
    const ui::DocumentInteractionControllerPtr& documentController() const { return documentController_; }
    const std::string& tempFilePath() const { return tempFilePath_; }

private:
    cg::Rect presentFromRect_;
    std::weak_ptr<ui::View> presentInView_;
    ui::ImagePtr shareImage_;
    std::optional<std::string> shareString_;
    ui::DocumentInteractionControllerPtr documentController_;
    std::string tempFilePath_;
};
