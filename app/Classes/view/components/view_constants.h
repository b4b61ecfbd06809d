#pragma once
// The application's name for the shared layout values; it adds and changes nothing.

#include "framework/Classes/uikit/kpx_view_constants.h"

class ViewConstants : public KPXViewConstants {
public:
    ViewConstants() = delete;
};
