// Image decoding and scaling for textures (inside the platform layer only).
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

namespace dravo::gfx {

// 8-bit RGBA pixels, rows top first.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// Decodes a JPEG, PNG or BMP file; throws std::runtime_error when the file
// cannot be read or decoded.
Image DecodeImageFile(const std::filesystem::path& file);
// Scales with a triangle filter, every channel (alpha too) on its own.
Image ResizeImage(const Image& image, int width, int height);
// Level 0 is the image itself, each next level half the size (at least 1),
// down to 1 x 1; 2 x 2 box filter.
std::vector<Image> BuildMipChain(Image base);
int MipLevelCount(int width, int height);
// Writes a 24-bit uncompressed BMP from 0xAARRGGBB pixels, rows top first
// (alpha dropped); throws std::runtime_error when the file cannot be written.
void WriteBmp24(const std::filesystem::path& file, int width, int height,
                const std::vector<uint32_t>& argb);

}  // namespace dravo::gfx
