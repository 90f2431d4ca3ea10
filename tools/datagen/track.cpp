/*
 * Turns a text track into the binary .race_map file. Parsing fills a TrackSource with a 64 x 64
 * grid of cell codes, trees in cell coordinates and a record per car. Compiling validates that
 * source first, through the shared track checks and then a walk along the road, so a refused track
 * ends in an exception with no bytes returned. Grid row 0 is the bottom line of the text, while
 * the file stores the top row first, so rows and tree z have to be flipped together.
 */
#include "track.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <sstream>
#include <stdexcept>

#include "shared/le_bytes.h"
#include "shared/record_slot.h"

namespace dravo::datagen {
namespace {

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

[[noreturn]] void Fail(const std::string& file, int line, const std::string& what) {
  throw std::runtime_error(file + ":" + std::to_string(line) + ": " + what);
}

// Map characters. The top line of the map is the row with the highest index,
// so "up" in the text is towards row + 1.
int CodeOf(char c, bool& treeFirst, bool& treeSecond) {
  // Both flags are reset on each call because ParseTrack passes them in uninitialised. A tree
  // character yields plain grass in the grid; its flag is the sole trace of the tree.
  treeFirst = treeSecond = false;
  switch (c) {
    case 'x': return 0;   // nothing: outside the course, fenced off
    case '.': return 1;   // grass
    case 'T': treeFirst = true; return 1;
    case 't': treeSecond = true; return 1;
    case '=': return 2;   // road
    case 'C': return 3;   // checkpoint
    case '^': return 4;   // start/finish, driving up the map
    case '>': return 5;   // ... driving right
    case 'v': return 6;   // ... driving down
    case '<': return 7;   // ... driving left
    case 'a': return 8;   // half road: road in the upper-left half
    case 'b': return 9;   // road in the upper-right half
    case 'c': return 10;  // road in the lower-right half
    case 'd': return 11;  // road in the lower-left half
    case 'N': return 12;  // building, door on its upper side
    case 'E': return 13;  // door on its right side
    case 'S': return 14;  // door on its lower side
    case 'W': return 15;  // door on its left side
    case '#': return 14;  // building block (door down, hidden when inside a block)
    default: return -1;
  }
}

// Turns m:ss.hh into ticks of 1/256 s: 1:02.50 gives 62 * 256 + (50 * 256 + 99) / 100 = 15872 +
// 128 = 16000. The + 99 matters for a value such as .01, which becomes 3 ticks and reads back as
// .01, where 2 ticks would read back as .00.
int32_t ParseTime(const std::string& s) {
  int m = 0, sec = 0, hund = 0;
  char c1 = 0, c2 = 0;
  std::istringstream in(s);
  in >> m >> c1 >> sec >> c2 >> hund;
  if (!in || c1 != ':' || c2 != '.' || sec > 59 || hund > 99) throw std::runtime_error("bad time " + s);
  // Whole hundredths: round up to the tick so that the time text shows the same digits.
  return (m * 60 + sec) * 256 + (hund * 256 + 99) / 100;
}

uint8_t At(const TrackSource& t, int row, int col) {
  if (row < 0 || col < 0 || row >= kGrid || col >= kGrid) return 0;
  return t.grid[row][col];
}

bool RoadLike(int c) { return c >= 2 && c <= 11; }

}  // namespace

TrackSource ParseTrack(const std::string& text, const std::string& fileName) {
  TrackSource t;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0, mapLines = 0;
  bool inMap = false;
  bool haveName = false, haveTexture = false;
  struct Scatter {
    int kind, count;
  };
  std::vector<Scatter> scatters;
  std::vector<std::array<int, 3>> handTrees;  // kind, row, col
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Map lines are neither trimmed nor tested for comments: '#' is a building here and a blank
    // line is an error. After 64 rows this condition turns false and key lines are accepted again.
    if (inMap && mapLines < kGrid) {
      if (line.size() != kGrid) Fail(fileName, lineNo, "map lines must be 64 characters");
      int row = kGrid - 1 - mapLines;
      for (int col = 0; col < kGrid; ++col) {
        bool t1, t2;
        int code = CodeOf(line[col], t1, t2);
        if (code < 0) Fail(fileName, lineNo, std::string("unknown map character '") + line[col] + "'");
        t.grid[row][col] = static_cast<uint8_t>(code);
        if (t1) handTrees.push_back({0, row, col});
        if (t2) handTrees.push_back({1, row, col});
      }
      ++mapLines;
      continue;
    }
    std::string s = Trim(line);
    if (s.empty() || s[0] == '#') continue;
    // Splitting at the first colon leaves later ones in the value, as in 'record: 1 1:02.50
    // Driver'.
    size_t colon = s.find(':');
    if (colon == std::string::npos) Fail(fileName, lineNo, "expected 'key: value'");
    std::string key = Trim(s.substr(0, colon)), value = Trim(s.substr(colon + 1));
    if (key == "name") {
      t.name = value;
      haveName = true;
    } else if (key == "texture") {
      if (value.empty() || value.size() > 16)
        Fail(fileName, lineNo, "texture set name must be 1..16 characters");
      t.textureSet = value;
      haveTexture = true;
    } else if (key == "fog") {
      t.fog = static_cast<int16_t>(std::stoi(value));
    } else if (key == "record") {
      std::istringstream v(value);
      int car;
      std::string time, name;
      v >> car >> time;
      std::getline(v, name);
      if (!v.eof() && !v) Fail(fileName, lineNo, "record: <car 1-3> <m:ss.hh> <name>");
      if (car < 1 || car > 3) Fail(fileName, lineNo, "record car must be 1..3");
      // A missing name is stored as empty and caught by the check after the loop. A second line
      // for the same car replaces the first.
      t.records[car - 1] = {Trim(name), ParseTime(time)};
    } else if (key == "scatter") {
      std::istringstream v(value);
      Scatter sc{};
      v >> sc.kind >> sc.count;
      if (!v || sc.kind < 0 || sc.kind > 1 || sc.count < 0)
        Fail(fileName, lineNo, "scatter: <kind 0|1> <count>");
      scatters.push_back(sc);
    } else if (key == "map") {
      inMap = true;
    } else {
      Fail(fileName, lineNo, "unknown key '" + key + "'");
    }
  }
  if (!haveName || !haveTexture) Fail(fileName, lineNo, "name and texture are required");
  if (mapLines != kGrid) Fail(fileName, lineNo, "the map needs 64 lines");
  for (auto& r : t.records)
    if (r.name.empty()) Fail(fileName, lineNo, "records for cars 1, 2 and 3 are required");

