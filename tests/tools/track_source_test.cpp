// The text form of a track and its compiled .race_map bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include "datagen_support.h"
#include "shared/record_slot.h"
#include "track.h"

namespace dravo::datagen {
namespace {

// A small valid track: a road along row 10 with the start and a checkpoint,
// one house with its door up, one tree of each kind.
struct MapText {
  // Top line first: lines[0] is grid row 63 and lines[63] is row 0.
  std::vector<std::string> lines = std::vector<std::string>(64, std::string(64, '.'));
  std::string header = "name: test\ntexture: alpine\nfog: 3\nrecord: 1 1:00.00 Ann\nrecord: 2 0:59.50 Bob\n"
                       "record: 3 0:58.99 Cleo\n";
  MapText() {
    // The road goes down first, because the start and the checkpoint replace two of its cells.
    for (int col = 5; col <= 20; ++col) Set(10, col, '=');
    Set(10, 6, '>');
    Set(10, 15, 'C');
    Set(12, 10, 'N');
    // A small t compiles to tree kind 1, a capital T to kind 0.
    Set(40, 40, 't');
    Set(30, 30, 'T');
  }
  // Turns a grid row into a text line: row 10 is lines[53]. Nothing checks the range, so row and
  // col must stay within 0..63.
  void Set(int row, int col, char c) { lines[63 - row][col] = c; }
  std::string Text() const {
    std::string s = header + "map:\n";
    for (const auto& l : lines) s += l + "\n";
    return s;
  }
};

TEST(TrackSource, CompilesToTheFileLayout) {
  MapText m;
  TrackSource t = ParseTrack(m.Text(), "test.track");
  Bytes file = CompileTrack(t, {});
  // 68 bytes of header and 64 * 64 cells make 4164; each tree adds 12.
  ASSERT_EQ(file.size(), 4164u + 12u * 2u);
  // The name fills 16 bytes, padded with blanks and without a terminating zero.
  EXPECT_EQ(std::string(file.begin(), file.begin() + 16), "alpine          ");
  EXPECT_EQ(dgtest::I16(file, 16), 3);
  EXPECT_EQ(dgtest::I16(file, 18), 2);  // tree count, also the record key
  // File row r holds grid row 63 - r.
  EXPECT_EQ(file[68 + (63 - 10) * 64 + 6], 5);   // start, driving towards column + 1
  // Row 10 is file row 53, which begins at 68 + 53 * 64 = 3460, so column 15 is byte 3475.
  EXPECT_EQ(file[68 + (63 - 10) * 64 + 15], 3);  // checkpoint
  EXPECT_EQ(file[68 + (63 - 12) * 64 + 10], 12);
  EXPECT_EQ(file[68 + (63 - 10) * 64 + 4], 1);
  // Trees: kind, x and z in 17ths of a cell, z counted from the far end.
  struct Expect {
    int kind, row, col;
  } trees[2] = {{1, 40, 40}, {0, 30, 30}};
  // Trees come in the order of the text, top line first, so row 40 precedes row 30.
  for (int i = 0; i < 2; ++i) {
    size_t at = 4164 + 12 * static_cast<size_t>(i);
    float x, z;
    std::memcpy(&x, &file[at + 4], 4);
    std::memcpy(&z, &file[at + 8], 4);
    EXPECT_EQ(dgtest::I32(file, at), trees[i].kind);
    EXPECT_GE(x / 17, trees[i].col);
    EXPECT_LT(x / 17, trees[i].col + 1);
    // 1088 is 64 * 17, the depth of the field. A tree in row 40 has z above 391 and at most 408;
    // the exact spot within the cell is left open.
    EXPECT_GE((1088 - z) / 17, trees[i].row);
    EXPECT_LT((1088 - z) / 17, trees[i].row + 1);
  }
}

TEST(TrackSource, StartingRecordsAreScrambledPerCar) {
  TrackSource t = ParseTrack(MapText().Text(), "test.track");
  Bytes file = CompileTrack(t, {});
  // Times are in 256ths of a second. The hundredths are rounded up: 0.99 * 256 is 253.44 and
  // becomes 254.
  const std::pair<const char*, int32_t> expect[3] = {{"Ann", 60 * 256}, {"Bob", 59 * 256 + 128}, {"Cleo", 58 * 256 + 254}};
  for (int car = 1; car <= 3; ++car) {
    shared::RecordSlot slot;
    // The three slots of 16 bytes start at 20, 36 and 52 and end at 68, where the cells begin.
    std::memcpy(slot.data(), &file[20 + 16 * (car - 1)], 16);
    std::string name;
    int32_t time = 0;
    // The key depends on the tree count, 2 here, and on the car, so decoding needs both.
    shared::DecodeRecordSlot(slot, shared::RecordSlotKey(2, car), name, time);
    EXPECT_EQ(name, expect[car - 1].first);
    EXPECT_EQ(time, expect[car - 1].second);
  }
}

TEST(TrackSource, KeepsTheRecordBlockOfAnExistingFile) {
  TrackSource t = ParseTrack(MapText().Text(), "test.track");
  Bytes old = CompileTrack(t, {});
  auto slot = shared::EncodeRecordSlot("Player", 12345, shared::RecordSlotKey(2, 2));
  // Offset 36 is the slot of car 2, so this replaces Bob's starting record with a driven one.
  std::memcpy(&old[36], slot.data(), 16);
  // Records in the existing file win over those in the text: Bob must not come back.
  Bytes again = CompileTrack(t, old);
  EXPECT_EQ(again, old);

  // With one tree more the key changes; the records are carried over to it.
  MapText more;
  // A third tree raises the count to 3, and with it the key of each slot.
  more.Set(50, 50, 'T');
  TrackSource t3 = ParseTrack(more.Text(), "test.track");
  Bytes rekeyed = CompileTrack(t3, old);
  ASSERT_EQ(dgtest::I16(rekeyed, 18), 3);
  std::string name;
  int32_t time = 0;
  std::memcpy(slot.data(), &rekeyed[36], 16);
  shared::DecodeRecordSlot(slot, shared::RecordSlotKey(3, 2), name, time);
  EXPECT_EQ(name, "Player");
  EXPECT_EQ(time, 12345);
  // Car 1 was never overwritten, so its starting record has to survive the change of key as well.
  std::memcpy(slot.data(), &rekeyed[20], 16);
  shared::DecodeRecordSlot(slot, shared::RecordSlotKey(3, 1), name, time);
  EXPECT_EQ(name, "Ann");
}

TEST(TrackSource, RefusesBrokenSources) {
  struct Case {
    const char* what;
    std::function<void(MapText&)> change;
    const char* message;
  };
  // Each change is made to a fresh valid map, so one rule is broken at a time. The stray
  // checkpoint is added beside the good one, so the count passes and the position is what fails.
  // The message is matched by a part of its text.
  const std::vector<Case> cases = {
      {"short map line", [](MapText& m) { m.lines[5].pop_back(); }, "64 characters"},
      {"unknown character", [](MapText& m) { m.Set(3, 3, '?'); }, "unknown map character"},
      {"missing map lines", [](MapText& m) { m.lines.pop_back(); }, "64 lines"},
      {"two start cells", [](MapText& m) { m.Set(10, 18, '<'); }, "exactly one start"},
      {"no start cell", [](MapText& m) { m.Set(10, 6, '='); }, "exactly one start"},
      {"no checkpoint", [](MapText& m) { m.Set(10, 15, '='); }, "checkpoint"},
      {"checkpoint off the road", [](MapText& m) { m.Set(50, 20, 'C'); }, "off the road"},
      {"no building", [](MapText& m) { m.Set(12, 10, '.'); }, "door"},
      {"doors facing each other", [](MapText& m) { m.Set(13, 10, 'S'); }, "door"},
      {"one tree kind only", [](MapText& m) { m.Set(40, 40, '.'); }, "both kinds"},
      {"unknown header key", [](MapText& m) { m.header += "colour: red\n"; }, "unknown key"},
      {"long texture set name", [](MapText& m) { m.header += "texture: a-name-of-seventeen\n"; }, "1..16"},
  };
  for (const Case& c : cases) {
    MapText m;
    c.change(m);
    try {
      TrackSource t = ParseTrack(m.Text(), "test.track");
      // Some faults show up in parsing and others may only show here, so both steps are inside the
      // try.
      CompileTrack(t, {});
      // Reached only if neither step threw. It does not end the test, so the remaining cases still
      // run.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

TEST(TrackSource, CountsWallsDoorsAndFencesLikeTheRace) {
  struct Case {
    const char* what;
    std::vector<std::tuple<int, int, uint8_t>> cells;  // row, col, code on an all-grass field
    int door, window, roof, fence;
  };
  // The grass field itself meets the border on all four sides: 4 * 64 fence pieces.
  const int border = 2 * 4 * 64;
  // Twice the lone house would be door 4, window 16 and roof 8; where two houses touch, door drops
  // to 2 and window to 12. The empty cell gets fence towards its three grass neighbours, but none
  // towards the house.
  const std::vector<Case> cases = {
      {"lone house, door up", {{20, 20, 12}}, 2, 8, 4, border},
      {"two houses in a column", {{20, 20, 14}, {21, 20, 14}}, 2, 12, 8, border},
      {"door towards an empty cell", {{20, 20, 13}, {20, 21, 0}}, 2, 8, 4, border + 2 * 3},
      {"road on the field's edge", {{0, 5, 2}}, 0, 0, 0, border},
  };
  for (const Case& c : cases) {
    TrackSource t;
    // The grid is filled directly, without ParseTrack, so these fields need no start, checkpoint
    // or trees.
    for (auto& row : t.grid) row.fill(1);
    for (auto [r, col, code] : c.cells) t.grid[r][col] = code;
    LayerCounts n = CountLayers(t);
    EXPECT_EQ(n.door, c.door) << c.what;
    EXPECT_EQ(n.windowWall, c.window) << c.what;
    EXPECT_EQ(n.roof, c.roof) << c.what;
    EXPECT_EQ(n.fence, c.fence) << c.what;
  }
}

}  // namespace
}  // namespace dravo::datagen
