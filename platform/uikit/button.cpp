/*
 * Keeps a table of titles, colours and images per control state and shows the current state's
 * entries through a label and two image views. Setters and state changes run refresh(), which
 * copies the looked-up values into those parts and asks for layout. layoutSubviews() then attaches
 * the parts if needed and places image and title side by side as one block. The measuring methods
 * read the label's text, so refresh() has to run before sizes are right.
 */
#include "platform/uikit/button.h"

#include <algorithm>
#include <cmath>

namespace ui {

Button::Button(const cg::Rect& frame) : Control(frame) {
    backgroundView_ = std::make_shared<ImageView>();
    imageView_ = std::make_shared<ImageView>();
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(cg::Font::boldSystemFont(15));
    titleLabel_->setTextAlignment(cg::TextAlignment::Center);
    titleLabel_->setLineBreakMode(cg::LineBreakMode::TruncateMiddle);
    titleColors_[ControlStateNormal] = cg::Color::gray(1);
    refresh();
}

void Button::attachParts() const {
    if (partsAttached_) return;
    // Set before the subviews are added, so a call that comes back here meanwhile returns at once
    // instead of adding them twice.
    partsAttached_ = true;
    auto* self = const_cast<Button*>(this);
    // The order sets the stacking: background at the back, then the image, then the title.
    self->addSubview(backgroundView_);
    self->addSubview(imageView_);
    self->addSubview(titleLabel_);
}

namespace {

// The platform's info glyph: a ringed "i", 15 points square, drawn at twice the resolution.
ImagePtr infoGlyph(const cg::Color& color) {
    constexpr std::size_t kPixels = 30;
    auto ctx = cg::BitmapContext::create(kPixels, kPixels, cg::PixelFormat::RGBAPremultiplied);
    if (!ctx) return nullptr;
    // User space has y going up here.
    ctx->setStrokeColor(color);
    ctx->setFillColor(color);
    ctx->setLineWidth(2.4);
    ctx->strokeEllipseInRect(cg::Rect(1.5, 1.5, kPixels - 3, kPixels - 3));
    // The dot spans y 19 to 23 and the stem below it 7 to 17, which is upright because y goes up.
    ctx->fillEllipseInRect(cg::Rect(13, 19, 4, 4));
    ctx->fillRect(cg::Rect(13.2, 7, 3.6, 10));
    // Scale 2 turns the 30 pixels into 15 points.
    return std::make_shared<Image>(ctx->makeImage(), 2);
}

}  // namespace

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) {
    auto button = std::make_shared<Button>();
    button->type_ = type;
    if (type == ButtonType::RoundedRect) {
        // Written straight into the table, so the refresh() below is needed to bring the colour to
        // the label.
        button->titleColors_[ControlStateNormal] = cg::Color::rgb(0.2, 0.31, 0.52);
        button->setBackgroundColor(cg::Color::gray(1));
        button->refresh();
    }
    if (type == ButtonType::InfoDark || type == ButtonType::InfoLight) {
        button->setImage(infoGlyph(type == ButtonType::InfoDark ? cg::Color::gray(0.3) : cg::Color::gray(1)),
                         ControlStateNormal);
    }
    return button;
}

// Looks for the exact state combination, then the normal state, then gives an empty value.
// Highlighted and selected together thus fall back to normal, not to the selected entry. A stored
// empty title, null image or absent colour counts as an entry and hides the normal one.
template <class T> T Button::lookup(const std::map<unsigned, T>& table, unsigned state) {
    if (auto it = table.find(state); it != table.end()) return it->second;
    if (auto it = table.find(ControlStateNormal); it != table.end()) return it->second;
    return T{};
}

void Button::setTitle(const std::string& title, unsigned state) { titles_[state] = title; refresh(); }
void Button::setTitleColor(std::optional<cg::Color> color, unsigned state) { titleColors_[state] = color; refresh(); }
void Button::setTitleShadowColor(std::optional<cg::Color> color, unsigned state) {
    shadowColors_[state] = color;
    refresh();
}
void Button::setImage(ImagePtr image, unsigned state) { images_[state] = std::move(image); refresh(); }
void Button::setBackgroundImage(ImagePtr image, unsigned state) { backgrounds_[state] = std::move(image); refresh(); }

std::string Button::titleForState(unsigned state) const { return lookup(titles_, state); }
std::optional<cg::Color> Button::titleColorForState(unsigned state) const { return lookup(titleColors_, state); }
std::optional<cg::Color> Button::titleShadowColorForState(unsigned state) const {
    return lookup(shadowColors_, state);
}
ImagePtr Button::imageForState(unsigned state) const { return lookup(images_, state); }
ImagePtr Button::backgroundImageForState(unsigned state) const { return lookup(backgrounds_, state); }

// Falls back to white when the entry found holds no colour.
cg::Color Button::currentTitleColor() const { return titleColorForState(state()).value_or(cg::Color::gray(1)); }

void Button::setFont(const cg::Font& font) {
    titleLabel_->setFont(font);
    setNeedsLayout();
}

// Control stores the flag first, since refresh() reads it back through state(). The same order
// holds for the two setters below.
void Button::setEnabled(bool enabled) { Control::setEnabled(enabled); refresh(); }
void Button::setSelected(bool selected) { Control::setSelected(selected); refresh(); }
void Button::setHighlighted(bool highlighted) { Control::setHighlighted(highlighted); refresh(); }

