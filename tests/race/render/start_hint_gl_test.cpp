// The start hint through OpenGL on a shipped track: holding the accelerator
// before the clock runs adds the outlined hint in the sky above the car and
// changes nothing else on the screen. Runs on SDL's offscreen driver unless a
// display is chosen. DRAVO_PICTURE_DIR=<folder> also saves both pictures as BMP.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/clock.h"
#include "platform/formats/image.h"
#include "platform/input/keyboard.h"
#include "platform/window/window.h"
#include "race/dashboard/panel.h"
#include "race/physics/physics.h"
#include "race/render/car.h"
#include "race/render/frame.h"
#include "autopilot.h"
#include "support/gl_scene.h"

namespace dravo::race {
namespace {

constexpr int kWidth = 800, kHeight = 600;

int Red(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
int Green(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(uint32_t c) { return static_cast<int>(c & 0xFF); }

TEST(StartHintOnOpenGL, HoldingAccelerateBeforeTheStartWritesTheHintInTheSkyAndNothingElse) {
  const std::filesystem::path app = DRAVO_GAME_DIR;
  if (!std::filesystem::exists(app / "Maps" / "summer day.race_map"))
    GTEST_SKIP() << "no generated game data";
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::unique_ptr<platform::Window> window;
  try {
    window = platform::CreateSdlWindow("Race");
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no video: " << e.what();
  }
  window->Show();
  platform::ScriptedKeyboard keyboard;
  platform::ManualClock clock{256'000, 0};
  Race r;
  testing::UseFullscreenGl(r, app, *window, keyboard, clock, true, false);
  testing::StartShippedTrackScene(r, app, "summer day", 1, kWidth, kHeight);
  r.physics.FixedSeed = 1;
  PhysicsInit(r);
  LoadCar(r);
  ShowTime(r);
  r.clock.RaceRunning = true;                // on the start line, the clock waiting for first gear
  for (int frame = 0; frame < 8; ++frame) {  // the camera settles behind the car
    clock.Advance(8 * 1000);
    PhysicsFrame(r);
  }
  ASSERT_FALSE(r.clock.TimingStarted);

  RenderFrame(r);  // the first frame still sees the device's initial depth state
  RenderFrame(r);
  const std::vector<uint32_t> plain = r.graphics.device->ReadPixels();
  keyboard.Press(autopilot::key::Accelerate);
  RenderFrame(r);
  const std::vector<uint32_t> hinted = r.graphics.device->ReadPixels();
  ReleaseGraphics(r);
  ASSERT_EQ(plain.size(), static_cast<size_t>(kWidth * kHeight));
  ASSERT_EQ(hinted.size(), plain.size());
  if (const char* dir = std::getenv("DRAVO_PICTURE_DIR")) {
    gfx::WriteBmp24(std::string(dir) + "/start_hint_plain.bmp", kWidth, kHeight, plain);
    gfx::WriteBmp24(std::string(dir) + "/start_hint_shown.bmp", kWidth, kHeight, hinted);
  }

  int left = kWidth, right = -1, top = kHeight, bottom = -1;
  long changed = 0, letters = 0, rim = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t a = plain[y * kWidth + x] & 0xFFFFFF, b = hinted[y * kWidth + x] & 0xFFFFFF;
      if (a == b) continue;
      ++changed;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      letters += Green(b) > 150 && Red(b) < 100 && Blue(b) < 100;  // the gear digit's green
      rim += Red(b) + Green(b) + Blue(b) < 120;                    // their dark outline
    }
  // "A: FIRST GEAR": a line of letters across the middle of the upper third,
  // well above the car, the dial and the times at the bottom.
  ASSERT_GT(changed, 0) << "no hint on the screen";
  EXPECT_NEAR((left + right) / 2.0, kWidth / 2.0, 4.0);
  EXPECT_GT(right - left, kWidth / 4);
  EXPECT_LT(right - left, kWidth / 2);
  EXPECT_GT(top, kHeight / 10);
  EXPECT_LT(bottom, kHeight / 3);
  EXPECT_GT(bottom - top, 14);  // letters a player can read at 800 x 600
  // Green letters with a dark rim.
  EXPECT_GT(letters, changed / 5);
  EXPECT_GT(rim, changed / 10);
}

}  // namespace
}  // namespace dravo::race
