// The race program's shared records. One instance of each lives in `Race`
// (race.h); the physics is the only writer of CarState, CameraRig and the
// race-clock values.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "shared/race_ini.h"
#include "shared/race_time.h"
#include "shared/track_rules.h"

namespace dravo::race {

// Race time unit: 1/256 second.
using shared::kTimeCap;

// Stage / result codes.
namespace stage {
constexpr int16_t Settings = 1, Direct3D = 2, TrackAndWorld = 3, Physics = 4, CarModel = 5,
                  Sound = 6, CorruptTrack = 7, Racing = 99, Finished = 0;
}

// Backspace's virtual-key code.
constexpr uint8_t DefaultRestartKey = 8;

// Truth values are plain bool inside the program; the 16-bit -1/0 form lives
// only where a file holds it.

// The values of race.ini's settings form, typed as the race keeps them.
struct RaceSettings {
  int32_t Dravo = 0;  // launch stamp
  std::string MapFileName;  // as read: lower case, "\maps\<name>.race_map"
  int32_t Record = kTimeCap;
  int32_t ControlTime = kTimeCap;
  std::string CarFileName;  // "\cars\<name>.x"
  // The render size: the height is the picture's (its width follows the
  // screen's aspect); 0 x 0 is "Desktop", the screen's own pixels. In a
  // window, also the window's first size.
  int16_t ScreenWidth = 0, ScreenHeight = 0;
  // Start in a resizable window instead of full screen ("Window, 1"; the line
  // may be missing: a hand-off from before it, full screen).
  bool Window = false;
  bool SetupPanel = false;
  int16_t ScreenBPP = 32;
  bool DetailWorld = false, DetailSky = false, HardwareTL = false;
  uint8_t KeyAcsel = 0, KeyBreak = 0, KeyLeft = 0, KeyRight = 0, KeyHandBreak = 0, KeyGearUp = 0,
          KeyGearDown = 0, KeyCameraPos = 0, KeyScreen = 0;
  // Puts the race back to its start. Its line may be missing (a hand-off
  // from before it) or hold 0: that means Backspace.
  uint8_t KeyRestart = DefaultRestartKey;
  int16_t CarType = 0;
  bool AutoGear = false;
  float Sens = 0;
  int16_t CameraPos = 0;
  float SoundVol = 0;
  int16_t LapCount = 0;
  // Which ghost to show. Its line may be missing (a hand-off from before
  // the ghost): that means the record lap's.
  shared::GhostChoice Ghost = shared::GhostChoice::Record;
  // Where the race goes when it ends ("Return, editor": back to the track
  // editor, a test drive). Read before every other line, so that a test
  // drive that fails on its settings still goes back to the editor.
  shared::ReturnTo returnTo = shared::ReturnTo::Launcher;
  // A replay to play instead of a race ("Replay, last" / "Replay, record").
  shared::ReplayToWatch replay = shared::ReplayToWatch::None;

  // Derived: application folder + the file names above (resolved, case-insensitive).
  std::filesystem::path trackPath;
  std::filesystem::path carPath;
  bool trackPathRead = false;  // MapFileName was read (decides the result's tail)
};

// 66 x 66 cell codes, rows and columns -1..64 (border of 0, later 16).
namespace cell = shared::cell;
struct TrackGrid {
  std::array<std::array<uint8_t, 66>, 66> cells{};
  uint8_t& At(int row, int column) { return cells[row + 1][column + 1]; }
  uint8_t At(int row, int column) const { return cells[row + 1][column + 1]; }
};

// 65 x 65 corner brightness, build time only.
struct ShadeMap {
  std::array<std::array<uint8_t, 65>, 65> v{};
};

struct Checkpoint {
  int16_t CellX = 0;  // column
  int16_t CellZ = 0;  // row
  bool Active = true;
};
struct CheckpointList {
  std::vector<Checkpoint> items;
  int16_t CheckCount = 0;
  int16_t ChecksLeft = 0;
};

struct Obstacle {
  int32_t Kind = 0;  // tree kind (0 or other), 2 for building-corner points
  float X = 0, Z = 0;
};
using ObstacleList = std::vector<Obstacle>;

// Triangle counts per world layer, as counted from the track (roof corrected by its builder).
using LayerCounts = shared::LayerCounts;

// One part of a tree shape file: a flag and three corners (x, y, z, u, v).
struct TreePart {
  int32_t flag = 0;
  std::array<std::array<float, 5>, 3> corner{};
};
struct TreeShape {
  std::array<TreePart, 8> parts{};
  int TrianglesPerTree() const {
    int n = 0;
    for (const auto& p : parts) n += p.flag != 0;
    return n;
  }
};

// Everything LoadTrack leaves for the world build, the physics and the result.
struct TrackData {
  std::string TextureSet;  // spaces removed
  std::filesystem::path TextureFolder;
  int16_t FogLevel = 0;
  int16_t TrackKey = 0;  // tree count and record key; 0 until a track is read
  // The track file's TrackFingerprint (its layout without the records): what
  // ties a replay to the track it was driven on.
  uint32_t Fingerprint = 0;
  uint32_t FogColour = 0;  // 0x00RRGGBB
  int WorldTextureSize = 128;
  TrackGrid grid;
  ShadeMap shade;
  ObstacleList obstacles;
  CheckpointList checkpoints;
  LayerCounts counts;
  std::array<TreeShape, 2> treeShapes{};
  // The track's pseudo-random generator (NextTrackRandom, track.h): LoadTrack
  // fills the ShadeMap from a fixed start and then reseeds it with a fixed
  // seed, so the tree builder's draws are the same on every load.
  uint64_t rngState = 0;
};

struct CarState {
  float PosX = 0, PosY = 0, PosZ = 0;
  float Heading = 0;
  float VelX = 0, VelY = 0, VelZ = 0;
  float YawRate = 0;
  float Speed = 0;
  float Steer = 0;
  float Throttle = 0;
  float Brake = 0;
  float Clutch = 0;
  int16_t Gear = 0;
  float EngineSpeed = 0;
  bool OnTarmac = false;
  float Roll = 0, Pitch = 0;
  float WheelSpinFront = 0, WheelSpinRear = 0;
  bool BrakeLights = false;
};
constexpr float CarHalfWidth = 0.2f;
constexpr float CarHalfLength = 0.4f;

struct CameraRig {
  std::array<float, 3> Eye{}, Target{}, Up{0, 1, 0};
  float CameraYaw = 0;
  // The eye stands apart from the car (a replay's trackside camera): the
  // player's car is drawn where it is in the world, seen with the world's
  // view, rather than in the chase camera's own view of it.
  bool Trackside = false;
};

// The restart's inputs between loop turns.
struct RestartControl {
  bool keyWasDown = false;    // the restart key was held at the last turn
  int32_t padHeldTicks = 0;   // race ticks the controller's restart button has been held
  bool padHoldDone = false;   // that hold restarted the race: nothing more until let go
  int32_t Restarts = 0;       // restarts so far (tests and tools)
};

struct RaceClock {
  int32_t Ticks = 0;
  int32_t LapTime = 0;
  int32_t TotalTime = 0;
  int32_t BestLapTime = kTimeCap;
  bool TimingStarted = false;
  bool RaceRunning = false;
  int16_t LapsLeft = 0;
  int32_t FrameCount = 0;
};

}  // namespace dravo::race
