// A real frame through OpenGL on a shipped track: the sky covers the never
// cleared colour buffer, the ground lies below it, and the screenshot key
// hides the dashboard. Runs on SDL's offscreen driver unless a display is chosen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/system/clock.h"
#include "platform/system/files.h"
#include "platform/input/keyboard.h"
#include "platform/window/window.h"
#include "race/physics/physics.h"
#include "race/render/frame.h"
#include "race/world/track.h"
#include "race/world/world_build.h"

namespace dravo::race {
namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr uint8_t kScreenKey = 123;

struct GlRace {
  std::unique_ptr<platform::Window> window;
  platform::ScriptedKeyboard keyboard;
  platform::ManualClock clock{1'000'000, 1000};
  Race race;
};

uint32_t At(const std::vector<uint32_t>& px, int x, int y) { return px[y * kWidth + x]; }
int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

TEST(FrameOnOpenGL, SkyGroundAndScreenshotKeyOnAShippedTrack) {
  const std::filesystem::path app = DRAVO_GAME_DIR;
  const auto track = platform::ResolveGamePath(app, "Maps/alpine.race_map");
  if (!track || !std::filesystem::exists(*track)) GTEST_SKIP() << "no generated game data";
  setenv("SDL_VIDEODRIVER", "offscreen", 0);

  GlRace g;
  Race& r = g.race;
  try {
    g.window = platform::CreateSdlWindow("Race");
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no video: " << e.what();
  }
  g.window->Show();
  r.platform.appFolder = app;
  r.platform.window = g.window.get();
  r.platform.keyboard = &g.keyboard;
  r.platform.clock = &g.clock;
  r.platform.makeDevice = [](platform::Window& w, gfx::DisplayMode mode, gfx::ScreenPlace) {
    return gfx::CreateFullscreenDevice(w.NativeHandle(), mode);
  };
  r.settings.trackPath = *track;
  r.settings.CarType = 1;
  r.settings.CameraPos = 0;  // in-car: no car model needed
  r.settings.KeyScreen = kScreenKey;
  InitDirect3D(r, kWidth, kHeight, 32);
  LoadTrack(r);
  SetUpFrameStates(r);
  BuildWorld(r);
  r.physics.FixedSeed = 1;  // the same picture on every run
  PhysicsInit(r);
  for (int i = 0; i < 4; ++i) PhysicsStep(r);

  RenderFrame(r);
  const std::vector<uint32_t> normal = r.graphics.device->ReadPixels();
  ASSERT_EQ(normal.size(), static_cast<size_t>(kWidth * kHeight));

  // Above the horizon every pixel is sky: nothing left black, bluer than red on the whole.
  long blue = 0, red = 0;
  for (int y = 0; y < kHeight * 2 / 5; y += 7)
    for (int x = 0; x < kWidth; x += 13) {
      const uint32_t c = At(normal, x, y) & 0xFFFFFF;
      ASSERT_NE(c, 0u) << x << "," << y;
      blue += Channel(c, 0);
      red += Channel(c, 16);
    }
  EXPECT_GT(blue, red);
  // Straight ahead below the horizon lies the world, not the sky.
  const uint32_t sky = At(normal, kWidth / 2, kHeight / 10) & 0xFFFFFF;
  const uint32_t ground = At(normal, kWidth / 2, kHeight * 3 / 4) & 0xFFFFFF;
  EXPECT_NE(ground, sky);

  // Holding the screenshot key: the same scene without the dashboard dial.
  g.keyboard.Press(kScreenKey);
  RenderFrame(r);
  const std::vector<uint32_t> held = r.graphics.device->ReadPixels();
  EXPECT_TRUE(r.graphics.ScreenshotPending);
  const int dialX = 123, dialY = 497;  // inside the dial face
  EXPECT_NE(At(normal, dialX, dialY), At(held, dialX, dialY));
  EXPECT_EQ(At(normal, kWidth / 2, kHeight / 10), At(held, kWidth / 2, kHeight / 10));

  r.graphics.ScreenshotPending = false;  // nothing to save into the game folder
  ReleaseGraphics(r);
  EXPECT_FALSE(r.graphics.device);
}

}  // namespace
}  // namespace dravo::race
