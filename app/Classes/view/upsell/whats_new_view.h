#pragma once
// The small panel that tells what changed in this version: a header, the product picture, three bullet
// points and two buttons to the product's social-network pages. Its parts come from the "WhatsNewView"
// interface; it lays itself out for the width it is given and grows to fit.

#include <memory>

#include "platform/uikit/button.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"

class WhatsNewView : public ui::View {
public:
    using ui::View::View;
    static constexpr const char* kInterfaceFile = "WhatsNewView";

    static std::shared_ptr<WhatsNewView> createWhatsNewView(float width);
    // Registers the interface's builder (done on first use).
    static void registerInterfaceFile();

    void awakeFromNib();
    // Keeps the origin and height, takes the width, then lays the panel out.
    void updateWidth(float width);
    // Called each time the panel is shown; nothing changes with it.
    void updateState() {}
    void layoutContent();

    void goToTwitter();
    void goToFacebook();

    std::shared_ptr<ui::Label> whatsNewHeaderLabel() const { return header_.lock(); }
    std::shared_ptr<ui::ImageView> dorvoImageView() const { return image_.lock(); }
    std::shared_ptr<ui::Label> whatsNewBullet(int index) const { return bullets_[index].lock(); }
    std::shared_ptr<ui::Label> whatsNewBulletLabel(int index) const { return bulletLabels_[index].lock(); }
    std::shared_ptr<ui::Button> twitterButton() const { return twitter_.lock(); }
    std::shared_ptr<ui::Button> facebookButton() const { return facebook_.lock(); }

private:
    std::weak_ptr<ui::Label> header_;
    std::weak_ptr<ui::ImageView> image_;
    std::weak_ptr<ui::Label> bullets_[3];
    std::weak_ptr<ui::Label> bulletLabels_[3];
    std::weak_ptr<ui::Button> twitter_;
    std::weak_ptr<ui::Button> facebook_;
};
