// Edit commands on a track document, with undo and redo. Each command is one
// undo step; a stroke (painting while the mouse button is held, dragging a
// tree) gathers its commands into one step. No window, no Qt.
#pragma once
#include <string>
#include <vector>

#include "track_document.h"

namespace dravo::editor {

// The cell kinds the palette offers, in palette order, with their names.
struct CellKind {
  uint8_t code;
  const char* name;
};
const std::vector<CellKind>& CellKinds();
const char* CellKindName(uint8_t code);

class TrackEditor {
 public:
  explicit TrackEditor(TrackDocument doc = {});

  const TrackDocument& Document() const { return doc_; }
  const TrackContent& Content() const { return doc_.content; }
  // Saving changes the record area, which is not part of undo.
  TrackDocument& DocumentForSave() { return doc_; }

  // ---- Commands: each returns false (and records nothing) when it changes nothing.
  bool PaintCell(int row, int column, uint8_t code);
  bool FillCells(int row0, int column0, int row1, int column1, uint8_t code);  // a rectangle, corners inclusive
  // New tree at a position in cells; returns its index, or -1 outside the field.
  int PlaceTree(int32_t kind, float column, float row);
  bool MoveTree(int index, float column, float row);
  bool DeleteTree(int index);
  bool SetTreeKind(int index, int32_t kind);
  bool SetTextureSet(const std::string& name);
  bool SetFogLevel(int16_t level);

  // The tree nearest to (column, row) within `radius` cells, or -1.
  int TreeAt(float column, float row, float radius = 0.5f) const;

  // Commands between BeginStroke and EndStroke make one undo step.
  void BeginStroke(const std::string& name);
  void EndStroke();

  bool CanUndo() const { return position_ > 0; }
  bool CanRedo() const { return position_ < steps_.size(); }
  std::string UndoName() const { return CanUndo() ? steps_[position_ - 1].name : ""; }
  std::string RedoName() const { return CanRedo() ? steps_[position_].name : ""; }
  bool Undo();
  bool Redo();

  // Changed since the last MarkSaved (or since it was opened).
  bool Modified() const { return position_ != savedPosition_; }
  void MarkSaved() { savedPosition_ = position_; }
  // A document that is on no disk yet (a generated track): Modified until saved.
  void MarkUnsaved() { savedPosition_ = SIZE_MAX; }

 private:
  struct Step {
    std::string name;
    TrackContent before, after;
  };
  template <class Change>
  bool Apply(const std::string& name, Change&& change);

  TrackDocument doc_;
  std::vector<Step> steps_;
  size_t position_ = 0;  // steps_[0..position_) are done
  size_t savedPosition_ = 0;  // SIZE_MAX when the saved state was dropped from the redo list
  std::string stroke_;
  bool inStroke_ = false, strokeOpen_ = false;
};

}  // namespace dravo::editor
