// The device that draws nothing: headless races and tests. It keeps the whole
// state, checks every id and range like the drawing device and counts draws.
#include <stdexcept>

#include "platform/gfx/gfx_device_base.h"
#include "platform/formats/image.h"

namespace dravo::gfx {

namespace {

class NullDevice final : public DeviceBase {
 public:
  NullDevice(DisplayMode mode, bool loadTextures) : DeviceBase(mode), loadTextures_(loadTextures) {
    recordDraws_ = true;
  }

  void Clear(bool, bool, uint32_t, float) override {}
  void SaveScreenshot(const std::filesystem::path& bmpFile) override {
    WriteBmp24(bmpFile, mode_.width, mode_.height, ReadPixels());
  }
  std::vector<uint32_t> ReadPixels() override {
    // One zero word per pixel, row by row, so SaveScreenshot gets a full picture of the mode's
    // size; a 640x480 mode gives 307200 words.
    return std::vector<uint32_t>(static_cast<size_t>(mode_.width) * mode_.height, 0u);
  }

 protected:
  TextureInfo CreateTextureObject(TextureId, const std::filesystem::path& file, int width,
                                  int height) override {
    // A width of 0 asks for the file's own size, which is known only once the file is decoded.
    TextureInfo info{file, width, height, 0};
    if (loadTextures_) {
      Image img = DecodeImageFile(file);
      // A requested size stands as given; no pixels are kept, so nothing is resized.
      if (width == 0) {
        info.width = img.width;
        info.height = img.height;
      }
    } else {
      std::error_code ec;
      // With the error code, a path that can't be queried yields false and ends in the same
      // exception as a missing file.
      if (!std::filesystem::is_regular_file(file, ec))
        throw std::runtime_error("graphics: texture file missing: " + file.string());
    }
    // Levels stay 0 when the size is unknown: no decoding and no requested width.
    info.levels = info.width > 0 ? MipLevelCount(info.width, info.height) : 0;
    return info;
  }

 private:
  bool loadTextures_;
};

}  // namespace

std::unique_ptr<Device> CreateNullDevice(DisplayMode mode, bool loadTextures) {
  // Unlike the windowed device, 0x0 is refused, as there is no desktop to take a size from.
  if (mode.width <= 0 || mode.height <= 0) throw std::runtime_error("graphics: bad display mode");
  return std::make_unique<NullDevice>(mode, loadTextures);
}

bool SimulateLostDevice(Device& device, bool lost) {
  // The cast gives null for another kind of device, which is left untouched and reported as false.
  auto* null = dynamic_cast<NullDevice*>(&device);
  if (!null) return false;
  null->SimulateLoss(lost);
  return true;
}

bool SimulateWindowResize(Device& device, DisplayMode mode) {
  auto* null = dynamic_cast<NullDevice*>(&device);
  if (!null) return false;
  null->SimulateResize(mode);
  return true;
}

}  // namespace dravo::gfx
