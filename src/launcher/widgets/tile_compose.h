// The selected look of a menu tile: the background under the tile, lightened
// or darkened by the tile's overlay picture. Grey 128 in the overlay leaves
// the background as it is; brighter lightens, darker darkens.
#pragma once
#include <cstddef>
#include <cstdint>

namespace dravo::launcher {

// One channel: background a plus overlay b minus 128, limited to 0..255.
uint8_t ComposeChannel(uint8_t background, uint8_t overlay);

// One pixel, 0xAARRGGBB (alpha of the result 0xFF).
uint32_t ComposePixel(uint32_t background, uint32_t overlay);

// `count` pixels of `background` and `overlay` into `out` (may be either input).
void ComposePixels(const uint32_t* background, const uint32_t* overlay, uint32_t* out, size_t count);

}  // namespace dravo::launcher
