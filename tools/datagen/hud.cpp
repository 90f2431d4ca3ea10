#include "hud.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "font.h"
#include "shared/font_sheet.h"

namespace dravo::datagen {
namespace {

struct PixRect {
  float x0, y0, x1, y1;
};
PixRect Pix(const UvRect& r, int w, int h) { return {r.u1 * w, r.v1 * h, r.u2 * w, r.v2 * h}; }

}  // namespace

UvRect DigitRect(int digit) {
  float u = 0.1017f * digit;
  return {u, u + 0.085f, 0.01f, 0.23f};
}

std::string FontFile(const std::string& fontDir, bool bold) {
  return fontDir + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
}

std::string MonoFontFile(const std::string& fontDir) { return fontDir + "/DejaVuSansMono-Bold.ttf"; }

Image MakeFontPicture(const std::string& fontDir) {
  const int W = kFontWidth, H = kFontHeight;
  Image img(W, H, Colour{1, 1, 1, 0});
  Font bold(FontFile(fontDir, true));
  for (int d = 0; d <= 9; ++d) {
    PixRect p = Pix(DigitRect(d), W, H);
    // Keep the last digit inside the picture (its cell ends just past the right edge).
    p.x1 = std::min(p.x1, static_cast<float>(W));
    bold.Draw(img, std::string(1, static_cast<char>('0' + d)), p.x0, p.y0, p.x1, p.y1, 0.9f, 4.0f,
              {1, 1, 1, 1}, 0.9f);
  }
  {
    PixRect p = Pix(kColonRect, W, H);
    float cx = (p.x0 + p.x1) / 2, r = (p.y1 - p.y0) * 0.15f;
    for (float fy : {0.28f, 0.72f}) {
      float cy = p.y0 + (p.y1 - p.y0) * fy;
      img.FillCircle(cx, cy, r + 2.2f, Colour{0.05f, 0.05f, 0.05f, 0.9f});
      img.FillCircle(cx, cy, r, Colour{1, 1, 1, 1});
    }
  }
  {
    PixRect p = Pix(kReverseRect, W, H);
    bold.Draw(img, "R", p.x0, p.y0, p.x1, p.y1, 0.86f, 4.0f, {1, 1, 1, 1}, 0.9f);
  }
  {
    // The labels are shown at about a third of their size over any ground:
    // a thick dark outline and a drop shadow keep the yellow readable on
    // sand, snow and autumn leaves.
    PixRect p = Pix(kRaceTimeLabelRect, W, H);
    bold.Draw(img, "TIME", p.x0, p.y0, p.x1, p.y1, 0.9f, 6.0f, {1, 1, 1, 1}, 0.95f, 6.0f);
    p = Pix(kTargetLabelRect, W, H);
    bold.Draw(img, "TO BEAT", p.x0, p.y0, p.x1, p.y1, 0.9f, 6.0f, {1, 1, 1, 1}, 0.95f, 6.0f);
    p = Pix(kFrameRateLabelRect, W, H);
    bold.Draw(img, "FPS", p.x0, p.y0, p.x1, p.y1, 0.9f, 5.0f, {1, 1, 1, 1}, 0.95f, 5.0f);
  }
  {
    // The quit question with a soft backing plate.
    PixRect p = Pix(kQuitRect, W, H);
    for (int y = static_cast<int>(p.y0) + 2; y < static_cast<int>(p.y1) - 2; ++y)
      for (int x = static_cast<int>(p.x0) + 2; x < static_cast<int>(p.x1) - 2; ++x) {
        float ex = std::min(x - p.x0, p.x1 - x), ey = std::min(y - p.y0, p.y1 - y);
        img.Blend(x, y, Colour{0.08f, 0.08f, 0.1f, 0.55f}, Smooth(2, 12, std::min(ex, ey)));
      }
    bold.Draw(img, "Quit race?  Y / N", p.x0, p.y0, p.x1, p.y1, 0.84f, 2.5f);
  }
  {
    // Engine bar: rising segments that the dashboard reveals from the left.
    PixRect p = Pix(kEngineBarRect, W, H);
    int segments = 24;
    float sw = (p.x1 - p.x0) / segments;
    for (int i = 0; i < segments; ++i) {
      float t = (i + 1.0f) / segments;
      float top = p.y1 - 4 - (p.y1 - p.y0 - 8) * (0.35f + 0.65f * t);
      Colour c = Mix(Colour{0.8f, 1, 0.8f, 1}, Colour{1, 1, 1, 1}, t);
      if (i >= segments - 4) c = Colour{1, 0.75f, 0.7f, 1};
      img.FillRect(p.x0 + i * sw + 2, top, p.x0 + (i + 1) * sw - 3, p.y1 - 4, c);
    }
  }
  {
    // Letter cells: one character each, in the monospaced face at one
    // capital height and centred, so that words spelled cell by cell line up
    // at the sheet's letter advance. The ink stays clear of the cell's edges:
    // the dashboard's filtered reads at a cell's edge must not pick up its
    // neighbour.
    namespace sheet = shared::font_sheet;
    constexpr float capHeight = 24.0f, outline = 2.5f, margin = 2.0f;
    const Font mono(MonoFontFile(fontDir));
    const float scale = mono.ScaleForCapHeight(capHeight);
    const Font::InkBox capital = mono.Measure("H");
    const float advance = mono.Width("H", scale) + 2 * outline;
    if (std::fabs(advance - static_cast<float>(sheet::kLetterAdvance)) > 1.0f)
      throw std::runtime_error("letter cells: the face's advance is " + std::to_string(advance) +
                               " pixels, the sheet's " + std::to_string(sheet::kLetterAdvance));
    for (size_t i = 0; i < sheet::kCellCharacters.size(); ++i) {
      const std::string text(1, sheet::kCellCharacters[i]);
      const sheet::PixelRect cell = sheet::CellPixels(static_cast<int>(i));
      const Font::InkBox ink = mono.Measure(text);
      const float originX = (cell.x0 + cell.x1) / 2.0f - (ink.x0 + ink.x1) / 2.0f * scale;
      // The same baseline in every cell, low enough for the brackets' tops
      // (1.04 capitals) and high enough for the tails of Q and the comma.
      const float baseline = static_cast<float>(cell.y0) + margin + outline + 1.04f * capital.y1 * scale;
      mono.DrawAt(img, text, originX, baseline, scale, static_cast<float>(cell.x0),
                  static_cast<float>(cell.y0), static_cast<float>(cell.x1), static_cast<float>(cell.y1),
                  outline, {1, 1, 1, 1}, 0.95f);
    }
  }
  {
    // Car shadow, front at the top. The shadow quad is only a little larger
    // than the car, and seen from the chase camera only its outer rim shows
    // beside and behind the car: the shape stays dark right out to the
    // cut-out's edges, with a soft rim of a few texels that reaches zero on
    // the border texels (filtering never reads past them).
    PixRect p = Pix(kShadowRect, W, H);
    const float cx = (p.x0 + p.x1) / 2, cy = (p.y0 + p.y1) / 2;
    const float hw = (p.x1 - p.x0) / 2 - 1, hh = (p.y1 - p.y0) / 2 - 1;
    const float rim = 2.5f;  // texels of soft edge
    for (int y = static_cast<int>(p.y0); y < static_cast<int>(std::ceil(p.y1)); ++y)
      for (int x = static_cast<int>(p.x0); x < static_cast<int>(std::ceil(p.x1)); ++x) {
        // Distance inside a rounded rectangle, texels (positive inside).
        const float qx = std::fabs(x + 0.5f - cx) - (hw - 2 * rim),
                    qy = std::fabs(y + 0.5f - cy) - (hh - 2 * rim);
        const float outside =
            std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f);
        const float inside = 2 * rim - outside;
        const float a = 0.85f * Smooth(0.0f, rim, inside);
        if (a > 0) img.At(x, y) = Colour{0, 0, 0, a};
      }
  }
  return img;
}

