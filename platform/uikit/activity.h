#pragma once
// An activity of the share sheet: a service that does something with the sheet's items. The application
// adds its own by subclassing; the sheet adds the built-in ones the desktop can honestly offer.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/uikit/image.h"
#include "platform/uikit/view_controller.h"

namespace ui {

// What the sheet shares: an image, a text or a URL.
class ActivityItem {
public:
    enum class Kind { Image, Text, URL };
    static ActivityItem image(ImagePtr image) { return ActivityItem(Kind::Image, std::move(image), {}); }
    static ActivityItem text(std::string text) { return ActivityItem(Kind::Text, nullptr, std::move(text)); }
    static ActivityItem url(std::string url) { return ActivityItem(Kind::URL, nullptr, std::move(url)); }

    Kind kind() const { return kind_; }
    bool isImage() const { return kind_ == Kind::Image; }
    const ImagePtr& imageValue() const { return image_; }
    // The text, or the URL.
    const std::string& textValue() const { return text_; }

private:
    ActivityItem(Kind kind, ImagePtr image, std::string text)
        : kind_(kind), image_(std::move(image)), text_(std::move(text)) {}
    Kind kind_;
    ImagePtr image_;
    std::string text_;
};

// The platform's built-in activity types.
inline constexpr const char* ActivityTypePostToFacebook = "com.apple.UIKit.activity.PostToFacebook";
inline constexpr const char* ActivityTypePostToTwitter = "com.apple.UIKit.activity.PostToTwitter";
inline constexpr const char* ActivityTypePostToWeibo = "com.apple.UIKit.activity.PostToWeibo";
inline constexpr const char* ActivityTypeMessage = "com.apple.UIKit.activity.Message";
inline constexpr const char* ActivityTypeMail = "com.apple.UIKit.activity.Mail";
inline constexpr const char* ActivityTypePrint = "com.apple.UIKit.activity.Print";
inline constexpr const char* ActivityTypeCopyToPasteboard = "com.apple.UIKit.activity.CopyToPasteboard";
inline constexpr const char* ActivityTypeAssignToContact = "com.apple.UIKit.activity.AssignToContact";
inline constexpr const char* ActivityTypeSaveToCameraRoll = "com.apple.UIKit.activity.SaveToCameraRoll";

class Activity : public ns::Object {
public:
    // "" stands for no type.
    virtual std::string activityType() const { return {}; }
    virtual std::string activityTitle() const { return {}; }
    virtual ImagePtr activityImage() const { return nullptr; }
    virtual bool canPerformWithActivityItems(const std::vector<ActivityItem>&) const { return false; }
    virtual void prepareWithActivityItems(const std::vector<ActivityItem>&) {}
    // A controller the sheet presents instead of calling performActivity; it calls activityDidFinish.
    virtual ViewControllerPtr activityViewController() { return nullptr; }
    // Does the work and calls activityDidFinish, now or later.
    virtual void performActivity() { activityDidFinish(false); }

    // Tells the sheet the activity is done; the sheet goes away and reports to its completion handler.
    void activityDidFinish(bool completed);

    // For the sheet: hears activityDidFinish once.
    void setFinishHandler(std::function<void(bool)> handler) { finished_ = std::move(handler); }

private:
    std::function<void(bool)> finished_;
};

using ActivityPtr = std::shared_ptr<Activity>;

// The built-in "save to camera roll": the images are written as new pictures into the saved-photos album
// of the pictures folder.
class SaveToPicturesActivity : public Activity {
public:
    std::string activityType() const override { return ActivityTypeSaveToCameraRoll; }
    std::string activityTitle() const override { return "Save to Pictures"; }
    bool canPerformWithActivityItems(const std::vector<ActivityItem>& items) const override;
    void prepareWithActivityItems(const std::vector<ActivityItem>& items) override;
    void performActivity() override;
    // Where the last run wrote its pictures.
    const std::vector<std::string>& savedPaths() const { return saved_; }

private:
    std::vector<ImagePtr> images_;
    std::vector<std::string> saved_;
};

}  // namespace ui
