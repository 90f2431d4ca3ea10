/*
 * Decides whether a track layout may be used by counting the triangles its cells, walls and trees
 * would give each layer. CheckTrack looks at tree positions first, then has CountLayers fill the
 * counts and FirstFailedTrackCheck pick the first one that falls short. A fault carries the rule,
 * its stage and, for some rules, the place. Separately, record slots can be moved from one track
 * key to another.
 */
#include "shared/track_rules.h"

#include <cmath>
#include <cstring>
#include <string>

#include "shared/record_slot.h"

namespace dravo::shared {

// A plain cell adds two triangles to one layer, a diagonal one to each of grass and road, a
// building four to the roof. Other codes add nothing.
void CountCellTriangles(uint8_t code, LayerCounts& n) {
  if (code == cell::Grass) n.grass += 2;
  else if (code == cell::Road) n.road += 2;
  else if (code == cell::Checkpoint) n.checkpoint += 2;
  else if (cell::IsArrow(code)) n.arrow += 2;
  else if (cell::IsDiagonal(code)) n.grass += 1, n.road += 1;
  else if (code >= cell::BuildingFirst && code <= cell::BuildingLast) n.roof += 4;
}

void CountWallPair(uint8_t p, uint8_t c, uint8_t doorBefore, uint8_t doorAfter, LayerCounts& n) {
  using namespace cell;
  // The door tests precede the building tests so that a door facing the open side counts in both
  // layers; a pair adds to the first matching branch only.
  if (IsOpen(c) && p == doorBefore) n.door += 2, n.windowWall += 2;
  else if (IsOpen(c) && IsBuilding(p)) n.windowWall += 2;
  else if (IsOpen(p) && c == doorAfter) n.door += 2, n.windowWall += 2;
  else if (IsBuilding(c) && IsOpen(p)) n.windowWall += 2;
  else if (c == Empty && IsDrivable(p)) n.fence += 2;
  else if (IsDrivable(c) && p == Empty) n.fence += 2;
}

bool TreeInsideField(float x, float z) {
  // Positions that cannot be rounded (NaN) fail the comparisons too.
  const double X = std::nearbyint(static_cast<double>(x));
  const double Z = std::nearbyint(static_cast<double>(z));
  // The limits apply to the rounded position: -0.4 rounds to zero and is inside, -0.6 rounds to -1
  // and is not.
  return X >= 0 && X < kTrackCells * 17 && Z >= 0 && Z < kTrackCells * 17;
}

int UsedTreeParts(const std::vector<uint8_t>& b) {
  int n = 0;
  for (size_t part = 0; part < 8; ++part) {
    const size_t at = part * 66;  // int16 flag, 3 corners of 5 float32, 4 spare bytes
    // Bytes past the end of a short buffer read as 0, so missing parts count as unused.
    const int lo = at < b.size() ? b[at] : 0, hi = at + 1 < b.size() ? b[at + 1] : 0;
    n += (lo | hi) != 0;
  }
  return n;
}

int16_t TrackRuleStage(TrackRule rule) { return rule == TrackRule::TreeInsideField ? 3 : 7; }

int FirstFailedTrackCheck(const LayerCounts& c) {
  // The order is fixed: index + 1 is cast to TrackRule by CheckTrack. An arrow cell adds 2, so
  // `arrow == 2` means exactly one such cell; two give 4 and return 1.
  const bool passes[10] = {c.arrow == 2,     c.checkpoint >= 2, c.door >= 1,  c.grass >= 1,
                           c.roof >= 1,      c.road >= 1,       c.tree1 >= 1, c.tree2 >= 1,
                           c.fence >= 1,     c.windowWall >= 1};
  for (int i = 0; i < 10; ++i)
    if (!passes[i]) return i + 1;
  return 0;
}

LayerCounts CountLayers(const TrackLayout& t) {
  LayerCounts n;
  for (const auto& tree : t.trees) (tree.kind == 0 ? n.tree1 : n.tree2) += t.trianglesPerTree[tree.kind == 0 ? 0 : 1];
  for (int r = 0; r < kTrackCells; ++r)
    for (int c = 0; c < kTrackCells; ++c) CountCellTriangles(t.cells[r][c], n);
  CountWallTriangles([&](int r, int c) { return t.At(r, c); }, n);
  return n;
}

std::optional<TrackFault> CheckTrack(const TrackLayout& t) {
  // The first tree outside ends the check, before any layer is counted.
  for (size_t i = 0; i < t.trees.size(); ++i)
    if (!TreeInsideField(t.trees[i].x, t.trees[i].z)) {
      TrackFault f;
      f.rule = TrackRule::TreeInsideField;
      f.stage = TrackRuleStage(f.rule);
      f.tree = static_cast<int>(i);
      return f;
    }
  const int failed = FirstFailedTrackCheck(CountLayers(t));
  if (failed == 0) return std::nullopt;
  TrackFault f;
  f.rule = static_cast<TrackRule>(failed);
  f.stage = TrackRuleStage(f.rule);
  if (f.rule == TrackRule::OneStartCell)
    for (int r = 0; r < kTrackCells; ++r)
      for (int c = 0; c < kTrackCells; ++c)
        if (cell::IsArrow(t.cells[r][c])) f.cells.push_back({r, c});
  return f;
}

void RekeyRecordArea(uint8_t* area, int16_t oldKey, int16_t newKey) {
  if (oldKey == newKey) return;
  for (int car = 1; car <= 3; ++car) {
    // Slots lie 16 bytes apart, cars 1 to 3 at offsets 0, 16 and 32, so `area` must hold all
    // three.
    uint8_t* at = area + 16 * (car - 1);
    RecordSlot slot;
    std::memcpy(slot.data(), at, slot.size());
    std::string name;
    int32_t time = 0;
    // The key depends on track and car, so a slot must be decoded with the old key before it is
    // encoded with the new one.
    DecodeRecordSlot(slot, RecordSlotKey(oldKey, car), name, time);
    slot = EncodeRecordSlot(name, time, RecordSlotKey(newKey, car));
    std::memcpy(at, slot.data(), slot.size());
  }
}

}  // namespace dravo::shared
