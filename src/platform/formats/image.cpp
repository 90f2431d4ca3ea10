/*
 * Turns image files into 8-bit RGBA textures with their mip levels, and writes screenshots as
 * 24-bit BMP files. Decoding, scaling and mip building share one tightly packed layout, four bytes
 * a pixel with no padding between rows, so pixel (x, y) starts at byte (y * width + x) * 4. The
 * functions keep no state between calls, and a failure they detect is thrown as
 * std::runtime_error.
 */
#include "platform/formats/image.h"

#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace dravo::gfx {

Image DecodeImageFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open image " + file.string());
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  if (bytes.empty()) throw std::runtime_error("empty image file " + file.string());
  int w = 0, h = 0, channels = 0;
  // The final 4 makes stb return RGBA whatever the file holds; `channels` only receives the file's
  // own count.
  unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()),
                                                &w, &h, &channels, 4);
  if (!pixels) {
    throw std::runtime_error("cannot decode image " + file.string() + ": " +
                             stbi_failure_reason());
  }
  Image img;
  img.width = w;
  img.height = h;
  // The size_t cast comes first, so the product is not computed in int.
  img.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
  stbi_image_free(pixels);
  return img;
}

Image ResizeImage(const Image& image, int width, int height) {
  if (width <= 0 || height <= 0) throw std::runtime_error("bad texture size");
  if (width == image.width && height == image.height) return image;
  Image out;
  out.width = width;
  out.height = height;
  out.rgba.resize(static_cast<size_t>(width) * height * 4);
  int ok = stbir_resize_uint8_generic(image.rgba.data(), image.width, image.height, 0,
                                      out.rgba.data(), width, height, 0, 4,
                                      STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP,
                                      STBIR_FILTER_TRIANGLE, STBIR_COLORSPACE_LINEAR, nullptr);
  if (!ok) throw std::runtime_error("cannot scale image");
  return out;
}

// Halving the longer side gives as many levels as BuildMipChain makes: 5 x 3 goes to 2 x 1 and 1 x
// 1, so 3.
int MipLevelCount(int width, int height) {
  int levels = 1;
  int size = std::max(width, height);
  while (size > 1) {
    size /= 2;
    ++levels;
  }
  return levels;
}

std::vector<Image> BuildMipChain(Image base) {
  std::vector<Image> chain;
  chain.push_back(std::move(base));
  while (chain.back().width > 1 || chain.back().height > 1) {
    // The reference points into `chain`, so the new level is finished before push_back, which may
    // move the elements.
    const Image& src = chain.back();
    Image dst;
    dst.width = std::max(1, src.width / 2);
    dst.height = std::max(1, src.height / 2);
    dst.rgba.resize(static_cast<size_t>(dst.width) * dst.height * 4);
    for (int y = 0; y < dst.height; ++y) {
      // The clamp repeats the only row or column once a side is 1. With a longer odd side the last
      // one is left out: width 5 gives 2 pixels, from columns 0-1 and 2-3.
      int y0 = std::min(2 * y, src.height - 1), y1 = std::min(2 * y + 1, src.height - 1);
      for (int x = 0; x < dst.width; ++x) {
        int x0 = std::min(2 * x, src.width - 1), x1 = std::min(2 * x + 1, src.width - 1);
        for (int c = 0; c < 4; ++c) {
          auto at = [&](int xx, int yy) {
            return static_cast<int>(src.rgba[(static_cast<size_t>(yy) * src.width + xx) * 4 + c]);
          };
          int sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
          // Adding 2 rounds to nearest: a sum of 7 gives 9 / 4 = 2, not 1.
          dst.rgba[(static_cast<size_t>(y) * dst.width + x) * 4 + c] =
              static_cast<uint8_t>((sum + 2) / 4);
        }
      }
    }
    chain.push_back(std::move(dst));
  }
  return chain;
}

void WriteBmp24(const std::filesystem::path& file, int width, int height,
                const std::vector<uint32_t>& argb) {
  if (width <= 0 || height <= 0 || argb.size() != static_cast<size_t>(width) * height)
    throw std::runtime_error("bad screenshot size");
  // BMP rows are padded to a multiple of 4 bytes: width 5 needs 15, stored as 18 & ~3 = 16.
  const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
  // 54 is the 14-byte file header plus the 40-byte info header; fields not set below stay 0, as do
  // the padding bytes.
  std::vector<uint8_t> out(54 + imageBytes, 0);
  auto put16 = [&](size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, 54 + imageBytes);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));  // positive: rows bottom-up
  put16(26, 1);
  put16(28, 24);
  put32(34, imageBytes);
  put32(38, 2835);  // 72 dpi
  put32(42, 2835);
  for (int y = 0; y < height; ++y) {
    // Row 0 of the file is the bottom of the picture, so with height 3 it comes from source row 2.
    const uint32_t* src = &argb[static_cast<size_t>(height - 1 - y) * width];
    uint8_t* dst = &out[54 + static_cast<size_t>(y) * rowBytes];
    for (int x = 0; x < width; ++x) {
      dst[x * 3 + 0] = static_cast<uint8_t>(src[x]);        // blue
      dst[x * 3 + 1] = static_cast<uint8_t>(src[x] >> 8);   // green
      dst[x * 3 + 2] = static_cast<uint8_t>(src[x] >> 16);  // red
    }
  }
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error("cannot write screenshot " + file.string());
  f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  // Closing writes out what is still buffered, so the check after it sees a late write error too.
  f.close();
  if (!f) throw std::runtime_error("cannot write screenshot " + file.string());
}

}  // namespace dravo::gfx
