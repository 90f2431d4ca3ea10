/*
 * Derives form units per pixel from the screen's density and rescales designed sizes and fonts by
 * their ratio to 15. It also decides when pictures need smoothing.
 */
#include "launcher/widgets/form_scale.h"
#include <cmath>

namespace dravo::launcher {

FormUnitsPerPixel UnitsPerPixelForDpi(double dpiX, double dpiY) {
  FormUnitsPerPixel units;
  // A density of zero or less keeps the default 15.
  if (dpiX > 0) units.kx = static_cast<float>(1440.0 / dpiX);
  if (dpiY > 0) units.ky = static_cast<float>(1440.0 / dpiY);
  return units;
}

FormSize WindowSizeInUnits(int widthPx, int heightPx, FormUnitsPerPixel units) {
  return {static_cast<float>(widthPx) * units.kx, static_cast<float>(heightPx) * units.ky};
}

float ScaleFontSize(float designPoints, FormUnitsPerPixel units) {
  // At 120 dpi kx is 12, so 10 points become 8.
  return designPoints * units.kx / DesignUnitsPerPixel;
}

ControlLayout ScaleControl(const ControlLayout& designed, FormUnitsPerPixel units) {
  ControlLayout out;
  out.fontSize = ScaleFontSize(designed.fontSize, units);
  out.left = designed.left * units.kx / DesignUnitsPerPixel;
  out.width = designed.width * units.kx / DesignUnitsPerPixel;
  out.top = designed.top * units.ky / DesignUnitsPerPixel;
  out.height = designed.height * units.ky / DesignUnitsPerPixel;
  return out;
}

}  // namespace dravo::launcher

namespace dravo::launcher {

bool SmoothArtAt(double devicePixelRatio) {
  // The tolerance absorbs floating-point noise: 2.0004 counts as whole, 1.25 does not.
  return std::abs(devicePixelRatio - std::round(devicePixelRatio)) > 1e-3;
}

}  // namespace dravo::launcher
