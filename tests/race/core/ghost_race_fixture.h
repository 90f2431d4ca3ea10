// What the whole-race tests of the ghost and the time trial share: the
// fixture track's ghost files, race.ini for a number of laps, a ghost read back.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/system/files.h"
#include "shared/ghost_lap.h"
#include "shared/race_ini.h"
#include "shared/race_time.h"
#include "autopilot.h"
#include "support/race_harness.h"

namespace dravo::race::ghost_fixture {

// One loop turn of quitting as a player does: Escape, then Y once the race
// has stopped to ask.
inline void PressQuit(testing::HeadlessRace& r) {
  r.keyboard.ReleaseAll();
  r.keyboard.Press(autopilot::key::Escape);
  if (!r.race->clock.RaceRunning) r.keyboard.Press('Y');
}

inline constexpr int16_t TestTrackKey = 2;  // the fixture track's two trees
inline constexpr const char* GhostFile = "Maps/test.arrow.ghost";
inline constexpr const char* CandidateFile = "Maps/test.arrow.ghost.candidate";

// The fixture's race.ini for `laps` laps (-1 a free race) and a record to beat.
inline shared::RaceIniValues Laps(const testing::GameFolder& game, int laps, int32_t record = shared::kTimeCap) {
  auto ini = game.DefaultRaceIni();
  ini.lapCount = laps;
  ini.record = record;
  ini.controlTime = record;
  return ini;
}

// The ghost file `file` of the game folder, read as a race reads it.
inline std::optional<shared::GhostLap> ReadGhost(const testing::GameFolder& game, const char* file) {
  auto bytes = platform::ReadFileBytes(game.Path(file));
  if (!bytes) return std::nullopt;
  return shared::DecodeGhostLap(*bytes);
}

}  // namespace dravo::race::ghost_fixture
