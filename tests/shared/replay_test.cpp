// The replay file: what is written is read back exactly, a minute of driving
// stays small, and nothing but a whole, undamaged file within its limits is
// read at all.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shared/ghost_lap.h"
#include "shared/le_bytes.h"
#include "shared/race_ini.h"
#include "shared/replay.h"

namespace dravo::shared {
namespace {

namespace in = replay_input;

// Two laps of a small race: frames of 4 steps with now and then a 5 (a
// 60 Hz screen), held keys changing every few frames, three snapshots.
Replay SmallReplay() {
  Replay r;
  r.physicsVersion = 7;
  r.trackFingerprint = 0x1a2b3c4d;
  r.carName = "spider";
  r.carType = 2;
  r.autoGear = true;
  r.sens = 0.0026f;
  r.lapCount = 2;
  r.lapTimes = {2900, 2750};
  const uint16_t keys[] = {0, in::Accelerate, in::Accelerate | in::Left, in::Accelerate, in::Brake | in::Right};
  // Every fourth frame has 5 steps, so 350 of the 1400 add one and the total is 5950. The keys
  // move on every 23 frames, which gives the encoder both runs and changes.
  for (uint32_t i = 0; i < 1400; ++i)
    r.frames.push_back({keys[(i / 23) % 5], static_cast<uint8_t>(i % 4 == 3 ? 5 : 4)});
  // Added with an or, so that whatever keys the frame holds stay in place.
  r.frames[700].input |= in::Restart;
  // The first snapshot has to be at frame 0. Each is filled with the low byte of its frame number
  // (0, 240 and 188 for frame 700), so swapped snapshots would not compare equal.
  for (uint32_t frame : {0u, 240u, 700u}) r.snapshots.push_back({frame, std::vector<uint8_t>(180, uint8_t(frame))});
  return r;
}

// The file with the CRC made right again after `change`, so that only the
// change itself can make the reader refuse it.
std::vector<uint8_t> Resealed(const Replay& r, const std::function<void(std::vector<uint8_t>&)>& change) {
  auto bytes = EncodeReplay(r);
  // The old CRC is the last four bytes. It is taken off before the change and computed again after
  // it, so offsets given to `change` count from the start of the file and the CRC covers the
  // changed bytes.
  bytes.resize(bytes.size() - 4);
  change(bytes);
  PutLe32(bytes, Crc32(bytes));
  return bytes;
}

TEST(ReplayFile, ReadsBackExactlyWhatWasWritten) {
  const Replay r = SmallReplay();
  const auto read = DecodeReplay(EncodeReplay(r));
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, r);
  EXPECT_EQ(read->Steps(), 1400u * 4 + 350);
}

TEST(ReplayFile, KeepsAMinuteOfDrivingWellUnderTwentyKilobytes) {
  struct Case {
    const char* name;
    int stepsPerFrame;
    int framesPerKeyChange;
  };
  // One step a frame is the most frames the race runs; a key change every
  // sixth of a second is a busy driver.
  const Case cases[] = {{"a 64 Hz screen", 4, 10},
                        {"a screen as fast as the clock", 1, 40},
                        {"as fast as the clock, keys changing 64 times a second", 1, 4},
                        {"a slow machine", 9, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Replay r = SmallReplay();
    // The frames and snapshots are replaced together, because the old snapshot positions belong to
    // the old frames.
    r.frames.clear();
    r.snapshots.clear();
    // A minute is 15360 steps, so 3840 frames at 4 steps each and 1706 at 9.
    const int frames = 256 * 60 / c.stepsPerFrame;
    for (int i = 0; i < frames; ++i)
      r.frames.push_back({static_cast<uint16_t>((i / c.framesPerKeyChange) % 7), static_cast<uint8_t>(c.stepsPerFrame)});
    // A snapshot every four seconds, of the size the race's physics writes.
    for (int i = 0; i < frames; i += 1024 / c.stepsPerFrame)
      r.snapshots.push_back({static_cast<uint32_t>(i), std::vector<uint8_t>(160)});
    // At one step a frame, storing two bytes of input and one of steps for every frame would take
    // 46080 bytes, so runs of equal frames have to be packed. With 15 snapshots of 160 bytes and a
    // key change every 4 frames, that leaves under five bytes for each of the 3840 runs.
    EXPECT_LT(EncodeReplay(r).size(), 20u * 1024);
  }
}

TEST(ReplayFile, RefusesDamagedFiles) {
  const Replay good = SmallReplay();
  const auto bytes = EncodeReplay(good);
  struct Case {
    const char* name;
    std::function<std::vector<uint8_t>()> file;
  };
  // Flips one bit and leaves the CRC as it was, so the two no longer agree.
  auto flipped = [&](size_t at) {
    auto b = bytes;
    b[at] ^= 0x10;
    return b;
  };
  // Changes a copy of the replay before it is encoded, for faults that are easier to set in a
  // field than at a byte offset. `good` stays whole for the next case.
  auto with = [&](const std::function<void(Replay&)>& change) {
    Replay r = good;
    change(r);
    return EncodeReplay(r);
  };
  // Where the packed inputs begin: after the fixed header come the name, 2 bytes, 4 for each lap
  // time and 8 more, so 24 bytes for this replay. The last 8 start with the frame count, which is
  // why the case that raises it changes stream - 8; 1400 ends in 0x78, so adding one does not
  // carry.
  const size_t stream = ReplayFixedHeaderSize + good.carName.size() + 2 + 4 * good.lapTimes.size() + 8;
  const Case cases[] = {
      {"empty", [] { return std::vector<uint8_t>{}; }},
      {"a byte of the header changed", [&] { return flipped(12); }},
      {"a byte of the inputs changed", [&] { return flipped(stream + 3); }},
      {"the last byte changed", [&] { return flipped(bytes.size() - 1); }},
      {"cut in the header", [&] { return std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20); }},
      {"cut in the inputs", [&] { return std::vector<uint8_t>(bytes.begin(), bytes.begin() + stream + 10); }},
      {"cut before the CRC", [&] { return std::vector<uint8_t>(bytes.begin(), bytes.end() - 4); }},
      {"a byte too many", [&] { auto b = bytes; b.push_back(0); return b; }},
      {"another magic", [&] { return Resealed(good, [](auto& b) { b[0] = 'X'; }); }},
      {"another file version", [&] { return Resealed(good, [](auto& b) { b[8] = 2; }); }},
      {"an unknown kind", [&] { return Resealed(good, [](auto& b) { b[12] = 3; }); }},
      {"an unknown flag", [&] { return Resealed(good, [](auto& b) { b[13] |= 0x80; }); }},
      {"car 4", [&] { return with([](Replay& r) { r.carType = 4; }); }},
      {"a car name with a path in it", [&] { return with([](Replay& r) { r.carName = "../arrow"; }); }},
      {"a sensitivity that is no number", [&] { return with([](Replay& r) { r.sens = std::nanf(""); }); }},
      {"a lap of no time", [&] { return with([](Replay& r) { r.lapTimes[1] = 0; }); }},
      {"a lap beyond the clock", [&] { return with([](Replay& r) { r.lapTimes[0] = kTimeCap + 1; }); }},
      {"more frames than the stream holds",
       [&] { return Resealed(good, [&](auto& b) { b[stream - 8] += 1; }); }},
      {"an input bit no key has", [&] { return with([](Replay& r) { r.frames[9].input = 1 << 12; }); }},
      {"no snapshot", [&] { return with([](Replay& r) { r.snapshots.clear(); }); }},
      {"a first snapshot after the start", [&] { return with([](Replay& r) { r.snapshots[0].frame = 1; }); }},
      {"snapshots out of order", [&] { return with([](Replay& r) { r.snapshots[2].frame = 100; }); }},
      {"a snapshot past the last frame", [&] { return with([](Replay& r) { r.snapshots[2].frame = 1400; }); }},
      {"an empty snapshot", [&] { return with([](Replay& r) { r.snapshots[1].state.clear(); }); }},
      {"a snapshot too large",
       [&] { return with([](Replay& r) { r.snapshots[1].state.resize(MaxReplaySnapshotSize + 1); }); }},
  };
  // Without this check, a reader that refused everything would pass all the cases below. Some of
  // them sit right on a limit: with 1400 frames the last valid snapshot position is 1399, so 1400
  // must fail.
  ASSERT_TRUE(DecodeReplay(bytes));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(DecodeReplay(c.file()));
  }
}

