#pragma once
// The state of a colour capture: its colours, their places, the running task and the selected
// swatch. Colour capture makes and fills it; the framework model only holds the current one.

#include "platform/foundation/object.h"

class KPXColorCaptureState : public ns::Object {
public:
    KPXColorCaptureState();
    ~KPXColorCaptureState() override;
};
