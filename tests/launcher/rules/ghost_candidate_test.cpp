// The return from a race settles the ghost candidate the race left beside the
// track, and the record lap's replay candidate with it: each becomes the
// track's with the record it is the lap of, and is removed in every other case.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "launcher/records/ghosts.h"
#include "launcher/records/records.h"
#include "launcher/shell/main_menu.h"
#include "launcher/shell/settings.h"
#include "launcher/support/launcher_fixture.h"
#include "shared/ghost_lap.h"
#include "shared/replay.h"
#include "support/file_size_limit.h"

namespace dravo::launcher {
namespace {

namespace fs = std::filesystem;
using testing::LauncherFolder;

constexpr const char* Ghost = "Maps/alpine.arrow.ghost";
constexpr const char* Candidate = "Maps/alpine.arrow.ghost.candidate";

// A small lap of alpine as the race records it.
std::vector<uint8_t> LapFile(int32_t lapTime, int16_t trackKey, int16_t car = 1) {
  shared::GhostLap lap;
  lap.trackKey = trackKey;
  lap.carType = car;
  lap.lapTime = lapTime;
  lap.lapSteps = 20;
  for (size_t i = 0; i < shared::GhostPoseCount(lap.lapSteps, lap.ticksPerPose); ++i)
    lap.poses.push_back({static_cast<float>(i), 0.2f, 1, 0, 0, 0, 0, 0, 0});
  return shared::EncodeGhostLap(lap);
}

// A loaded menu on alpine and desert, back from a race.
struct ReturnFromRace {
  ReturnFromRace() : app({"alpine", "desert"}) {
    SaveSettings(state, app.folder);
    sounds.Init(std::make_unique<testing::CountingDevice>(), app.folder);
    menu = std::make_unique<MainMenu>(state, app.platform, &sounds, MenuHost{});
    menu->Load();
    app.dialogs.names = {"Ada"};
  }
  std::optional<std::vector<uint8_t>> File(const char* relative) const {
    return platform::ReadFileBytes(app.folder / relative);
  }
  void Write(const char* relative, const std::vector<uint8_t>& bytes) const {
    platform::WriteFileBytes(app.folder / relative, bytes);
  }
  int32_t Record() const { return ReadRecord(app.folder, "\\Maps\\alpine.race_map", 1)->time; }

