// Dashboard pictures: Texture/Font.png (digits, signs, labels, quit question,
// engine bar, car shadow, letter cells) and Texture/Analog.png (dial face and
// needle).
#pragma once
#include <string>

#include "common.h"
#include "shared/font_sheet.h"

namespace dravo::datagen {

// Texture rectangles the dashboard cuts out of Font.png (u1, u2, v_top, v_bottom).
struct UvRect {
  float u1, u2, v1, v2;
};
UvRect DigitRect(int digit);
inline constexpr UvRect kColonRect{0.013f, 0.04f, 0.42f, 0.47f};
inline constexpr UvRect kReverseRect{0.06f, 0.17f, 0.27f, 0.47f};
inline constexpr UvRect kBlankRect{0.0f, 0.01f, 0.25f, 0.26f};
inline constexpr UvRect kRaceTimeLabelRect{0.0f, 0.34f, 0.54f, 0.69f};
inline constexpr UvRect kTargetLabelRect{0.5f, 0.96f, 0.54f, 0.69f};
inline constexpr UvRect kFrameRateLabelRect{0.0f, 0.18f, 0.81f, 0.94f};
inline constexpr UvRect kQuitRect{0.25f, 0.8f, 0.79f, 0.98f};
inline constexpr UvRect kEngineBarRect{0.25f, 1.0f, 0.35f, 0.49f};
inline constexpr UvRect kShadowRect{0.885f, 0.99f, 0.76f, 0.985f};

inline constexpr int kFontWidth = shared::font_sheet::kWidth, kFontHeight = shared::font_sheet::kHeight;
inline constexpr int kAnalogSize = 256;

// Font file of the pictures' words and digits (from fonts-dejavu-core).
std::string FontFile(const std::string& fontDir, bool bold);
// The monospaced face of Font.png's letter cells (also from fonts-dejavu-core).
std::string MonoFontFile(const std::string& fontDir);

Image MakeFontPicture(const std::string& fontDir);
Image MakeAnalogPicture(const std::string& fontDir);

}  // namespace dravo::datagen
