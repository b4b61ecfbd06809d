#pragma once
// What the drawing screen's header and toolbar ask of the screen that hosts them.

#include <memory>

#include "platform/uikit/button.h"

class NavBarDelegate {
public:
    virtual ~NavBarDelegate() = default;

    // Mail the open page.
    virtual void composeEmail() = 0;
    // Open the photo import menu.
    virtual void chooseImageFromFilePicker() = 0;
    // Leave the page.
    virtual void closeSketchView() = 0;
    // Hide (YES) or bring back (NO) the bars.
    virtual void showFullScreen(bool fullScreen) = 0;
    // Put the view directly below the header.
    virtual void coverScreenWithButton(const std::shared_ptr<ui::Button>& button) = 0;
    virtual void didTapColorCaptureButton() = 0;
};
