// Headless races for tests and benchmarks.
//
// A GameFolder is a throw-away application folder in the temp directory with
// everything a race reads: Maps/test.race_map (a small valid track), the
// texture set "test" (tree shapes, placeholder textures), Texture/texture.ini,
// Texture/Font.png and Analog.png, the three cars, the race sounds. Change any
// of it with WriteFile / WriteTrack before the run.
//
// A HeadlessRace runs RaceMain on that folder with a ScriptedKeyboard, a
// ManualClock that moves on by itself each time it is read, a window that
// does nothing, the null graphics and sound devices, a process starter
// that only records what it was asked to start, and a fixed physics seed.
//
//   dravo::testing::GameFolder game;
//   auto ini = game.DefaultRaceIni();     // race.ini values for the test track
//   ini.lapCount = 0;
//   game.WriteRaceIni(ini);               // settings form with a fresh launch stamp
//   dravo::testing::HeadlessRace run(game);
//   run.everyTurn = [](dravo::testing::HeadlessRace& r, long turn) {
//     if (turn == 10) r.keyboard.Press(27);   // Escape after ten loop turns
//   };
//   run.Run();
//   auto result = game.ReadResult();      // nullopt when no result was written
//   // result->stage, result->totalTime, run.starter.started, run.race->clock ...
//
// `everyTurn` runs each time the race lets window messages run (once per loop
// turn, and once per turn of the quit question). A race that has not ended
// after `window.maxPumps` turns fails with its current stage, so a broken
// script cannot hang a test.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/clock.h"
#include "platform/input/keyboard.h"
#include "platform/system/process.h"
#include "platform/window/window.h"
#include "race/core/race.h"
#include "shared/race_ini.h"
#include "shared/record_slot.h"

namespace dravo::testing {

// ---- Track files -----------------------------------------------------------

// A tree record as stored in the file: x across the columns, z along the file
// rows, 17 units per cell (z is not yet flipped).
struct TreeRecord {
  int32_t kind = 0;
  float x = 0, z = 0;
};

struct TrackSpec {
  std::string textureSet = "test";
  int16_t fogLevel = 0;
  // The 64-line text map: line L is file row L, which is grid row 63 - L (the
  // top line is the far end of the field). Character c of a line is column c.
  // Cell codes as hex digits 0-f ('.' and ' ' are 0); short lines and missing
  // lines are filled with 0.
  std::vector<std::string> map;
  std::vector<TreeRecord> trees;
  std::optional<int16_t> trackKey;  // default: the number of trees
  std::array<uint8_t, 48> records{};
};

// A 9 x 10 loop of road around grass with one start arrow, one checkpoint and a
// 2 x 2 block of buildings in the top-left corner of the map, empty outside.
std::vector<std::string> DefaultTrackMap();
// One tree of each kind on the grass of DefaultTrackMap.
std::vector<TreeRecord> DefaultTrees();
TrackSpec DefaultTrack();

// The track file bytes for `layout`.
std::vector<uint8_t> MakeTrackFile(const TrackSpec& layout);
// Grid codes from a text map as above: codes[row][column], rows 0..63.
std::array<std::array<uint8_t, 64>, 64> GridFromMap(const std::vector<std::string>& map);
// A tree shape file whose first `usedParts` parts (0..8) are used triangles.
std::vector<uint8_t> MakeTreeShapeFile(int usedParts);
// A short 8-bit mono PCM WAV file.
std::vector<uint8_t> MakeWav();
// A plain text DirectX mesh with five materials, one triangle each, long
// enough to be scrambled.
std::string MakeCarMesh();

// ---- The application folder ------------------------------------------------

// A race result as read back from race.ini.
struct RaceResult {
  int16_t stage = 0;
  int16_t carType = 0;
  shared::RecordSlot bestBlock{};
  int32_t totalTime = 0;
  std::vector<uint8_t> tail;  // bytes 24.. (the track path, or the block again)
  std::vector<uint8_t> bytes;  // the whole file
  // Best lap decoded with `key` (the track's TrackKey); name should be "BestTime".
  std::pair<std::string, int32_t> DecodeBest(int16_t key) const;
};

class GameFolder {
 public:
  GameFolder();  // fills the folder as described at the top
  ~GameFolder();
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path Path(const std::string& relative) const { return root_ / relative; }

