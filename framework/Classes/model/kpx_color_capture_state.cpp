#include "framework/Classes/model/kpx_color_capture_state.h"

KPXColorCaptureState::KPXColorCaptureState() = default;
KPXColorCaptureState::~KPXColorCaptureState() = default;
