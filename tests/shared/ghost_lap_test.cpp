// The ghost file: what is written is read back, and nothing but a whole,
// undamaged file of a usable lap is read at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "shared/ghost_lap.h"
#include "shared/race_ini.h"
#include "shared/le_bytes.h"
#include "shared/splitmix.h"

namespace dravo::shared {
namespace {

// A lap that passes every check of the reader, used as the base that other tests damage or vary.
// It has 7 poses: 43 steps at 8 a pose give steps 0, 8, 16, 24, 32, 40 and the last step 43.
GhostLap SmallLap() {
  GhostLap lap;
  lap.trackKey = 17;
  lap.carType = 3;
  lap.lapTime = 45;
  lap.lapSteps = 43;  // poses at 0, 8, ..., 40 and 43
  // The number of poses is derived from the steps because the reader refuses a file in which the
  // two disagree.
  for (size_t i = 0; i < GhostPoseCount(lap.lapSteps, lap.ticksPerPose); ++i) {
    // The values depend on the index, so poses that were swapped or repeated in the file would
    // show up.
    const float f = static_cast<float>(i);
    lap.poses.push_back({f, 0.2f, -f, 3.0f, 0.01f * f, -0.02f, 6.0f, 5.5f, -0.5f});
  }
  // The steps may repeat but not go down, while the checkpoint numbers may come in any order: here
  // 2, 0, 1.
  lap.checkpoints = {{2, 10}, {0, 10}, {1, 40}};  // two taken in one step
  return lap;
}

// The version is left out on purpose of the comparison, so a lap read from a version 1 file can
// equal one built in memory. Poses are compared as bytes, which also tells -0 from 0; the first
// pose holds a -0 in its third field.
bool SameLap(const GhostLap& a, const GhostLap& b) {
  if (a.trackKey != b.trackKey || a.carType != b.carType || a.ticksPerPose != b.ticksPerPose ||
      a.lapTime != b.lapTime || a.lapSteps != b.lapSteps || a.poses.size() != b.poses.size() ||
      a.checkpoints != b.checkpoints)
    return false;
  for (size_t i = 0; i < a.poses.size(); ++i)
    if (std::memcmp(&a.poses[i], &b.poses[i], sizeof(GhostPose)) != 0) return false;
  return true;
}

// The bytes with a new checksum after `change`: damage a checksum cannot see.
std::vector<uint8_t> Resealed(std::vector<uint8_t> bytes, size_t at, const std::vector<uint8_t>& put) {
  // The new bytes replace old ones in place, so the file keeps its length. They must end before
  // the last four bytes, which are dropped next.
  std::copy(put.begin(), put.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  bytes.resize(bytes.size() - 4);
  // The old checksum has to be gone by now, since the new one covers just the bytes in front of
  // it.
  PutLe32(bytes, Crc32(bytes));
  return bytes;
}

std::vector<uint8_t> FloatBytes(float f) {
  std::vector<uint8_t> out;
  PutFloat32(out, f);
  return out;
}

TEST(GhostFile, WhatIsWrittenIsReadBack) {
  const GhostLap lap = SmallLap();
  const auto bytes = EncodeGhostLap(lap);
  // The layout in order: header, 7 poses, a 2-byte checkpoint count, 3 checkpoints and a 4-byte
  // checksum.
  EXPECT_EQ(bytes.size(), GhostHeaderSize + 7 * GhostPoseSize + 2 + 3 * GhostCheckpointSize + 4);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "DRVGHOST");
  EXPECT_EQ(bytes[8], 2);  // version 2: with the checkpoints' times
  const auto back = DecodeGhostLap(bytes);
  ASSERT_TRUE(back);
  EXPECT_TRUE(SameLap(*back, lap));
  EXPECT_EQ(back->version, 2);
}

// The first ghost files: version 1, nothing after the poses.
std::vector<uint8_t> VersionOneFile(const GhostLap& lap) {
  std::vector<uint8_t> bytes = EncodeGhostLap(lap);
  // Cutting here drops the checkpoint count, the checkpoints and the old checksum in one go.
  const size_t posesEnd = GhostHeaderSize + lap.poses.size() * GhostPoseSize;
  bytes.resize(posesEnd);
  // The version byte must change before the checksum is computed, because the checksum covers it.
  bytes[8] = 1;
  PutLe32(bytes, Crc32(bytes));
  return bytes;
}

TEST(GhostFile, AVersionOneFileIsStillReadWithoutCheckpoints) {
  GhostLap lap = SmallLap();
  const auto back = DecodeGhostLap(VersionOneFile(lap));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->version, 1);
  EXPECT_TRUE(back->checkpoints.empty());
  // Version 1 has no room for checkpoints, so the expected lap has to lose them before the
  // comparison.
  lap.checkpoints.clear();
  EXPECT_TRUE(SameLap(*back, lap));
  // A version 1 file with a checkpoint block after its poses is damaged.
  auto longer = EncodeGhostLap(SmallLap());
  // Here the version alone changes and the checkpoint block stays. The renewed checksum is right,
  // so the refusal has to come from the length.
  longer[8] = 1;
  longer.resize(longer.size() - 4);
  PutLe32(longer, Crc32(longer));
  EXPECT_FALSE(DecodeGhostLap(longer));
}

TEST(GhostFile, EveryShorterFileAndEveryChangedByteIsRefused) {
  const auto bytes = EncodeGhostLap(SmallLap());
  // The cuts run from the empty file up to one byte short of the whole.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(DecodeGhostLap(cut)) << "cut to " << n;
  }
  std::vector<uint8_t> longer = bytes;
  // A surplus byte at the end is refused as well, so a file must have exactly the length its
  // contents call for.
  longer.push_back(0);
  EXPECT_FALSE(DecodeGhostLap(longer));
  for (size_t at = 0; at < bytes.size(); ++at) {
    std::vector<uint8_t> changed = bytes;
    // Flipping one bit guarantees that the byte really changes, whatever it held. The loop also
    // reaches the four checksum bytes themselves.
    changed[at] ^= 0x40;
    EXPECT_FALSE(DecodeGhostLap(changed)) << "byte " << at;
  }
}