Image MakeAnalogPicture(const std::string& fontDir) {
  const int S = kAnalogSize;
  Image img(S, S, Colour{1, 1, 1, 0});
  Font bold(FontFile(fontDir, true));
  // Needle strip (v 0 .. 0.125): pivot at u = 0, tip at u = 1.
  const float stripH = S * 0.125f;
  for (int y = 0; y < static_cast<int>(stripH); ++y)
    for (int x = 0; x < S; ++x) {
      float t = std::fabs((y + 0.5f) - stripH / 2) / (stripH / 2);
      float u = (x + 0.5f) / S;
      Colour c = Mix(Rgb(0xFF5A20), Rgb(0xB01808), t);
      if (u < 0.12f) c = Mix(Rgb(0x202020), Rgb(0x505050), 1 - t);
      // The strip's border texels stay clear: the dial face cut-out starts
      // right below it and (the texture repeats) ends right above it, and
      // the needle's tip at u 1 repeats onto its pivot end at u 0, so their
      // filtered edges would otherwise pick up each other's colours.
      if (y == 0 || y == static_cast<int>(stripH) - 1 || x == 0 || x == S - 1) c.a = 0;
      img.At(x, y) = c;
    }
  // Dial face in v 0.125 .. 1; the needle pivot sits at u 0.4467, v 0.5592.
  const float cx = 0.4467f * S, cy = 0.5592f * S, R = 104.0f;
  for (int y = static_cast<int>(stripH); y < S; ++y)
    for (int x = 0; x < S; ++x) {
      float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      if (d > R + 1) continue;
      float edge = Clamp01(R + 0.5f - d);
      Colour c = Mix(Rgb(0xF4F0E6), Rgb(0xD6D0C2), d / R);
      if (d > R - 7) c = Mix(Rgb(0x303338), Rgb(0x8A9098), Clamp01((R - d) / 7));
      c.a = edge;
      img.At(x, y) = c;
    }
  auto dir = [](float e, float& dx, float& dy) {
    float a = 0.4f - 4.7f * e;  // the needle's resting angle at engine speed e
    dx = std::sin(a);
    dy = std::cos(a);  // picture y grows downward
  };
  // Red zone from 1.0 to 1.2.
  for (float e = 1.0f; e < 1.2f; e += 0.002f) {
    float dx, dy;
    dir(e, dx, dy);
    img.Line(cx + dx * (R - 20), cy + dy * (R - 20), cx + dx * (R - 9), cy + dy * (R - 9), 2.5f,
             Rgb(0xD02818));
  }
  for (int k = 0; k <= 24; ++k) {
    float e = k * 0.05f, dx, dy;
    dir(e, dx, dy);
    bool major = k % 3 == 0;
    float r0 = R - (major ? 24 : 16), r1 = R - 9;
    img.Line(cx + dx * r0, cy + dy * r0, cx + dx * r1, cy + dy * r1, major ? 3.0f : 1.5f, Rgb(0x181818));
    if (major && k != 0 && k != 24) {  // 0 and 8 sit under the speed window
      float rt = R - 38;
      float tx = cx + dx * rt, ty = cy + dy * rt;
      bold.Draw(img, std::to_string(k / 3), tx - 10, ty - 10, tx + 10, ty + 10, 0.95f, 0.0f, Rgb(0x181818));
    }
  }
  bold.Draw(img, "x1000", cx - 24, cy - 48, cx + 24, cy - 34, 0.95f, 0.0f, Rgb(0x404040));
  // Window for the speed digits (drawn over the dial by the dashboard).
  float wx0 = cx + 0.062f / 0.6f * S - 4, wx1 = cx + 0.262f / 0.6f * S + 4;
  float wy0 = cy + 0.067f / 0.53f * (S * 0.875f) - 4, wy1 = cy + 0.147f / 0.53f * (S * 0.875f) + 4;
  img.FillRect(wx0 - 2, wy0 - 2, wx1 + 2, wy1 + 2, Rgb(0x303338));
  for (int y = static_cast<int>(wy0); y < static_cast<int>(wy1); ++y)
    for (int x = static_cast<int>(wx0); x < static_cast<int>(wx1); ++x)
      img.At(x, y) = Mix(Rgb(0xC4D4A8), Rgb(0xA8BC90), (y - wy0) / (wy1 - wy0));
  // Hub.
  img.FillCircle(cx, cy, 8, Rgb(0x202020));
  img.FillCircle(cx, cy, 4, Rgb(0x808080));
  return img;
}

}  // namespace dravo::datagen