  void WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes);
  void WriteText(const std::string& relative, const std::string& text);
  void RemoveFile(const std::string& relative);
  // Maps/<name>.race_map
  void WriteTrack(const std::string& name, const TrackSpec& layout);

  // Values for race.ini that race on Maps/test.race_map with car 1 ("Arrow").
  shared::RaceIniValues DefaultRaceIni() const;
  // The settings form as the launcher writes it, stamped now (or at `secondsOfDay`).
  void WriteRaceIni(const shared::RaceIniValues& values,
                    std::optional<int> secondsOfDay = std::nullopt);
  // DefaultRaceIni with `laps` as the lap count (-1 practice, 0 ends at the
  // first Escape), written stamped now.
  void WriteRaceIniWithLaps(int16_t laps);
  // Any other race.ini text (hand-made cases), written as is.
  void WriteRaceIniText(const std::string& text);
  bool HasRaceIni() const;
  std::optional<std::vector<uint8_t>> RaceIniBytes() const;
  // The result form, or nullopt when race.ini is missing or shorter than 24 bytes.
  std::optional<RaceResult> ReadResult() const;

 private:
  std::filesystem::path root_;
};

// ---- Platform stand-ins ----------------------------------------------------

class RecordingStarter final : public platform::ProcessStarter {
 public:
  bool Start(const std::filesystem::path& program, const std::string& argument) override {
    started.emplace_back(program, argument);
    return true;
  }
  std::vector<std::pair<std::filesystem::path, std::string>> started;
};

class ScriptedWindow final : public platform::Window {
 public:
  void Show() override { shown = true; }
  void PumpMessages() override;
  void WaitForMessages(int) override { ++waits; }
  bool IsMinimized() override { return minimized; }
  void ShowCursor(bool visible) override { cursorVisible = visible; }
  void Close() override { closed = true; }
  bool CloseRequested() override { return closeRequested; }
  void* NativeHandle() override { return nullptr; }

  bool shown = false, minimized = false, cursorVisible = true, closed = false, closeRequested = false;
  long pumps = 0;
  long waits = 0;  // waits for messages (a paused race's)
  long maxPumps = 20000;
  std::function<void(long pump)> onPump;
};

struct HeadlessRace {
  explicit HeadlessRace(const GameFolder& game);

  // The screen a "Desktop" race is drawn for, and what the race asked its
  // device for: the render size from race.ini and full screen or a window.
  static constexpr int DesktopWidth = 1920, DesktopHeight = 1080;
  gfx::DisplayMode askedMode{};
  gfx::ScreenPlace askedPlace = gfx::ScreenPlace::FullScreen;

  platform::ScriptedKeyboard keyboard;
  // 1 MHz; every read moves it on by 1 ms, so the physics' tick wait ends.
  platform::ManualClock clock{1'000'000, 1000};
  ScriptedWindow window;
  RecordingStarter starter;
  std::unique_ptr<race::Race> race;
  // Called once per message pump with the pump number (1, 2, ...).
  std::function<void(HeadlessRace&, long turn)> everyTurn;
  int exitCode = -1;
  // What the race told the player, with the number of launcher starts made
  // before (0: the player heard it before the launcher came back).
  struct Told {
    std::string title, text;
    size_t launchersStartedBefore = 0;
  };
  std::vector<Told> told;
  // Set to end the race as a termination signal does.
  bool terminate = false;

  // Runs RaceMain once; returns its exit code.
  int Run();
  // The launcher path the race should start.
  std::filesystem::path LauncherPath() const;
};

}  // namespace dravo::testing
