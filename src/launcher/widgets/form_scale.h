// The launcher's windows are designed in form units (1/1440 inch) for a
// 96 dpi screen, 15 units to the pixel. On a screen of another density each
// control is scaled so that it keeps its size in pixels and its text keeps
// its pixel height.
#pragma once

namespace dravo::launcher {

inline constexpr float DesignUnitsPerPixel = 15.0f;  // at 96 dpi

struct FormUnitsPerPixel {
  float kx = DesignUnitsPerPixel;
  float ky = DesignUnitsPerPixel;
};

// 1440 / dots per inch: 15 at 96 dpi, 12 at 120 dpi.
FormUnitsPerPixel UnitsPerPixelForDpi(double dpiX, double dpiY);

// A window's outer size in form units for its size in pixels.
struct FormSize {
  float width, height;
};
FormSize WindowSizeInUnits(int widthPx, int heightPx, FormUnitsPerPixel units);

// A control's place and font as designed (form units, points).
struct ControlLayout {
  float left, top, width, height;
  float fontSize;
};
// Horizontal values and the font size by kx / 15, vertical values by ky / 15.
ControlLayout ScaleControl(const ControlLayout& designed, FormUnitsPerPixel units);

// The point size that keeps a font of `designPoints` at its 96 dpi pixel
// height on a screen with `units` (the font part of ScaleControl).
float ScaleFontSize(float designPoints, FormUnitsPerPixel units);

}  // namespace dravo::launcher

namespace dravo::launcher {

// How the launcher's pictures (drawn for 96 dpi, one picture pixel to a
// layout pixel) meet a screen of `devicePixelRatio` device pixels to the
// layout pixel. At a whole ratio (1, 2, 3) each picture pixel becomes an
// exact square of device pixels: crisp, nothing smeared. At a ratio between
// (1.25, 1.5) squares would come out of two sizes, which shows as uneven
// lines: the pictures are smoothed there instead.
bool SmoothArtAt(double devicePixelRatio);

}  // namespace dravo::launcher
