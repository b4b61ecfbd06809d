#pragma once
// Everything the stylus state display shows comes from its delegate (the application's host strings):
// the texts, the pictures and the font. Each is asked once, when the display builds its boxes.

#include <optional>
#include <string>

#include "platform/graphics/text.h"
#include "platform/uikit/image.h"

class STYStylusStateHUDDelegate {
public:
    virtual ~STYStylusStateHUDDelegate() = default;
    virtual std::string stylusStateHUDConnectedString() = 0;
    virtual ui::ImagePtr stylusStateHUDConnectedImage() = 0;
    virtual std::string stylusStateHUDDisonnectedString() = 0;
    virtual ui::ImagePtr stylusStateHUDDisonnectedImage() = 0;
    virtual std::string stylusStateHUDPairingString() = 0;
    virtual ui::ImagePtr stylusStateHUDPairingImage() = 0;
    // Nothing builds the pairing box without a button.
    virtual std::optional<std::string> stylusStateHUDPairingCancelButtonString() = 0;
    virtual ui::ImagePtr stylusStateHUDButtonResizeableImageNormal() = 0;
    virtual ui::ImagePtr stylusStateHUDButtonResizeableImageHighlighted() = 0;
    // The font of the texts and the button title, also used to measure them.
    virtual cg::Font stylusStateHUDFont() = 0;
};
