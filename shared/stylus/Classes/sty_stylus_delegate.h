#pragma once
// What a stylus tells its delegate (always the stylus manager) after its observers have seen the change.

class STYStylusDelegate {
public:
    virtual ~STYStylusDelegate() = default;
    virtual void stylusStateChanged(int state) = 0;
    // The button number as the stylus was given it (any number but 1 changed button 2).
    virtual void stylusButtonPressed(int button, bool pressed) = 0;
    virtual void stylusTipPressed(bool pressed) = 0;
};
