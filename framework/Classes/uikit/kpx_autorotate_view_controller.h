#pragma once
// What a screen adopts to live in the autorotating navigation controller. Orientations use the platform's
// numbering: 1 portrait, 2 upside down, 3 and 4 landscape.

class KPXAutorotateViewController {
public:
    virtual ~KPXAutorotateViewController() = default;

    // Whether the screen may be turned to the orientation.
    virtual bool viewSupportsInterfaceOrientation(int orientation) = 0;
    // Keep the status bar on the screen's orientation instead of the device's.
    virtual bool lockStatusBarToViewOrientation() { return false; }
    virtual void willAnimateRotationToInterfaceOrientation(int orientation, double duration) {}
    // The device turned but the screen was not turned; `orientation` is the device's previous one.
    virtual void didNotRotateFromInterfaceOrientation(int orientation) {}
};
