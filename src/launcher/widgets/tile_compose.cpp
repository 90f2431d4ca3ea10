/*
 * Composes pixels channel by channel, treating the overlay as an offset around 128 and forcing the
 * result opaque.
 */
#include "launcher/widgets/tile_compose.h"

#include <algorithm>

namespace dravo::launcher {

uint8_t ComposeChannel(uint8_t background, uint8_t overlay) {
  // Summing as int avoids wraparound: 200 + 200 - 128 = 272 becomes 255.
  return static_cast<uint8_t>(std::clamp(int{background} + int{overlay} - 128, 0, 255));
}

uint32_t ComposePixel(uint32_t background, uint32_t overlay) {
  uint32_t out = 0xFF000000u;
  for (int shift : {16, 8, 0}) {
    // The narrowing cast keeps only the channel shifted into the low byte.
    out |= uint32_t{ComposeChannel(static_cast<uint8_t>(background >> shift), static_cast<uint8_t>(overlay >> shift))}
           << shift;
  }
  return out;
}

void ComposePixels(const uint32_t* background, const uint32_t* overlay, uint32_t* out, size_t count) {
  for (size_t i = 0; i < count; ++i) out[i] = ComposePixel(background[i], overlay[i]);
}

}  // namespace dravo::launcher