  // Trees: the hand-placed ones first, each a little off its cell centre.
  Rng rng(HashString(t.name) ^ 0x7E3Aull);
  std::array<std::array<bool, kGrid>, kGrid> taken{};
  // An offset of at most 0.22 keeps the tree between 0.28 and 0.72 of its cell, so truncating its
  // coordinates in ValidateTrack gives the same cell back. Each tree takes two numbers from a
  // generator seeded by the track name: renaming a track moves its trees, and an extra hand-placed
  // tree changes the draws after it.
  auto place = [&](int kind, int row, int col) {
    float jx = static_cast<float>(rng.Range(-0.22, 0.22));
    float jz = static_cast<float>(rng.Range(-0.22, 0.22));
    t.trees.push_back({kind, col + 0.5f + jx, row + 0.5f + jz});
    taken[row][col] = true;
  };
  for (auto& h : handTrees) place(h[0], h[1], h[2]);
  // Scattered trees: grass cells with no road, building or fence next to them.
  for (const Scatter& sc : scatters) {
    std::vector<std::pair<int, int>> free;
    for (int row = 0; row < kGrid; ++row)
      for (int col = 0; col < kGrid; ++col) {
        if (t.grid[row][col] != 1 || taken[row][col]) continue;
        bool clear = true;
        // The cell and its eight neighbours must all be grass. At gives 0 beyond the edge, so
        // cells on the rim of the grid are never chosen.
        for (int dr = -1; dr <= 1 && clear; ++dr)
          for (int dc = -1; dc <= 1 && clear; ++dc) {
            int c = At(t, row + dr, col + dc);
            if (c != 1) clear = false;
          }
        if (clear) free.push_back({row, col});
      }
    // Running out of free cells ends the loop early and is not an error. Erasing keeps the
    // remaining cells in row order, on which the next index depends.
    for (int i = 0; i < sc.count && !free.empty(); ++i) {
      size_t k = static_cast<size_t>(rng.Next() % free.size());
      place(sc.kind, free[k].first, free[k].second);
      free.erase(free.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  return t;
}

// Repeats the z that CompileTrack writes, so the checks see the same position: row 10.5 is 1088 -
// 178.5 = 909.5 in the file, and the outer subtraction turns it back to run with the rows.
shared::TrackLayout LayoutOf(const TrackSource& t) {
  shared::TrackLayout layout;
  layout.cells = t.grid;
  // Through the file's z, as the race reads it.
  for (const TreeSpot& tr : t.trees)
    layout.trees.push_back(
        {tr.kind, tr.col * kTreeUnitsPerCell,
         shared::kTrackUnitsPerSide - (kGrid * kTreeUnitsPerCell - tr.row * kTreeUnitsPerCell)});
  return layout;
}

LayerCounts CountLayers(const TrackSource& t) {
  shared::TrackLayout layout = LayoutOf(t);
  layout.trees.clear();
  return shared::CountLayers(layout);
}

// Without a start cell, row and col stay at -1, so validate before using them as an index. With
// several, the last one in row order wins.
StartCell FindStart(const TrackSource& t) {
  StartCell s;
  for (int row = 0; row < kGrid; ++row)
    for (int col = 0; col < kGrid; ++col)
      if (t.grid[row][col] >= 4 && t.grid[row][col] <= 7) s = {row, col, t.grid[row][col]};
  return s;
}

// Throws at the first fault. The shared checks must come first, because the road walk indexes
// `seen` with the start cell and relies on there being one.
void ValidateTrack(const TrackSource& t) {
  auto fail = [&](const std::string& what) { throw std::runtime_error("track " + t.name + ": " + what); };
  if (auto fault = shared::CheckTrack(LayoutOf(t))) {
    using shared::TrackRule;
    switch (fault->rule) {
      case TrackRule::TreeInsideField: fail("tree outside the grid"); break;
      case TrackRule::OneStartCell:
        fail("needs exactly one start/finish cell, has " + std::to_string(fault->cells.size()));
        break;
      case TrackRule::Checkpoint: fail("needs a checkpoint"); break;
      case TrackRule::Door: fail("needs a door that faces an open cell"); break;
      case TrackRule::FirstTreeKind:
      case TrackRule::SecondTreeKind: fail("needs trees of both kinds"); break;
      default: fail("a world layer is empty");
    }
  }
  for (const TreeSpot& tr : t.trees) {
    int row = static_cast<int>(tr.row), col = static_cast<int>(tr.col);
    if (At(t, row, col) != 1)
      fail("tree not on grass at row " + std::to_string(row) + " column " + std::to_string(col));
  }
  // The limit also keeps the count within the 16-bit key that CompileTrack stores.
  if (t.trees.size() > 2000) fail("too many trees");
  // Every checkpoint must be reachable along the road from the start.
  StartCell s = FindStart(t);
  std::array<std::array<bool, kGrid>, kGrid> seen{};
  std::deque<std::pair<int, int>> queue{{s.row, s.col}};
  seen[s.row][s.col] = true;
  while (!queue.empty()) {
    auto [r, c] = queue.front();
    queue.pop_front();
    const int dr[4] = {1, -1, 0, 0}, dc[4] = {0, 0, 1, -1};
    for (int k = 0; k < 4; ++k) {
      int rr = r + dr[k], cc = c + dc[k];
      if (rr < 0 || cc < 0 || rr >= kGrid || cc >= kGrid || seen[rr][cc] || !RoadLike(t.grid[rr][cc]))
        continue;
      // Marked when queued, not when taken out, so a cell reached from two sides enters the queue
      // once. Roads that touch only at a corner do not connect.
      seen[rr][cc] = true;
      queue.push_back({rr, cc});
    }
  }
  for (int row = 0; row < kGrid; ++row)
    for (int col = 0; col < kGrid; ++col)
      if (t.grid[row][col] == 3 && !seen[row][col])
        fail("checkpoint at row " + std::to_string(row) + " column " + std::to_string(col) +
             " is off the road");
}

// Layout: set name padded with spaces to 16 bytes, fog at 16, tree count at 18, three 16-byte
// record slots at 20, 4096 grid bytes at 68, then 12 bytes per tree from 4164. The tree count is
// also the key from which the slot keys are made.
Bytes CompileTrack(const TrackSource& t, const Bytes& oldFile) {
  ValidateTrack(t);
  const int16_t key = static_cast<int16_t>(t.trees.size());
  ByteWriter w;
  std::string set = t.textureSet;
  set.resize(16, ' ');
  w.Text(set);
  w.I16(t.fog);
  w.I16(key);
  // Record block: the player's records survive a rebuild.
  if (oldFile.size() >= kGridOffset) {
    Bytes area(oldFile.begin() + kRecordBlockOffset, oldFile.begin() + kRecordBlockOffset + kRecordBlockSize);
    // The old slots are encoded under the old tree count at offset 18, so they must be moved to
    // the new key to stay readable. The source's own records are used only when the old file is
    // shorter than 68 bytes.
    shared::RekeyRecordArea(area.data(), shared::Le16(oldFile, 18), key);
    w.Raw(area.data(), area.size());
  } else {
    for (int car = 1; car <= 3; ++car) {
      shared::RecordSlot slot = shared::EncodeRecordSlot(t.records[car - 1].name, t.records[car - 1].time,
                                                         shared::RecordSlotKey(key, car));
      w.Raw(slot.data(), slot.size());
    }
  }
  for (int fileRow = 0; fileRow < kGrid; ++fileRow)
    for (int col = 0; col < kGrid; ++col) w.U8(t.grid[kGrid - 1 - fileRow][col]);
  for (const TreeSpot& tr : t.trees) {
    w.I32(tr.kind);
    w.F32(tr.col * kTreeUnitsPerCell);
    w.F32(kGrid * kTreeUnitsPerCell - tr.row * kTreeUnitsPerCell);
  }
  return std::move(w.bytes());
}

}  // namespace dravo::datagen