TEST(GhostFile, RandomBytesAreRefused) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  uint64_t seed = 11;
  for (size_t size : {0, 1, 31, 32, 64, 100, 1000}) {
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(SplitMix64Next(seed));
    EXPECT_FALSE(DecodeGhostLap(bytes)) << size;
    // The magic takes 8 bytes, so the sizes 0 and 1 are skipped; copying into them would write
    // past the end.
    if (size >= 8) {
      std::copy_n("DRVGHOST", 8, bytes.begin());  // the right magic alone is not enough
      EXPECT_FALSE(DecodeGhostLap(bytes)) << size;
    }
  }
}

TEST(GhostFile, ValuesNoRaceCanUseAreRefusedEvenWithARightChecksum) {
  const auto bytes = EncodeGhostLap(SmallLap());
  const size_t firstPose = GhostHeaderSize;
  // Numbers are stored low byte first, so 3 becomes the bytes 3, 0.
  auto le16 = [](uint16_t v) { return std::vector<uint8_t>{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; };
  auto le32 = [](uint32_t v) {
    std::vector<uint8_t> out;
    PutLe32(out, v);
    return out;
  };
  // The offsets address the header fields: version at 8, ticks per pose at 14, lap time at 16,
  // steps at 20, pose count at 24. Within a pose, 8 is the third float and 12 the fourth, the
  // heading. Changing the steps to 49 would need 8 poses (0, 8, ..., 48 and 49), but the file has
  // 7. If the header layout changes, these numbers must follow.
  const struct {
    const char* name;
    size_t at;
    std::vector<uint8_t> put;
  } cases[] = {
      {"a later version", 8, le16(3)},
      {"version 0", 8, le16(0)},
      {"no ticks per pose", 14, le16(0)},
      {"a lap time of nothing", 16, le32(0)},
      {"the time cap as lap time", 16, le32(153344)},
      {"a negative lap time", 16, le32(0xFFFFFFFF)},
      {"steps that do not fit the poses", 20, le32(49)},
      {"a pose count that does not fit the steps", 24, le32(6)},
      {"a huge pose count", 24, le32(0xFFFFFFFF)},
      {"a position that is not a number", firstPose, FloatBytes(std::numeric_limits<float>::quiet_NaN())},
      {"an infinite heading", firstPose + 12, FloatBytes(std::numeric_limits<float>::infinity())},
      {"a car far outside the field", firstPose + 8, FloatBytes(1e6f)},
  };
  // The control case writes the D that is already there. If this failed, the refusals below could
  // come from the resealing and not from the changed values.
  ASSERT_TRUE(DecodeGhostLap(Resealed(bytes, 0, {'D'})));  // resealing alone keeps it good
  for (const auto& c : cases) EXPECT_FALSE(DecodeGhostLap(Resealed(bytes, c.at, c.put))) << c.name;
}

TEST(GhostFile, CheckpointsOutOfLapOrderOrPastTheLapAreRefused) {
  const auto good = SmallLap();
  // The step of a checkpoint may lie from 0 to lapSteps, both included: 43 is read and 44 is not.
  // MaxGhostCheckpoints itself is already out of range as a checkpoint number.
  const struct {
    const char* name;
    std::vector<GhostCheckpoint> checkpoints;
    bool read;
  } cases[] = {
      {"none at all (a track without checkpoints)", {}, true},
      {"at the lap's last step", {{0, 43}}, true},
      {"at step 0", {{0, 0}}, true},
      {"after the lap's last step", {{0, 44}}, false},
      {"a later one before an earlier one", {{0, 20}, {1, 19}}, false},
      {"a checkpoint number no track has", {{static_cast<uint16_t>(MaxGhostCheckpoints), 5}}, false},
  };
  for (const auto& c : cases) {
    GhostLap lap = good;
    lap.checkpoints = c.checkpoints;
    const auto back = DecodeGhostLap(EncodeGhostLap(lap));
    EXPECT_EQ(back.has_value(), c.read) << c.name;
    // A lap that is read must also bring back its checkpoints unchanged, the empty list included.
    if (back) EXPECT_EQ(back->checkpoints, c.checkpoints) << c.name;
  }
  // A count that runs past the file's end.
  auto bytes = EncodeGhostLap(good);
  // The 2-byte count stands directly behind the poses, so {4, 0} is a count of 4 and {0xFF, 0xFF}
  // one of 65535.
  const size_t countAt = GhostHeaderSize + good.poses.size() * GhostPoseSize;
  EXPECT_FALSE(DecodeGhostLap(Resealed(bytes, countAt, {4, 0}))) << "count 4 with 3 entries";
  EXPECT_FALSE(DecodeGhostLap(Resealed(bytes, countAt, {0xFF, 0xFF}))) << "count past the largest";
}

TEST(GhostFile, PosesBetweenTheRecordedOnesAreInterpolatedTheShorterWayRound) {
  GhostLap lap;
  lap.ticksPerPose = 8;
  // The last gap is 4 steps long instead of 8, because the lap's end always gets a pose of its
  // own.
  lap.lapSteps = 12;  // poses at steps 0, 8 and 12
  lap.poses = {{0, 0, 0, 3.0f, 0, 0, 1.0f, 1.0f, 0}, {8, 0, 0, -3.0f, 0, 0, 2.0f, 2.0f, 1}, {12, 0, 4, -3.0f, 0, 0, 3, 3, 1}};
  // Step 4 is halfway from 0 to 8, so x goes from 0 to 4 and steer from 0 to 0.5.
  const GhostPose half = GhostPoseAt(lap, 4);
  EXPECT_FLOAT_EQ(half.x, 4);
  EXPECT_FLOAT_EQ(half.steer, 0.5f);
  // From 3 to -3 the short way crosses Pi, not 0.
  EXPECT_GT(std::fabs(half.heading), 3.0f);
  // Wheel spin is taken over from the earlier pose, not blended: 1 and not 1.5.
  EXPECT_FLOAT_EQ(half.wheelSpinFront, 1.0f) << "the wheel turn of the pose before";
  // Step 10 is halfway through the short gap from 8 to 12, giving x = 10 and z = 2. Dividing by
  // ticksPerPose instead of the real gap would give x = 9.
  const GhostPose last = GhostPoseAt(lap, 10);
  EXPECT_FLOAT_EQ(last.x, 10);
  EXPECT_FLOAT_EQ(last.z, 2);
  EXPECT_FLOAT_EQ(GhostPoseAt(lap, 12).z, 4);
  EXPECT_FLOAT_EQ(GhostPoseAt(lap, 500).z, 4) << "after the lap: its last pose";
}

TEST(GhostFile, NamesLieBesideTheTrackInMapsInLowerCase) {
  // The folder and the file ending match in either letter case and with either slash. The track
  // must lie directly in Maps, have a name before its ending, and come with a car name that is
  // neither empty nor a path.
  const struct {
    const char* track;
    const char* car;
    const char* ghost;  // nullptr: no ghost for it
  } cases[] = {
      {"\\maps\\alpine.race_map", "Arrow", "Maps/alpine.arrow.ghost"},
      {"\\Maps\\Summer Day.RACE_MAP", "spider", "Maps/summer day.spider.ghost"},
      {"Maps/lakeside.race_map", "Vulcan", "Maps/lakeside.vulcan.ghost"},
      {"\\maps\\sub\\alpine.race_map", "Arrow", nullptr},
      {"\\elsewhere\\alpine.race_map", "Arrow", nullptr},
      {"\\maps\\..\\alpine.race_map", "Arrow", nullptr},
      {"\\maps\\.race_map", "Arrow", nullptr},
      {"\\maps\\alpine.jpg", "Arrow", nullptr},
      {"\\maps\\alpine.race_map", "..\\x", nullptr},
      {"\\maps\\alpine.race_map", "", nullptr},
  };
  for (const auto& c : cases) {
    const auto names = GhostFileNamesFor(c.track, c.car);
    if (!c.ghost) {
      EXPECT_FALSE(names) << c.track << " " << c.car;
      // There is no value to look into for these rows, so the checks below must be skipped.
      continue;
    }
    ASSERT_TRUE(names) << c.track;
    EXPECT_EQ(names->ghost, c.ghost);
    EXPECT_EQ(names->candidate, std::string(c.ghost) + ".candidate");
  }
}

// The own best and the imported lap's ghost lie beside the record's.
TEST(GhostFile, TheOwnBestAndTheImportedGhostLieBesideTheRecords) {
  const auto names = GhostFileNamesFor("\\Maps\\Summer Day.race_map", "Spider");
  ASSERT_TRUE(names);
  // The extra word goes between the car and the ending, so the own best, the imported ghost and
  // the record's ghost are three different files.
  EXPECT_EQ(names->bestGhost, "Maps/summer day.spider.best.ghost");
  EXPECT_EQ(names->importedGhost, "Maps/summer day.spider.imported.ghost");
  EXPECT_EQ(names->importedLap, "Maps/summer day.spider.imported.lap");
}

// The race takes the car part of a ghost's name from the CarFileName the
// launcher wrote for its car: both sides name the same file.
TEST(GhostFile, TheRaceFindsTheLaunchersCarInTheCarFileName) {
  for (const char* car : {"Arrow", "Spider", "Vulcan"}) {
    // The way through the file name keeps the letter case of the car, which the ghost's name then
    // lowers.
    EXPECT_EQ(CarNameOfFile(CarFileNameFor(car)), car);
    EXPECT_EQ(GhostFileNamesFor("\\maps\\alpine.race_map", CarNameOfFile(CarFileNameFor(car)))->ghost,
              GhostFileNamesFor("\\maps\\alpine.race_map", car)->ghost);
  }
  EXPECT_EQ(CarFileNameFor("Spider"), "\\Cars\\Spider.x");
  EXPECT_EQ(CarNameOfFile("\\cars\\arrow.x"), "arrow");
  // Just the last ending is cut off, so a dot inside the car's name survives, and a forward slash
  // ends the folder part as well.
  EXPECT_EQ(CarNameOfFile("cars/My.Car.x"), "My.Car");
}

// The longest name the track editor allows still gets a ghost, whose file
// names fit the file system (255 bytes), and two such tracks two ghosts.
TEST(GhostFile, TheLongestTrackNamesGetGhostsOfTheirOwn) {
  // 246 letters plus the 9 of .race_map make 255, the largest file name. With
  // .spider.ghost.candidate, 23 characters, it would be 269, so the ghost's name has to be
  // shortened.
  const std::string longest(246, 'a');
  std::string other = longest;
  // The two names differ in their last letter alone, so simply cutting off the end would give both
  // tracks the same ghost.
  other.back() = 'b';
  const auto a = GhostFileNamesFor("\\maps\\" + longest + ".race_map", "Spider");
  const auto b = GhostFileNamesFor("\\maps\\" + other + ".race_map", "Spider");
  ASSERT_TRUE(a && b);
  EXPECT_LE(a->candidate.size() - 5, 255u) << "the candidate's file name, without Maps/";
  for (const std::string* name : {&a->bestGhost, &a->importedGhost, &a->importedLap, &a->replayCandidate})
    EXPECT_LE(name->size() - 5, 255u) << *name;
  EXPECT_NE(a->importedGhost, b->importedGhost);
  EXPECT_NE(a->ghost, b->ghost);
  // Shortening must not depend on letter case, or the same track written in another way would lose
  // its ghost.
  EXPECT_EQ(a->ghost, GhostFileNamesFor("\\Maps\\" + longest + ".RACE_MAP", "spider")->ghost);
  // The 13 characters are the length of .spider.ghost: the shortening touches the track's part and
  // leaves the car and the ending whole.
  EXPECT_EQ(a->ghost.substr(a->ghost.size() - 13), ".spider.ghost");
  // A name that fits is kept whole.
  const std::string fits(200, 'c');
  EXPECT_EQ(GhostFileNamesFor("\\maps\\" + fits + ".race_map", "Arrow")->ghost, "Maps/" + fits + ".arrow.ghost");
}

}  // namespace
}  // namespace dravo::shared