void Button::refresh() {
    if (!titleLabel_) return;  // during construction
    titleLabel_->setText(currentTitle());
    titleLabel_->setTextColor(currentTitleColor());
    titleLabel_->setShadowColor(titleShadowColorForState(state()));
    imageView_->setImage(currentImage());
    backgroundView_->setImage(currentBackgroundImage());
    // A state without its own image shows the normal one dimmed (highlighted darkens, disabled fades).
    const unsigned s = state();
    double alpha = 1;
    if ((s & ControlStateHighlighted) && adjustsWhenHighlighted_ && !images_.contains(s)) alpha = 0.7;
    // Runs after the highlight test, so a button both highlighted and disabled ends at 0.5 when
    // both adjustments apply.
    if ((s & ControlStateDisabled) && adjustsWhenDisabled_ && !images_.contains(s)) alpha = 0.5;
    imageView_->setAlpha(alpha);
    setNeedsLayout();
}

cg::Size Button::titleSize() const {
    if (titleLabel_->text().empty()) return {};
    return titleLabel_->sizeThatFits({0, 0});
}

cg::Size Button::imageSize() const {
    ImagePtr image = currentImage();
    return image ? image->size() : cg::Size{};
}

// Left edge for a block of the given width. Fill starts at the left like Left, and centring rounds
// down to a whole offset: a block 25 wide in an area 100 wide starts 37 in.
cg::Float Button::blockX(const cg::Rect& area, cg::Float width) const {
    switch (contentHorizontalAlignment()) {
    case ControlContentHorizontalAlignment::Left:
    case ControlContentHorizontalAlignment::Fill: return area.minX();
    case ControlContentHorizontalAlignment::Right: return area.maxX() - width;
    case ControlContentHorizontalAlignment::Center: break;
    }
    return area.minX() + std::floor((area.width() - width) / 2);
}

cg::Float Button::elementY(const cg::Rect& area, cg::Float height) const {
    switch (contentVerticalAlignment()) {
    case ControlContentVerticalAlignment::Top:
    case ControlContentVerticalAlignment::Fill: return area.minY();
    case ControlContentVerticalAlignment::Bottom: return area.maxY() - height;
    case ControlContentVerticalAlignment::Center: break;
    }
    return area.minY() + std::floor((area.height() - height) / 2);
}

// The image comes first and the title after it; both are placed as one block by the alignment, each within
// the content rectangle shrunk by its own insets.
cg::Rect Button::imageRectForContentRect(const cg::Rect& contentRect) const {
    cg::Size image = imageSize();
    if (image.width <= 0) return {};
    cg::Rect area = insetRect(contentRect, imageInsets_);
    // The image takes its width first and shrinks only when the area itself is smaller.
    cg::Float w = std::min(image.width, area.width()), h = std::min(image.height, area.height());
    // The title's share of the block is capped at what the image leaves, so the block never
    // exceeds the area.
    cg::Float t = std::min(titleSize().width, std::max<cg::Float>(0, area.width() - w));
    return {blockX(area, w + t), elementY(area, h), w, h};
}

cg::Rect Button::titleRectForContentRect(const cg::Rect& contentRect) const {
    cg::Size title = titleSize();
    if (title.width <= 0) return {};
    cg::Rect area = insetRect(contentRect, titleInsets_);
    cg::Float image = std::min(imageSize().width, area.width());
    // The title gets the remaining width: an area of 40 with an image 30 wide leaves 10 for a
    // title that wants 50.
    cg::Float w = std::min(title.width, std::max<cg::Float>(0, area.width() - image));
    // Fill stretches the title over all the width beside the image, even when the text is shorter.
    if (contentHorizontalAlignment() == ControlContentHorizontalAlignment::Fill) w = area.width() - image;
    cg::Float h = std::min(title.height, area.height());
    // blockX() gives the left edge of the whole block, so the image's width is added to step past
    // it.
    return {blockX(area, image + w) + image, elementY(area, h), w, h};
}

void Button::layoutSubviews() {
    attachParts();
    const cg::Rect b = bounds();
    // Without a background image the view gets an empty frame.
    backgroundView_->setFrame(currentBackgroundImage() ? backgroundRectForBounds(b) : cg::Rect{});
    const cg::Rect content = contentRectForBounds(b);
    imageView_->setFrame(imageRectForContentRect(content));
    titleLabel_->setFrame(titleRectForContentRect(content));
}

// Ignores the proposed size. Image and title widths add up, while the taller one decides the
// height; content insets are added, title and image insets are not. A background image acts as a
// minimum: content 60 wide over a background 80 wide gives 80.
cg::Size Button::sizeThatFits(cg::Size) const {
    cg::Size image = imageSize(), title = titleSize();
    cg::Size s{image.width + title.width + contentInsets_.left + contentInsets_.right,
               std::max(image.height, title.height) + contentInsets_.top + contentInsets_.bottom};
    if (ImagePtr bg = currentBackgroundImage()) {
        s.width = std::max(s.width, bg->size().width);
        s.height = std::max(s.height, bg->size().height);
    }
    return s;
}

}  // namespace ui