TEST(ReplayFile, RefusesEveryCutOfAWholeFile) {
  const auto bytes = EncodeReplay(SmallReplay());
  // Starts at zero bytes and stops one short of the whole file, so a cut at any field boundary is
  // covered, including one just before the CRC.
  for (size_t size = 0; size < bytes.size(); ++size)
    ASSERT_FALSE(DecodeReplay(std::span(bytes).first(size))) << "cut at " << size;
}

// Blanks and letter case do not matter, but the rest must be exactly one of the known words. A
// value with a path in it is Unknown, so the setting cannot name a file of its own. A missing line
// means None, while an empty value is Unknown.
TEST(ReplayLine, NamesOnlyTheReplaysTheRaceKnows) {
  const struct {
    std::optional<std::string> value;
    ReplayToWatch watch;
  } cases[] = {
      {std::nullopt, ReplayToWatch::None},       {" last", ReplayToWatch::Last},
      {"RECORD ", ReplayToWatch::Record},        {"", ReplayToWatch::Unknown},
      {"../last", ReplayToWatch::Unknown},       {"Replays/last.replay", ReplayToWatch::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplayToWatchFromSetting(c.value), c.watch) << c.value.value_or("(no line)");
}

TEST(ReplayLine, IsWrittenOnlyForAReplayToWatch) {
  const struct {
    ReplayToWatch watch;
    const char* lastLine;
  } cases[] = {{ReplayToWatch::Last, "Replay, last"}, {ReplayToWatch::Record, "Replay, record"}};
  for (const auto& c : cases) {
    RaceIniValues v;
    v.replay = c.watch;
    // The replay line comes after all the others.
    EXPECT_EQ(RaceIniLinesWithoutStamp(v).back(), c.lastLine);
  }
  RaceIniValues race;
  // rfind with position 0 tests only the start of the line. With no replay set the line is left
  // out altogether, which reads back as None.
  for (const std::string& line : RaceIniLinesWithoutStamp(race)) EXPECT_EQ(line.rfind("Replay", 0), std::string::npos);
}

}  // namespace
}  // namespace dravo::shared
