// The top-down view of the track grid: draws the editor's document and turns
// mouse strokes into edit commands of the chosen tool. Row 63 is at the top,
// as in the track pictures.
#pragma once
#include <QWidget>
#include <optional>

#include "track_edits.h"

namespace dravo::editor {

// What a left click does: paint a cell kind, or work on trees.
struct Tool {
  enum Kind { PaintCell, Tree } kind = PaintCell;
  uint8_t code = cell::Road;  // PaintCell
  int32_t treeKind = 0;       // Tree: the kind a click on free ground places
};

class TrackView : public QWidget {
  Q_OBJECT
 public:
  explicit TrackView(TrackEditor& editor, QWidget* parent = nullptr);

  void setTool(const Tool& tool) { tool_ = tool; }
  const Tool& tool() const { return tool_; }
  int cellSize() const { return cell_; }
  void setCellSize(int pixels);  // 4..48
  // Cells to mark (the place a failed check names).
  void setMarkedCells(std::vector<shared::CellSpot> cells, int tree);
  QSize sizeHint() const override;

  // Cell under a point of the widget, in cells (column, row), fractional.
  QPointF toCells(QPointF widgetPoint) const;
  QPointF toWidget(float column, float row) const;

 signals:
  void edited();
  void hovered(int row, int column);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  void paintAt(QPointF at);

  TrackEditor& editor_;
  Tool tool_;
  int cell_ = 12;
  int margin_ = 24;
  bool stroking_ = false;
  int draggedTree_ = -1;
  std::vector<shared::CellSpot> marked_;
  int markedTree_ = -1;
};

// Colours of the view and the palette (close to the menu's track pictures).
QColor GrassColour(const std::string& textureSet);
void DrawCell(class QPainter& p, const QRectF& r, uint8_t code, const QColor& grass);

}  // namespace dravo::editor
