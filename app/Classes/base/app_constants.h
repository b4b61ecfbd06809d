#pragma once
// The application's vocabulary of tools and its brush limits. Every tool identifier held anywhere is
// one of the shared constants below, so identity and value comparisons agree.

#include <string>

// Tool identifiers.
inline const std::string kBrush1 = "brush1";
inline const std::string kBrush2 = "brush2";
inline const std::string kBrush3 = "brush3";
inline const std::string kBrush4 = "brush4";
inline const std::string kColorCapture = "colorCapture";
inline const std::string kCopyPaste = "copyPaste";
inline const std::string kEraser = "eraser";
inline const std::string kEyedropper = "eyedropper";
inline const std::string kMove = "move";
inline const std::string kPan = "pan";
inline const std::string kPaintBucket = "paintBucket";

// The kinds of brush a slot can hold (a settings record's brushType), compared by value.
inline const std::string kBrushToolTypePencil = "pencil";
inline const std::string kBrushToolTypeBrush = "brush";
inline const std::string kBrushToolTypeMarker = "marker";
inline const std::string kBrushToolTypePen = "pen";

// Brush limits and initial values.
inline constexpr float kInitBrushSize = 8.0f;
inline constexpr float kInitBrushOpacity = 1.0f;
inline constexpr float kInitEraserSize = 50.0f;
inline constexpr float kMinBrushOpacity = 0.01f;
inline constexpr float kMaxBrushOpacity = 1.0f;
inline constexpr float kMinBrushSize = 0.5f;
inline constexpr float kMaxBrushSize = 60.0f;
inline constexpr float kMinBrushTaperLength = 0.0f;
inline constexpr float kMaxBrushTaperLength = 1.0f;
inline constexpr float kMinBrushYScale = 1.0f / 120.0f;
inline constexpr float kMaxBrushYScale = 1.0f;
inline constexpr float kMinBrushAngle = -180.0f;
inline constexpr float kMaxBrushAngle = 180.0f;
inline constexpr float kMinBrushFidelity = 0.0f;
inline constexpr float kMediumBrushFidelity = 0.5f;
inline constexpr float kMaxBrushFidelity = 1.0f;
