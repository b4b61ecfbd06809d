#pragma once
// A button whose state images are found from one name prefix: prefix + "_normal", "_highlighted",
// "_selected" or "_disabled", when the bundle holds that image as a "png".

#include <optional>
#include <string>

#include "platform/uikit/button.h"

class KPXButton : public ui::Button {
public:
    using ui::Button::Button;

    static constexpr const char* kFileType = "png";

    const std::string& imagePrefix() const { return imagePrefix_; }
    void setImagePrefix(const std::string& prefix);
    const std::string& backgroundImagePrefix() const { return backgroundImagePrefix_; }
    void setBackgroundImagePrefix(const std::string& prefix);

    // prefix + suffix + ".png" when the bundle has that image, else nothing.
    static std::optional<std::string> fullImageName(const std::string& prefix, const std::string& suffix);

private:
    std::string imagePrefix_;
    std::string backgroundImagePrefix_;
};
