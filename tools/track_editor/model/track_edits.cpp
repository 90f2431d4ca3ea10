/*
 * Carries out the edit commands on one track document and keeps their undo history. A command
 * hands its change to Apply, which runs it on the live content, compares the result with a copy
 * taken before, and records a step holding both whole states only when they differ. Undo and redo
 * copy one of those states back and move a position through the step list. Within a stroke, the
 * first change adds a step and the later ones extend it.
 */
#include "track_edits.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace dravo::editor {

const std::vector<CellKind>& CellKinds() {
  static const std::vector<CellKind> kinds = {
      {cell::Grass, "Grass"},
      {cell::Road, "Road"},
      {cell::Checkpoint, "Checkpoint"},
      {4, "Start/finish, driving up"},
      {5, "Start/finish, driving right"},
      {6, "Start/finish, driving down"},
      {7, "Start/finish, driving left"},
      {8, "Half road, upper left"},
      {9, "Half road, upper right"},
      {10, "Half road, lower right"},
      {11, "Half road, lower left"},
      {12, "House, door up"},
      {13, "House, door right"},
      {14, "House, door down"},
      {15, "House, door left"},
      {cell::Empty, "Outside"},
  };
  return kinds;
}

const char* CellKindName(uint8_t code) {
  for (const CellKind& k : CellKinds())
    if (k.code == code) return k.name;
  return "Unknown cell";
}

TrackEditor::TrackEditor(TrackDocument doc) : doc_(std::move(doc)) {}

// Runs `change` on the live content; a change that returns false must have left it untouched,
// since nothing is rolled back here. Painting a cell with the code it already has counts as no
// change, so the redo steps survive it.
template <class Change>
bool TrackEditor::Apply(const std::string& name, Change&& change) {
  TrackContent before = doc_.content;
  if (!change(doc_.content)) return false;
  if (doc_.content == before) return false;
  if (inStroke_ && strokeOpen_ && position_ == steps_.size() && position_ > 0) {
    steps_.back().after = doc_.content;  // the stroke's step grows
    // The saved state was this step before it grew and is no longer in the history, so no position
    // may count as saved.
    if (savedPosition_ == position_) savedPosition_ = std::numeric_limits<size_t>::max();
    return true;
  }
  // The redo steps are about to be dropped, and a saved state among them with them. Saved at 5,
  // undone to 3, then two new edits: position_ is 5 again, and without this reset the different
  // content would pass as saved.
  if (savedPosition_ > position_) savedPosition_ = std::numeric_limits<size_t>::max();
  steps_.resize(position_);
  steps_.push_back({inStroke_ ? stroke_ : name, std::move(before), doc_.content});
  position_ = steps_.size();
  if (inStroke_) strokeOpen_ = true;
  return true;
}

namespace {
bool InField(int row, int column) { return row >= 0 && column >= 0 && row < kCells && column < kCells; }
// Takes column before row, the reverse of the int overload; only the argument types choose between
// the two.
bool InField(float column, float row) {
  // The race's own rule: where the rounded file position still shades four grid corners.
  Tree t = Tree::AtCell(0, column, row);
  return shared::TreeInsideField(t.x, shared::kTrackUnitsPerSide - t.fileZ);
}
}  // namespace

bool TrackEditor::PaintCell(int row, int column, uint8_t code) {
  return Apply("Paint " + std::string(CellKindName(code)), [&](TrackContent& c) {
    if (!InField(row, column)) return false;
    c.cells[row][column] = code;
    return true;
  });
}

// The corners may come in any order and lie outside the grid: rows 5 and -3 fill rows 0 to 5. A
// rectangle wholly outside runs no loop, so Apply sees no change and returns false.
bool TrackEditor::FillCells(int row0, int column0, int row1, int column1, uint8_t code) {
  return Apply("Fill " + std::string(CellKindName(code)), [&](TrackContent& c) {
    for (int r = std::max(0, std::min(row0, row1)); r <= std::min(kCells - 1, std::max(row0, row1)); ++r)
      for (int col = std::max(0, std::min(column0, column1)); col <= std::min(kCells - 1, std::max(column0, column1));
           ++col)
        c.cells[r][col] = code;
    return true;
  });
}

int TrackEditor::PlaceTree(int32_t kind, float column, float row) {
  // Saving uses the tree count as the record key, an int16_t, so the count must not pass 32767.
  if (!InField(column, row) || doc_.content.trees.size() >= 32767) return -1;
  const bool placed = Apply("Place tree", [&](TrackContent& c) {
    c.trees.push_back(Tree::AtCell(kind, column, row));
    return true;
  });
  return placed ? static_cast<int>(doc_.content.trees.size()) - 1 : -1;
}

bool TrackEditor::MoveTree(int index, float column, float row) {
  if (!InField(column, row)) return false;
  return Apply("Move tree", [&](TrackContent& c) {
    if (index < 0 || index >= static_cast<int>(c.trees.size())) return false;
    c.trees[index] = Tree::AtCell(c.trees[index].kind, column, row);
    return true;
  });
}

// The trees behind the deleted one move down by one, so indices a caller holds for them go stale.
bool TrackEditor::DeleteTree(int index) {
  return Apply("Delete tree", [&](TrackContent& c) {
    if (index < 0 || index >= static_cast<int>(c.trees.size())) return false;
    c.trees.erase(c.trees.begin() + index);
    return true;
  });
}

bool TrackEditor::SetTreeKind(int index, int32_t kind) {
  return Apply("Change tree kind", [&](TrackContent& c) {
    if (index < 0 || index >= static_cast<int>(c.trees.size())) return false;
    c.trees[index].kind = kind;
    return true;
  });
}

bool TrackEditor::SetTextureSet(const std::string& name) {
  return Apply("Texture set " + name, [&](TrackContent& c) {
    if (name.empty() || name.size() > 16) return false;
    c.textureSet = name;
    return true;
  });
}

bool TrackEditor::SetFogLevel(int16_t level) {
  return Apply("Fog level", [&](TrackContent& c) {
    c.fogLevel = level;
    return true;
  });
}

int TrackEditor::TreeAt(float column, float row, float radius) const {
  int best = -1;
  float bestD = radius * radius;
  const auto& trees = doc_.content.trees;
  for (size_t i = 0; i < trees.size(); ++i) {
    const float dx = trees[i].Column() - column, dz = trees[i].Row() - row;
    const float d = dx * dx + dz * dz;
    // Distances are compared squared: a radius of 0.5 gives 0.25, and a tree exactly that far away
    // still counts. With `<=`, the later of two equally near trees wins.
    if (d <= bestD) best = static_cast<int>(i), bestD = d;
  }
  return best;
}

void TrackEditor::BeginStroke(const std::string& name) {
  inStroke_ = true;
  strokeOpen_ = false;
  stroke_ = name;
}

void TrackEditor::EndStroke() { inStroke_ = strokeOpen_ = false; }

bool TrackEditor::Undo() {
  if (!CanUndo()) return false;
  // Without this, commands still arriving from a held mouse button could grow a step that undo or
  // redo has just passed.
  EndStroke();
  doc_.content = steps_[--position_].before;
  return true;
}

bool TrackEditor::Redo() {
  if (!CanRedo()) return false;
  EndStroke();
  doc_.content = steps_[position_++].after;
  return true;
}

}  // namespace dravo::editor
