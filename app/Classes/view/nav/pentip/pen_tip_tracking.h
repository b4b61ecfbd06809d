#pragma once
// The analytics actions of the stylus pen-tip menu: one per opening, sent as the menu starts closing.

inline constexpr const char* kAnalyticTrackPenTipAbort = "PenTipAbort";
inline constexpr const char* kAnalyticTrackPenTipColorSelected = "PenTipColorSelected";
inline constexpr const char* kAnalyticTrackPenTipToolSelected = "PenTipToolSelected";
inline constexpr const char* kAnalyticTrackPenTipSizeSelected = "PenTipSizeSelected";
inline constexpr const char* kAnalyticTrackPenTipOpacitySelected = "PenTipOpacitySelected";
