// Device set-up on a real game folder, and the screenshot key in a whole race.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../support/race_harness.h"
#include "frame_recording_device.h"
#include "platform/window/window.h"
#include "race/core/race_main.h"
#include "race/render/frame.h"
#include "race/world/track.h"

namespace dravo::race {
namespace {

using testing::FrameRecordingDevice;
using testing::GameFolder;

// Checks graphics start-up against a recording device, then the screenshot key in a headless race.
// Init points a Race at a generated game folder and installs callbacks that capture the requested
// display mode, the device and the reported stages. StartGraphics then runs the device, track and
// frame-state steps in that order, and the tests compare the captured values with the device's
// state.
struct Init {
  Race race;
  platform::NullWindow window;
  gfx::DisplayMode asked{};
  // Borrowed: the race gets the owning pointer from makeDevice, so this is null before
  // InitDirect3D and valid only while the race keeps the device.
  FrameRecordingDevice* device = nullptr;
  std::vector<int16_t> stages;

  Init(const GameFolder& game, const std::string& track) {
    race.platform.appFolder = game.Root();
    race.platform.window = &window;
    race.settings.trackPath = game.Path("Maps/" + track + ".race_map");
    // Both callbacks capture this, so an Init must stay at its address while its race can still
    // call them.
    race.platform.makeDevice = [this](platform::Window&, gfx::DisplayMode mode, gfx::ScreenPlace) {
      asked = mode;
      auto d = std::make_unique<FrameRecordingDevice>();
      device = d.get();
      return d;
    };
    race.platform.onStage = [this](int16_t s) { stages.push_back(s); };
    race.RaceStage = stage::Direct3D;
  }
};

// The graphics start-up as the race runs it: device, track, frame states.
void StartGraphics(Init& init, int width, int height, int bpp) {
  InitDirect3D(init.race, width, height, bpp);
  SetRaceStage(init.race, stage::TrackAndWorld);
  LoadTrack(init.race);
  // Assigned directly, not through SetRaceStage, so onStage doesn't hear of it and `stages` holds
  // TrackAndWorld alone.
  init.race.RaceStage = stage::Direct3D;
  SetUpFrameStates(init.race);
}

TEST(InitDirect3D, ModeTrackStageAndFog) {
  GameFolder game;
  testing::TrackSpec foggy = testing::DefaultTrack();
  foggy.fogLevel = 10;
  game.WriteTrack("foggy", foggy);
  struct Case {
    const char* track;
    int bpp, expectedBpp;
    bool fog;
  };
  // A request for 24 bits is expected to reach the device as 32, while 16 stays 16.
  const Case cases[] = {{"test", 32, 32, false}, {"test", 24, 32, false}, {"foggy", 16, 16, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bpp);
    Init init(game, c.track);
    StartGraphics(init, 1024, 768, c.bpp);
    EXPECT_EQ(init.asked.width, 1024);
    EXPECT_EQ(init.asked.height, 768);
    EXPECT_EQ(init.asked.bitsPerPixel, c.expectedBpp);
    EXPECT_EQ(init.race.RaceStage, stage::Direct3D);
    EXPECT_EQ(init.stages, std::vector<int16_t>{stage::TrackAndWorld});  // the track read
    EXPECT_GT(init.race.track.counts.road, 0);                          // LoadTrack ran
    const auto& s = init.device->Now();
    EXPECT_EQ(s.fog, c.fog);
    if (c.fog) {
      EXPECT_EQ(s.fogDensity, FogDensityFor(10));
      EXPECT_EQ(s.fogColour, 8421504u);  // texture.ini's colour for the set
    }
    // A fresh FrameState has lighting on and an alpha reference of 0, so these two checks fail if
    // SetUpFrameStates doesn't run.
    EXPECT_FALSE(s.lighting);
    EXPECT_EQ(s.alphaRef, 127);
  }
}

TEST(InitDirect3D, TheDeviceAloneReadsNoTrack) {
  GameFolder game;
  Init init(game, "test");
  InitDirect3D(init.race, 800, 600, 32);
  EXPECT_TRUE(init.stages.empty());
  EXPECT_EQ(init.race.track.counts.road, 0);
}

// The exception skips the line in StartGraphics that puts the stage back to Direct3D, so the race
// still names the step that failed.
TEST(InitDirect3D, TrackFailureLeavesStage3) {
  GameFolder game;
  game.RemoveFile("Texture/texture.ini");
  Init init(game, "test");
  EXPECT_THROW(StartGraphics(init, 800, 600, 32), std::exception);
  EXPECT_EQ(init.race.RaceStage, stage::TrackAndWorld);
}

TEST(ScreenshotKey, HeldThenReleasedWritesScreenBmpInARace) {
  GameFolder game;
  auto ini = game.DefaultRaceIni();
  ini.trackName = "test";
  ini.lapCount = -1;
  const uint8_t screenKey = ini.keyCodes[8];
  game.WriteRaceIni(ini);
  testing::HeadlessRace run(game);
  // The key is down from turn 5 and up at turn 8, so several turns see it held before the release.
  // From turn 14 on, Y is pressed again every turn.
  run.everyTurn = [screenKey](testing::HeadlessRace& r, long turn) {
    if (turn == 5) r.keyboard.Press(screenKey);
    if (turn == 8) r.keyboard.Release(screenKey);
    if (turn == 12) r.keyboard.Press(27);
    if (turn == 13) r.keyboard.Release(27);
    if (turn >= 14) r.keyboard.Press('Y');
  };
  run.Run();
  const auto result = game.ReadResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->stage, 0);
  EXPECT_TRUE(std::filesystem::exists(game.Path("screen.bmp")));
  EXPECT_FALSE(run.race->graphics.ScreenshotPending);
}

}  // namespace
}  // namespace dravo::race
