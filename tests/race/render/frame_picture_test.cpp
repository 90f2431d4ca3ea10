// The race's fast drawing shows the same picture as the plain layer order
// drawn off screen: the same track, the same two seconds of driving, both
// cameras, read back and compared pixel by pixel. Both pictures come from the
// same data in the same run, so changed tracks or textures change both alike.
// Runs on SDL's offscreen driver unless a display is chosen.
// DRAVO_PICTURE_DIR=<folder> also saves both pictures of every scene as BMP.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "autopilot.h"
#include "support/gl_scene.h"
#include "platform/system/clock.h"
#include "platform/system/files.h"
#include "platform/formats/image.h"
#include "platform/input/keyboard.h"
#include "platform/window/window.h"
#include "race/dashboard/panel.h"
#include "race/physics/physics.h"
#include "race/render/car.h"
#include "race/render/frame.h"
#include "race/world/track.h"
#include "race/world/world_build.h"

namespace dravo::race {
namespace {

constexpr int kWidth = 800, kHeight = 600;
// A pixel counts as changed when a channel moved by more than this many levels.
constexpr int kFewLevels = 3;
// At most this share of the pixels may change beyond rounding (1 level).
constexpr double kMostChangedShare = 0.005;

struct Picture {
  std::vector<uint32_t> pixels;
  std::string skipReason;
};

// Drives two seconds of race time on `track` with the autopilot and reads back
// the second frame drawn there (the first frame of a race still sees the
// device's initial depth state).
Picture DrawScene(const std::string& track, int cameraPos, bool reference, bool offscreen) {
  const std::filesystem::path app = DRAVO_GAME_DIR;
  std::unique_ptr<platform::Window> window;
  try {
    window = platform::CreateSdlWindow("Race");
  } catch (const std::exception& e) {
    return {{}, std::string("no video: ") + e.what()};
  }
  window->Show();
  platform::ScriptedKeyboard keyboard;
  platform::ManualClock clock{256'000, 0};
  Race r;
  dravo::testing::UseFullscreenGl(r, app, *window, keyboard, clock, offscreen, reference);
  dravo::testing::StartShippedTrackScene(r, app, track, cameraPos, kWidth, kHeight);
  r.clock.LapsLeft = -1;
  r.clock.RaceRunning = true;
  r.physics.FixedSeed = 1;
  PhysicsInit(r);
  LoadCar(r);
  ShowTime(r);
  autopilot::Options options;
  options.ticksPerFrame = 8;
  autopilot::Pilot pilot(r, options);
  for (int frame = 0; frame < 64; ++frame) {
    pilot.Decide(keyboard);
    clock.Advance(8 * 1000);
    PhysicsFrame(r);
  }
  RenderFrame(r);
  RenderFrame(r);
  Picture p{r.graphics.device->ReadPixels(), ""};
  ReleaseGraphics(r);
  return p;
}

int ChannelDifference(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16})
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                   static_cast<int>((b >> shift) & 0xFF)));
  return most;
}

std::vector<std::string> PictureTracks() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e :
       std::filesystem::directory_iterator(std::filesystem::path(DRAVO_GAME_DIR) / "Maps", ec))
    if (e.path().extension() == ".race_map") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  if (names.size() > 4) names.resize(4);
  return names;
}

struct PictureCase {
  const char* name;
  bool fastOffscreen;  // the fast order drawn off screen too (else straight into the window)
  // Pixels allowed to differ by more than kFewLevels: drawing into the window
  // runs the rasteriser's code for another colour format, which rounds a
  // tree's texture alpha at the alpha test's threshold differently in a
  // handful of edge pixels (a pixel of tree or of what lies behind it).
  size_t mostFarOff;
};

class FastDrawing : public ::testing::TestWithParam<PictureCase> {};

TEST_P(FastDrawing, ShowsTheSamePictureAsThePlainLayerOrder) {
  const PictureCase& c = GetParam();
  const std::vector<std::string> tracks = PictureTracks();
  if (tracks.empty()) GTEST_SKIP() << "no generated game data";
  ASSERT_GE(tracks.size(), 3u);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const char* saveDir = std::getenv("DRAVO_PICTURE_DIR");
  for (const std::string& track : tracks)
    for (int camera : {0, 1}) {
      SCOPED_TRACE(track + ", camera " + std::to_string(camera));
      const Picture plain = DrawScene(track, camera, true, true);
      if (!plain.skipReason.empty()) GTEST_SKIP() << plain.skipReason;
      const Picture fast = DrawScene(track, camera, false, c.fastOffscreen);
      if (!fast.skipReason.empty()) GTEST_SKIP() << fast.skipReason;
      ASSERT_EQ(plain.pixels.size(), static_cast<size_t>(kWidth * kHeight));
      ASSERT_EQ(fast.pixels.size(), plain.pixels.size());
      size_t farOff = 0, changedAtAll = 0;
      int most = 0;
      for (size_t i = 0; i < plain.pixels.size(); ++i) {
        const int d = ChannelDifference(plain.pixels[i], fast.pixels[i]);
        most = std::max(most, d);
        changedAtAll += d > 1;
        farOff += d > kFewLevels;
      }
      const double share = static_cast<double>(changedAtAll) / static_cast<double>(plain.pixels.size());
      EXPECT_LE(share, kMostChangedShare) << changedAtAll << " pixels differ";
      EXPECT_LE(farOff, c.mostFarOff) << "largest difference " << most << " levels";
      if (saveDir) {
        const std::string stem = std::string(saveDir) + "/" + track + "_cam" +
                                 std::to_string(camera) + "_" + c.name;
        gfx::WriteBmp24(stem + "_plain.bmp", kWidth, kHeight, plain.pixels);
        gfx::WriteBmp24(stem + "_fast.bmp", kWidth, kHeight, fast.pixels);
      }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, FastDrawing,
    ::testing::Values(PictureCase{"offscreen", true, 0}, PictureCase{"window", false, 12}),
    [](const ::testing::TestParamInfo<PictureCase>& info) {
      return std::string(info.param.fastOffscreen ? "FastOrderOffScreen" : "FastOrderIntoTheWindow");
    });

}  // namespace
}  // namespace dravo::race