  LauncherFolder app;
  LauncherState state;
  MenuSounds sounds;
  std::unique_ptr<MainMenu> menu;
};

TEST(GhostCandidate, ARecordLapsCandidateBecomesTheGhostOfTheTrack) {
  ReturnFromRace r;
  const int32_t lap = r.Record() - 1;
  const auto candidate = LapFile(lap, r.app.TrackKey("alpine"));
  r.Write(Ghost, LapFile(r.Record(), r.app.TrackKey("alpine")));  // the ghost of the old record
  r.Write(Candidate, candidate);
  r.app.WriteResult(0, 1, lap, -1, "\\maps\\alpine.race_map");
  r.menu->Activate();
  EXPECT_EQ(r.Record(), lap);
  EXPECT_EQ(r.File(Ghost), candidate);
  EXPECT_FALSE(r.File(Candidate));
  for (const auto& e : fs::directory_iterator(r.app.folder / "Maps"))
    EXPECT_NE(e.path().extension(), ".new") << "a temporary file left: " << e.path();
}

TEST(GhostCandidate, WithoutANewRecordTheCandidateIsRemovedAndTheGhostKept) {
  // The lap time the race reported, and what the candidate holds.
  const struct {
    const char* name;
    int lapFromRecord;        // the result's best lap, against the stored record
    int candidateFromLap;     // the candidate's lap time against that best lap
    int16_t keyChange;        // the candidate's track key against the track's
    int16_t car;              // the candidate's car
    bool damaged;
  } cases[] = {
      {"a lap slower than the record", +1, 0, 0, 1, false},
      {"a lap as fast as the record", 0, 0, 0, 1, false},
      {"a record lap with the candidate of another lap", -1, -5, 0, 1, false},
      {"a record lap with the candidate of another track", -1, 0, 1, 1, false},
      {"a record lap with the candidate of another car", -1, 0, 0, 2, false},
      {"a record lap with a damaged candidate", -1, 0, 0, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReturnFromRace r;
    const int32_t record = r.Record();
    const int32_t lap = record + c.lapFromRecord;
    const auto oldGhost = LapFile(record, r.app.TrackKey("alpine"));
    r.Write(Ghost, oldGhost);
    auto candidate =
        LapFile(lap + c.candidateFromLap, static_cast<int16_t>(r.app.TrackKey("alpine") + c.keyChange), c.car);
    if (c.damaged) candidate[40] ^= 1;
    r.Write(Candidate, candidate);
    r.app.WriteResult(0, 1, lap, -1, "\\maps\\alpine.race_map");
    r.menu->Activate();
    EXPECT_FALSE(r.File(Candidate));
    if (c.lapFromRecord < 0) {
      EXPECT_EQ(r.Record(), lap) << "the record is stored all the same";
      // The old ghost no longer matches the record: the race will not show it.
      EXPECT_EQ(r.File(Ghost), oldGhost);
    } else {
      EXPECT_EQ(r.Record(), record);
      EXPECT_EQ(r.File(Ghost), oldGhost);
    }
  }
}

TEST(GhostCandidate, AnIgnoredResultTakesItsCandidateWithIt) {
  ReturnFromRace r;
  const int32_t lap = r.Record() - 1;
  r.Write(Candidate, LapFile(lap, r.app.TrackKey("alpine")));
  r.app.WriteResult(0, 1, lap, -1, "\\maps\\alpine.race_map", "NotTheBlock");
  r.menu->Activate();
  EXPECT_FALSE(r.File(Candidate));
  EXPECT_FALSE(r.File(Ghost));
}

TEST(GhostCandidate, OnlyTheRacedTrackAndCarAreTouched) {
  ReturnFromRace r;
  const int32_t lap = r.Record() - 1;
  const auto other = LapFile(lap, r.app.TrackKey("desert"));
  r.Write("Maps/desert.arrow.ghost.candidate", other);
  r.Write("Maps/alpine.spider.ghost.candidate", other);
  r.Write(Candidate, LapFile(lap, r.app.TrackKey("alpine")));
  r.app.WriteResult(0, 1, lap, -1, "\\maps\\alpine.race_map");
  r.menu->Activate();
  EXPECT_TRUE(r.File(Ghost));
  EXPECT_EQ(r.File("Maps/desert.arrow.ghost.candidate"), other);
  EXPECT_EQ(r.File("Maps/alpine.spider.ghost.candidate"), other);
}

TEST(GhostCandidate, SettlingWithoutACandidateOrOutsideMapsDoesNothing) {
  LauncherFolder app({"alpine"});
  EXPECT_EQ(SettleGhostCandidate(app.folder, "\\maps\\alpine.race_map", 1, 3, 100), GhostCandidateFate::None);
  platform::WriteFileBytes(app.folder / "alpine.arrow.ghost.candidate", LapFile(100, 3));
  EXPECT_EQ(SettleGhostCandidate(app.folder, "\\alpine.race_map", 1, 3, 100), GhostCandidateFate::None);
  EXPECT_TRUE(fs::exists(app.folder / "alpine.arrow.ghost.candidate"));
  EXPECT_EQ(SettleGhostCandidate(app.folder, "\\maps\\alpine.race_map", 4, 3, 100), GhostCandidateFate::None);
}

// The checked candidate is renamed into place, so a disk that takes no more
// bytes still gets its ghost.
TEST(GhostCandidate, ARecordLapOnAFullDiskStillBecomesTheGhost) {
  LauncherFolder app({"alpine"});
  const int16_t key = static_cast<int16_t>(app.TrackKey("alpine"));
  const auto candidate = LapFile(1000, key);
  platform::WriteFileBytes(app.folder / Candidate, candidate);
  platform::WriteFileBytes(app.folder / Ghost, LapFile(2000, key));
  GhostCandidateFate fate = GhostCandidateFate::None;
  {
    dravo::testing::FileSizeLimit full(4);
    fate = SettleGhostCandidate(app.folder, "\\maps\\alpine.race_map", 1, key, 1000);
  }
  EXPECT_EQ(fate, GhostCandidateFate::Promoted);
  EXPECT_EQ(platform::ReadFileBytes(app.folder / Ghost), candidate);
  EXPECT_FALSE(fs::exists(app.folder / Candidate));
}

TEST(GhostCandidate, ACandidateLargerThanAnyGhostIsRemovedUnread) {
  LauncherFolder app({"alpine"});
  const int16_t key = static_cast<int16_t>(app.TrackKey("alpine"));
  platform::WriteFileBytes(app.folder / Candidate, LapFile(1000, key));
  fs::resize_file(app.folder / Candidate, shared::MaxGhostFileSize + 1);  // sparse: no disk taken
  EXPECT_EQ(SettleGhostCandidate(app.folder, "\\maps\\alpine.race_map", 1, key, 1000), GhostCandidateFate::Dropped);
  EXPECT_FALSE(fs::exists(app.folder / Candidate));
  EXPECT_FALSE(fs::exists(app.folder / Ghost));
}

// The fastest lap's replay the race leaves beside the ghost candidate is
// settled with it: kept as the track's record replay with the record it is the
// lap of, removed in every other case, and a record replaced by a newer one
// takes its replay with it.
constexpr const char* RecordReplayFile = "Maps/alpine.arrow.replay";
constexpr const char* ReplayCandidate = "Maps/alpine.arrow.replay.candidate";

// A short fastest-lap replay of `lapTime` ticks with `car`.
std::vector<uint8_t> LapReplay(int32_t lapTime, int16_t car = 1) {
  shared::Replay r;
  r.kind = shared::ReplayKind::FastestLap;
  r.carName = car == 1 ? "arrow" : "spider";
  r.carType = car;
  r.lapTimes = {lapTime};
  r.frames = {{shared::replay_input::Accelerate, 4}, {0, 5}};
  r.snapshots = {{0, std::vector<uint8_t>(100, 7)}};
  return shared::EncodeReplay(r);
}

TEST(RecordReplay, IsPromotedOnlyWithTheRecordItIsTheLapOf) {
  enum class Kept { Candidate, OldReplay, Nothing };
  const struct {
    const char* name;
    int lapFromRecord;     // the result's best lap, against the stored record
    int candidateFromLap;  // the candidate's lap time against that best lap
    int16_t car;           // the candidate's car
    bool damaged;
    bool candidate;        // the race left one at all
    Kept replay;           // what Maps/alpine.arrow.replay holds afterwards
  } cases[] = {
      {"a record lap with its replay", -1, 0, 1, false, true, Kept::Candidate},
      {"a lap slower than the record", +1, 0, 1, false, true, Kept::OldReplay},
      {"a lap as fast as the record", 0, 0, 1, false, true, Kept::OldReplay},
      {"a record lap with the replay of another lap", -1, -5, 1, false, true, Kept::Nothing},
      {"a record lap with the replay of another car", -1, 0, 2, false, true, Kept::Nothing},
      {"a record lap with a damaged replay", -1, 0, 1, true, true, Kept::Nothing},
      {"a record lap without a replay", -1, 0, 1, false, false, Kept::Nothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReturnFromRace r;
    const int32_t record = r.Record();
    const int32_t lap = record + c.lapFromRecord;
    const auto oldReplay = LapReplay(record);
    r.Write(RecordReplayFile, oldReplay);
    auto candidate = LapReplay(lap + c.candidateFromLap, c.car);
    if (c.damaged) candidate[30] ^= 1;
    if (c.candidate) r.Write(ReplayCandidate, candidate);
    r.app.WriteResult(0, 1, lap, -1, "\\maps\\alpine.race_map");
    r.menu->Activate();
    EXPECT_FALSE(r.File(ReplayCandidate));
    EXPECT_EQ(r.Record(), c.lapFromRecord < 0 ? lap : record);
    switch (c.replay) {
      case Kept::Candidate: EXPECT_EQ(r.File(RecordReplayFile), candidate); break;
      case Kept::OldReplay: EXPECT_EQ(r.File(RecordReplayFile), oldReplay); break;
      case Kept::Nothing: EXPECT_FALSE(r.File(RecordReplayFile)) << "the replaced record's replay is gone"; break;
    }
  }
}

TEST(RecordReplay, AnIgnoredResultTakesItsCandidateAndLeavesTheRecordsReplay) {
  ReturnFromRace r;
  const int32_t lap = r.Record() - 1;
  const auto oldReplay = LapReplay(r.Record());
  r.Write(RecordReplayFile, oldReplay);
  r.Write(ReplayCandidate, LapReplay(lap));
  r.app.WriteResult(0, 1, lap, -1, "\\maps\\alpine.race_map", "NotTheBlock");
  r.menu->Activate();
  EXPECT_FALSE(r.File(ReplayCandidate));
  EXPECT_EQ(r.File(RecordReplayFile), oldReplay);
}

}  // namespace
}  // namespace dravo::launcher
