// Record laps sent between players: exported with their holder, proved by
// being driven again on the receiver's own copy of the track, kept as the
// imported ghost; and everything that must be refused, with the reason.
#include <gtest/gtest.h>

#include <string>

#include "launcher/records/lap_proof.h"
#include "launcher/records/records.h"
#include "launcher/records/shared_laps.h"
#include "launcher/shell/shared_tracks.h"
#include "launcher/support/launcher_fixture.h"
#include "launcher/support/recorded_laps.h"
#include "race/core/replay_player.h"
#include "shared/command_line.h"
#include "shared/replay_package.h"

namespace dravo::launcher {
namespace {

namespace fs = std::filesystem;
using testing::LauncherFolder;

// A sender with a record lap on alpine with the Spider, held by Anna.
struct Sender {
  // Only alpine gets a record with a replay, driven with car 2. Desert is there as a track whose
  // record has no replay to send.
  Sender() : app({"alpine", "desert"}) {
    lap = testing::DriveALap(app.folder, "alpine", 2);
    testing::KeepAsRecord(app.folder, "alpine", 2, lap, "Anna");
  }
  fs::path Export(const std::string& name = "fast.dravo-replay") {
    const fs::path file = app.folder / name;
    // Asks for "Alpine" although the track is called "alpine", so each export also shows that
    // letter case does not matter.
    const SharedLapOutcome r = ExportRecordLap(app.folder, "Alpine", 2, file);
    // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT. The path
    // is returned even after a failure.
    EXPECT_TRUE(r.ok) << r.message;
    return file;
  }
  LauncherFolder app;
  testing::DrivenLap lap;
};

// A second player's folder beside the sender's (LauncherFolder takes the
// test's name, so there is one per test), with copies of shipped tracks.
struct Receiver {
  Receiver(const Sender& sender, const std::vector<std::string>& tracks, const std::string& tag = "receiver")
      : folder(sender.app.folder.string() + "_" + tag) {
    // Clears what a killed run may have left; copy_file below would throw on a track that already
    // exists.
    fs::remove_all(folder);
    fs::create_directories(folder / "Maps");
    testing::LinkGameArt(folder);
    for (const std::string& t : tracks)
      fs::copy_file(fs::path(DRAVO_GAME_DIR) / "Maps" / (t + ".race_map"), Track(t));
  }
  ~Receiver() {
    // The overload with an error code does not throw, and an exception leaving a destructor would
    // end the whole test program.
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  fs::path Track(const std::string& name) const { return folder / "Maps" / (name + ".race_map"); }
  // An unreadable file gives an empty vector, so the comparison or decoding that follows fails
  // without an exception.
  std::vector<uint8_t> Bytes(const fs::path& file) const {
    return platform::ReadFileBytes(file).value_or(std::vector<uint8_t>{});
  }
  fs::path folder;
};

// Runs one track command as the launcher would, with ProveLapHere as the proof. Both output texts
// are joined, so a failing test can print whatever was said; the exit status comes back through
// the reference.
std::string RunCommand(const shared::LauncherCommand& c, const fs::path& app, int& status) {
  std::string out, err;
  status = RunTrackCommand(c, app, out, err, ProveLapHere);
  return out + err;
}

TEST(ReplaySharing, AnExportedRecordLapIsProvedAndBecomesTheImportedGhostAndNothingElseChanges) {
  Sender sender;
  const fs::path sent = sender.Export();
  const auto package = shared::DecodeReplayPackage(platform::ReadFileBytes(sent).value());
  ASSERT_TRUE(package);
  EXPECT_EQ(package->track, "alpine");
  EXPECT_EQ(package->holder, "Anna");

  Receiver receiver(sender, {"alpine"});
  // Kept from before the import, to show at the end that the track file is still the same byte for
  // byte.
  const auto trackBefore = receiver.Bytes(receiver.Track("alpine"));
  shared::LauncherCommand import;
  import.action = shared::LauncherCommand::Action::Import;
  import.file = sent.string();
  // Starts at -1, so a status that is never set cannot pass for the 0 of success.
  int status = -1;
  const std::string said = RunCommand(import, receiver.folder, status);
  EXPECT_EQ(status, 0) << said;
  EXPECT_NE(said.find("The lap of Anna on \"alpine\" with Spider"), std::string::npos) << said;

  // The ghost is the lap as it was driven here, keyed to this copy of the track.
  const auto ghost =
      shared::DecodeGhostLap(receiver.Bytes(receiver.folder / "Maps/alpine.spider.imported.ghost"));
  ASSERT_TRUE(ghost);
  EXPECT_EQ(ghost->lapTime, sender.lap.lapTime);
  // The key is the 16-bit little-endian number at byte 18 of the receiver's own track file, not
  // the one the sender's ghost carries.
  EXPECT_EQ(ghost->trackKey, shared::Le16(trackBefore, 18));
  EXPECT_EQ(ghost->carType, 2);
  ASSERT_EQ(ghost->poses.size(), sender.lap.ghost.poses.size());
  // Both laps are compared in their encoded form, which covers all that is stored and not just the
  // fields checked above. The key is the one part allowed to differ, so the sender's copy gets the
  // receiver's key first.
  EXPECT_EQ(shared::EncodeGhostLap(*ghost), [&] {
    shared::GhostLap theirs = sender.lap.ghost;
    theirs.trackKey = ghost->trackKey;  // the same layout, keyed here
    return shared::EncodeGhostLap(theirs);
  }()) << "the lap as driven here is the sender's, pose for pose";
  const auto shown = ImportedLapOf(receiver.folder, "alpine", 2);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->holder, "Anna");
  EXPECT_EQ(shown->lapTime, sender.lap.lapTime);
  // No record, ghost or progress of the receiver's own changed.
  EXPECT_EQ(receiver.Bytes(receiver.Track("alpine")), trackBefore);
  // The receiver's own ghost has the same name without "imported", so the two kinds can lie side
  // by side.
  EXPECT_FALSE(fs::exists(receiver.folder / "Maps/alpine.spider.ghost"));
  EXPECT_FALSE(fs::exists(receiver.folder / "Kesh.ini"));
  EXPECT_FALSE(ImportedLapOf(receiver.folder, "alpine", 1)) << "the Arrow has no imported lap";
}

TEST(ReplaySharing, ALapFindsTheTrackOfItsLayoutUnderAnotherName) {
  Sender sender;
  const fs::path sent = sender.Export();
  // There is no "alpine" here, so the name in the package finds nothing and only the layout can
  // lead to "my hills".
  Receiver receiver(sender, {"desert"});
  fs::copy_file(fs::path(DRAVO_GAME_DIR) / "Maps/alpine.race_map", receiver.Track("my hills"));
  // Importing takes two steps: the check proves the lap and finds the track, and KeepImportedLap
  // then stores the ghost for the track named in that check.
  const LapImportCheck check = CheckLapImport(receiver.folder, sent, ProveLapHere);
  ASSERT_TRUE(check.outcome.ok) << check.outcome.message;
  EXPECT_EQ(check.track, "my hills");
  EXPECT_TRUE(KeepImportedLap(receiver.folder, check).ok);
  EXPECT_TRUE(fs::exists(receiver.folder / "Maps/my hills.spider.imported.ghost"));

  // A sent name is only ever a name: one that reaches elsewhere is not
  // followed, and the lap still finds its track by layout.
  fs::create_directories(receiver.folder / "Maps/sub");
  // This file has the right name but desert's layout. Following "sub/alpine" would pair the lap
  // with a track it was not driven on.
  fs::copy_file(receiver.Track("desert"), receiver.folder / "Maps/sub/alpine.race_map");
  for (const char* name : {"sub/alpine", "sub\\alpine", "..", "../Maps/alpine"}) {
    auto package = shared::DecodeReplayPackage(platform::ReadFileBytes(sent).value()).value();
    package.track = name;
    const fs::path renamed = receiver.folder / "renamed.dravo-replay";
    // The same file is overwritten for each name; nothing but the track name differs from the lap
    // that was accepted above.
    ASSERT_TRUE(platform::WriteFileAtomically(renamed, shared::EncodeReplayPackage(package).value()));
    const LapImportCheck c = CheckLapImport(receiver.folder, renamed, ProveLapHere);
    EXPECT_TRUE(c.outcome.ok) << name << ": " << c.outcome.message;
    EXPECT_EQ(c.track, "my hills") << name;
  }
}

// A sent lap whose replay says something else than it drives, re-sealed so
// that only the lie is left to find.
std::vector<uint8_t> Tampered(const fs::path& sent, void (*change)(shared::Replay&)) {
  // A package holds an encoded replay inside it, so both layers are opened, the replay is changed,
  // and both are encoded again in reverse order. The change is a plain function pointer, so a
  // lambda passed here cannot capture anything.
  auto package = shared::DecodeReplayPackage(platform::ReadFileBytes(sent).value()).value();
  auto replay = shared::DecodeReplay(package.replay).value();
  change(replay);
  package.replay = shared::EncodeReplay(replay);
  return shared::EncodeReplayPackage(package).value();
}

TEST(ReplaySharing, LapsThatDoNotProveTheirTimeOrFitNoTrackAreRefusedWithTheReason) {
  Sender sender;
  const fs::path sent = sender.Export();
  // These two strings have to outlive the table below, which keeps pointers into them. The first
  // is the answer for a file that can be read but whose lap does not come out as claimed, the
  // second for one that cannot be read as a lap.
  const std::string mismatch(race::ReplayMismatchMessage);
  const std::string notALap = "it is no lap file of this game, or it is damaged";
  auto bytes = platform::ReadFileBytes(sent).value();
  auto flipped = bytes;
  // Flips a single bit in the middle of the file, which is enough for it to count as damaged.
  flipped[flipped.size() / 2] ^= 0x10;
  const struct {
    const char* what;
    std::vector<uint8_t> file;
    std::vector<std::string> tracks;
    const char* why;
  } cases[] = {
      {"a lap time a tick faster than driven",
       Tampered(sent, [](shared::Replay& r) { r.lapTimes.back() -= 1; }),
       {"alpine"},
       mismatch.c_str()},
      {"the accelerator never pressed",
       Tampered(sent,
                [](shared::Replay& r) {
                  // Clears only the accelerator bit and leaves the other inputs of the frame. The
                  // cast is needed because ~ works on an int.
                  for (auto& f : r.frames)
                    f.input &= static_cast<uint16_t>(~shared::replay_input::Accelerate);
                }),
       {"alpine"},
       mismatch.c_str()},
      {"another version of the physics",
       Tampered(sent, [](shared::Replay& r) { r.physicsVersion += 1; }),
       {"alpine"},
       mismatch.c_str()},
      {"a car that is not there",
       Tampered(sent, [](shared::Replay& r) { r.carName = "bus"; }),
       {"alpine"},
       mismatch.c_str()},
      {"no track of its layout", bytes, {"desert"}, mismatch.c_str()},
      {"a damaged file", flipped, {"alpine"}, notALap.c_str()},
      {"cut short", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40), {"alpine"}, notALap.c_str()},
      {"a sent track's magic",
       [&] {
         auto b = bytes;
         // Overwrites just the first 8 bytes, so the rest is still a proper lap file and only its
         // opening mark is wrong.
         std::copy_n("DRVTRACK", 8, b.begin());
         return b;
       }(),
       {"alpine"},
       notALap.c_str()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case and removed at its end, so no ghost kept by one case can be found
    // by the next.
    Receiver receiver(sender, c.tracks);
    const fs::path file = receiver.folder / "in.dravo-replay";
    ASSERT_TRUE(platform::WriteFileAtomically(file, c.file));
    const LapImportCheck check = CheckLapImport(receiver.folder, file, ProveLapHere);
    EXPECT_FALSE(check.outcome.ok);
    EXPECT_EQ(check.outcome.message, c.why);
    // A refused check must not be storable either, even if a caller ignores its outcome.
    EXPECT_FALSE(KeepImportedLap(receiver.folder, check).ok);
    EXPECT_FALSE(fs::exists(receiver.folder / "Maps/alpine.spider.imported.ghost"));
  }
}

TEST(ReplaySharing, OnlyARecordWithItsLapsReplayIsExportedAndNoFileIsReplaced) {
  Sender sender;
  const struct {
    const char* what;
    const char* track;
    int car;
    const char* file;
    const char* said;
  } cases[] = {
      {"no such track", "nowhere", 2, "a.dravo-replay", "there is no track called \"nowhere\""},
      {"a record with no replay", "desert", 2, "b.dravo-replay",
       "the record of \"desert\" with Spider has no replay of its lap"},
      {"another car's record", "alpine", 1, "c.dravo-replay",
       "the record of \"alpine\" with Arrow has no replay of its lap"},
  };
  for (const auto& c : cases) {
    const SharedLapOutcome r = ExportRecordLap(sender.app.folder, c.track, c.car, sender.app.folder / c.file);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.message, c.said) << c.what;
    // A refused export must not leave an empty or partial file behind.
    EXPECT_FALSE(fs::exists(sender.app.folder / c.file)) << c.what;
  }
  const fs::path there = sender.app.folder / "there.dravo-replay";
  // One byte is enough to tell: the export has to fail and leave exactly this byte in place.
  ASSERT_TRUE(platform::WriteFileAtomically(there, {'x'}));
  EXPECT_FALSE(ExportRecordLap(sender.app.folder, "alpine", 2, there).ok);
  EXPECT_EQ(sender.app.Bytes(there), std::vector<uint8_t>{'x'});
  // A record beaten since (here: set again by hand) takes its replay out of the offer.
  std::string holder;
  // The new record is one tick, 1/256 second, faster than the lap in the stored replay. The replay
  // no longer belongs to the record, so it is neither offered nor exported, although nobody
  // deleted it here.
  ASSERT_TRUE(UpdateRecord(
                  sender.app.folder, "\\Maps\\alpine.race_map", 2, sender.lap.lapTime - 1,
                  [] { return std::string("Ben"); }, holder)
                  .rewritten);
  EXPECT_FALSE(HasRecordLapReplay(sender.app.folder, "alpine", 2));
  EXPECT_FALSE(ExportRecordLap(sender.app.folder, "alpine", 2, sender.app.folder / "d.dravo-replay").ok);
}

}  // namespace
}  // namespace dravo::launcher
