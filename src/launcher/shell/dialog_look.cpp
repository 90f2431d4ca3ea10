/*
 * Computes the dialogs' background gradients as lines and then pixels, and answers from the
 * closing table which key or click ends a dialog. Each gradient has a function that gives line i;
 * GradientLines runs it over the whole range and GradientPixels draws the result in that order.
 * The record name rule stands apart from both. Nothing here keeps state between calls.
 */
#include "launcher/shell/dialog_look.h"

#include <cmath>
#include <cstdlib>

namespace dravo::launcher {

namespace {
// d must stay within 0..164 or the red value would wrap round; the gradients reach 150 and 157.
Rgb Shade(int d) {
  return {static_cast<uint8_t>(164 - d), static_cast<uint8_t>(187 - d), static_cast<uint8_t>(203 - d)};
}
}  // namespace

GradientLine DiagonalGradientLine(int i) {
  const int d = std::abs(i - 200) / 2;
  return {Shade(d), i - 100, 0, i + 100, 150};
}

GradientLine FadeGradientLine(int i) {
  // The product is taken in single precision on purpose: 30 * 0.45f is
  // exactly 13.5 there (rounds to 14), while in double it stays below 13.5.
  const float product = static_cast<float>(i + 100) * 0.45f;
  const int d = static_cast<int>(std::nearbyint(product));  // default mode: half to even
  return {Shade(d), 0, i - 100, 399, i + 100};
}

std::vector<GradientLine> GradientLines(DialogGradient gradient) {
  std::vector<GradientLine> lines;
  if (gradient == DialogGradient::Diagonal) {
    for (int i = DiagonalGradientFirst; i <= DiagonalGradientLast; ++i) lines.push_back(DiagonalGradientLine(i));
  } else {
    for (int i = FadeGradientFirst; i <= FadeGradientLast; ++i) lines.push_back(FadeGradientLine(i));
  }
  return lines;
}

namespace {
// n / d rounded half up, for d > 0.
int DivRound(int n, int d) {
  // Half up is the floor of (2n + d) / 2d, but C++ division truncates towards zero, so negative
  // values need their own branch: -3 / 2 gives q = -4, den = 4 and the result -1.
  const int q = 2 * n + d;
  const int den = 2 * d;
  return q >= 0 ? q / den : -((-q + den - 1) / den);
}

void DrawLine(const GradientLine& line, int width, int height, std::vector<Rgb>& pixels) {
  const int dx = line.x2 - line.x1, dy = line.y2 - line.y1;
  const bool alongX = std::abs(dx) >= std::abs(dy);
  const int steps = alongX ? std::abs(dx) : std::abs(dy);
  for (int s = 0; s <= steps; ++s) {
    // The longer axis moves one pixel per step and the other is interpolated; a line of a single
    // point has steps = 0, which must not reach the division.
    const int x = alongX ? line.x1 + (dx < 0 ? -s : s) : line.x1 + (steps ? DivRound(dx * s, steps) : 0);
    const int y = alongX ? line.y1 + (steps ? DivRound(dy * s, steps) : 0) : line.y1 + (dy < 0 ? -s : s);
    if (x >= 0 && x < width && y >= 0 && y < height) pixels[static_cast<size_t>(y) * width + x] = line.colour;
  }
}
}  // namespace

std::vector<Rgb> GradientPixels(DialogGradient gradient, int width, int height) {
  std::vector<Rgb> pixels(static_cast<size_t>(width) * height);
  for (const GradientLine& line : GradientLines(gradient)) DrawLine(line, width, height, pixels);
  return pixels;
}

const DialogClosing& DialogRules(DialogKind dialog) {
  for (const DialogClosing& rule : DialogClosingTable)
    if (rule.dialog == dialog) return rule;
  return DialogClosingTable[0];  // unreachable: every kind has a row
}

bool DialogClosesOnKey(DialogKind dialog, uint8_t vk) {
  // Unused places in the key table hold 0, so without this test an unknown key would close the
  // task, name and bonus dialogs.
  if (vk == 0) return false;
  for (uint8_t key : DialogRules(dialog).keys)
    if (key == vk) return true;
  return false;
}

bool DialogClosesOnClick(DialogKind dialog) { return DialogRules(dialog).byClick; }

std::optional<std::string> AcceptedRecordName(std::string_view typed) {
  const size_t first = typed.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  const size_t last = typed.find_last_not_of(' ');
  std::string name(typed.substr(first, last - first + 1));
  if (name.size() > static_cast<size_t>(RecordNameMaxLength)) {
    name.resize(RecordNameMaxLength);
    // The cut can leave a space at the end: "ABCDEFGHIJK LMN" becomes "ABCDEFGHIJK " and then
    // loses it. The first character is no space, so the name cannot end up empty.
    name.erase(name.find_last_not_of(' ') + 1);
  }
  return name;
}

}  // namespace dravo::launcher
