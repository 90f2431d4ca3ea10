// Laps driven by the autopilot and kept as the race and the launcher keep
// them, for tests of what the menu does with replays and sent laps.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "autopilot.h"
#include "platform/system/files.h"
#include "race/core/ghost.h"
#include "race/core/replay_recorder.h"
#include "shared/car_parts.h"
#include "shared/ghost_lap.h"
#include "shared/le_bytes.h"
#include "shared/race_ini.h"
#include "shared/record_slot.h"
#include "shared/replay.h"

namespace dravo::launcher::testing {

struct DrivenLap {
  int32_t lapTime = 0;
  shared::Replay race;     // the whole race, as Replays/last.replay keeps it
  shared::Replay lap;      // its fastest lap, as the record lap's replay
  shared::GhostLap ghost;  // as the record's ghost
};

// Links the game's art (Texture/, Cars/) into a test's folder, as a
// player's folder has it: the race reads a track's textures with it.
inline void LinkGameArt(const std::filesystem::path& app) {
  for (const char* part : {"Texture", "Cars"}) {
    std::error_code ec;
    if (!std::filesystem::exists(app / part, ec))
      std::filesystem::create_directory_symlink(std::filesystem::path(DRAVO_GAME_DIR) / part, app / part, ec);
  }
}

// The autopilot's one-lap race on Maps/<track>.race_map of `app` with car 1..3.
inline DrivenLap DriveALap(const std::filesystem::path& app, const std::string& track, int car) {
  LinkGameArt(app);
  race::Race r;
  race::autopilot::LoadTrackForDriving(r, app, track);
  r.settings.CarFileName = shared::CarFileNameFor(shared::CarNames[static_cast<size_t>(car - 1)]);
  r.replay.recording = true;
  race::autopilot::Options o;
  o.laps = 1;
  const auto result = race::autopilot::DriveLaps(r, static_cast<int16_t>(car), o);
  EXPECT_TRUE(result.completed) << result.failure;
  DrivenLap d;
  d.lapTime = result.lapTimes.empty() ? 0 : result.lapTimes[0];
  if (auto whole = race::RecordedRace(r)) d.race = *whole;
  if (race::FastestLapReplay(r)) d.lap = *race::FastestLapReplay(r);
  d.ghost = race::BestRecordedLap(r);
  return d;
}

// Keeps `d` as the race would leave it: Replays/last.replay.
inline void KeepAsLastRace(const std::filesystem::path& app, const DrivenLap& d) {
  std::filesystem::create_directories(app / "Replays");
  ASSERT_TRUE(platform::WriteFileAtomically(app / "Replays/last.replay", shared::EncodeReplay(d.race)));
}

// Keeps `d` as the record of the track and car, held by `holder`, with its
// replay and ghost beside the track, as the launcher leaves a new record.
inline void KeepAsRecord(const std::filesystem::path& app, const std::string& track, int car,
                         const DrivenLap& d, const std::string& holder) {
  const auto file = app / "Maps" / (track + ".race_map");
  const auto bytes = platform::ReadFileBytes(file);
  ASSERT_TRUE(bytes);
  const int16_t key = shared::RecordSlotKey(shared::Le16(*bytes, 18), car);
  const shared::RecordSlot slot = shared::EncodeRecordSlot(holder, d.lapTime, key);
  ASSERT_TRUE(platform::OverwriteFileBytes(file, static_cast<uint64_t>(shared::RecordSlotOffset[car - 1]),
                                           std::vector<uint8_t>(slot.begin(), slot.end())));
  const auto names = shared::GhostFileNamesFor("\\Maps\\" + track + ".race_map",
                                               shared::CarNames[static_cast<size_t>(car - 1)]);
  ASSERT_TRUE(names);
  ASSERT_TRUE(platform::WriteFileAtomically(app / names->replay, shared::EncodeReplay(d.lap)));
  ASSERT_TRUE(platform::WriteFileAtomically(app / names->ghost, shared::EncodeGhostLap(d.ghost)));
}

}  // namespace dravo::launcher::testing
