#pragma once
// Puts the stylus pen-tip menu into the drawing screen's slot.

void installPenTipMenu();
