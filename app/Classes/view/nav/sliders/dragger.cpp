/*
 * Switches touch handling on, because image views ignore touches by default.
 */
#include "app/Classes/view/nav/sliders/dragger.h"

Dragger::Dragger(ui::ImagePtr image) : ui::ImageView(std::move(image)) { setUserInteractionEnabled(true); }
