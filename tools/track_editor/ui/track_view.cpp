/*
 * Draws the editor's track grid and turns mouse input into calls on the shared TrackEditor, whose
 * content paintEvent reads back. Grid positions are fractional cells with rows growing upwards,
 * while widget pixels grow downwards; toCells and toWidget convert between the two for drawing and
 * hit testing. A left press opens a stroke for painting or for dragging a tree, moves feed it, and
 * the release closes it. Signals report edits and the hovered cell.
 */
#include "track_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace dravo::editor {

QColor GrassColour(const std::string& set) {
  if (set == "desert") return QColor(0xC8A468);
  if (set == "frost") return QColor(0xDDE6F0);
  if (set == "autumn") return QColor(0x8A7A34);
  return QColor(0x4E8A34);
}

// Leaves the painter with no pen and, for some codes, a new brush, so callers must set their own
// before they draw outlines or text.
void DrawCell(QPainter& p, const QRectF& r, uint8_t code, const QColor& grass) {
  const QColor road(0x4A4E54), outside(0x2A3444), house(0xA84A34), door(0xF2E2B0);
  const QPointF tl = r.topLeft(), tr = r.topRight(), bl = r.bottomLeft(), br = r.bottomRight();
  p.setPen(Qt::NoPen);
  // Tested first so that codes past the last building code show as outside; the final branch can
  // then take what is left as houses.
  if (code == cell::Empty || code > cell::BuildingLast) {
    p.fillRect(r, outside);
  } else if (code == cell::Grass) {
    p.fillRect(r, grass);
  } else if (code == cell::Road) {
    p.fillRect(r, road);
  } else if (code == cell::Checkpoint) {
    p.fillRect(r, QColor(0xF0D020));
  } else if (cell::IsArrow(code)) {
    // Chequered square with the driving direction (4 up, 5 right, 6 down, 7 left).
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j)
        p.fillRect(QRectF(r.x() + i * r.width() / 2, r.y() + j * r.height() / 2, r.width() / 2, r.height() / 2),
                   (i + j) % 2 ? QColor(0x101010) : QColor(0xFFFFFF));
    const QPointF c = r.center();
    const double s = r.width() * 0.42;
    const double angle = (code - cell::ArrowFirst) * M_PI / 2;  // clockwise from up
    // fwd runs along the driving direction and side to its right, in pixels from the centre. For
    // code 5 with ArrowFirst 4 the angle is 90 degrees, so pt(s, 0) lies s to the right of the
    // centre.
    auto pt = [&](double fwd, double side) {
      return QPointF(c.x() + std::sin(angle) * fwd + std::cos(angle) * side,
                     c.y() - std::cos(angle) * fwd + std::sin(angle) * side);
    };
    QPolygonF arrow{pt(s, 0), pt(-s * 0.6, s * 0.7), pt(-s * 0.6, -s * 0.7)};
    p.setBrush(QColor(0xE03020));
    p.drawPolygon(arrow);
  } else if (cell::IsDiagonal(code)) {
    p.fillRect(r, grass);
    QPolygonF tri;
    if (code == 8) tri = {bl, tl, tr};   // road in the upper-left half
    if (code == 9) tri = {tl, tr, br};   // upper right
    if (code == 10) tri = {tr, br, bl};  // lower right
    if (code == 11) tri = {br, bl, tl};  // lower left
    p.setBrush(road);
    p.drawPolygon(tri);
  } else {
    p.fillRect(r, house);
    // The door side: 12 up, 13 right, 14 down, 15 left.
    const double t = std::max(1.5, r.width() * 0.18);
    QRectF d;
    if (code == 12) d = QRectF(r.x() + r.width() * 0.3, r.y(), r.width() * 0.4, t);
    if (code == 13) d = QRectF(r.right() - t, r.y() + r.height() * 0.3, t, r.height() * 0.4);
    if (code == 14) d = QRectF(r.x() + r.width() * 0.3, r.bottom() - t, r.width() * 0.4, t);
    if (code == 15) d = QRectF(r.x(), r.y() + r.height() * 0.3, t, r.height() * 0.4);
    p.fillRect(d, door);
  }
}

TrackView::TrackView(TrackEditor& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
  // Without tracking, Qt sends move events only while a button is down, and hovered would stay
  // silent between clicks.
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCellSize(cell_);
}

void TrackView::setCellSize(int pixels) {
  cell_ = std::clamp(pixels, 4, 48);
  setFixedSize(sizeHint());
  update();
}

QSize TrackView::sizeHint() const { return QSize(kCells * cell_ + 2 * margin_, kCells * cell_ + 2 * margin_); }

// A negative tree means none is marked. The index is checked again at paint time, as trees may
// have been deleted since.
void TrackView::setMarkedCells(std::vector<shared::CellSpot> cells, int tree) {
  marked_ = std::move(cells);
  markedTree_ = tree;
  update();
}

QPointF TrackView::toCells(QPointF w) const {
  // Undoes toWidget. With 12-pixel cells and a margin of 24, the point (42, 30) gives column 1.5
  // and row kCells - 0.5, half way up the top row.
  return QPointF((w.x() - margin_) / cell_, kCells - (w.y() - margin_) / cell_);
}

QPointF TrackView::toWidget(float column, float row) const {
  return QPointF(margin_ + column * cell_, margin_ + (kCells - row) * cell_);
}

void TrackView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0x1A2230));
  const TrackContent& c = editor_.Content();
  const QColor grass = GrassColour(c.textureSet);
  for (int row = 0; row < kCells; ++row)
    for (int col = 0; col < kCells; ++col) {
      // A cell spans row to row + 1 upwards, so its upper edge on screen is row + 1.
      const QPointF tl = toWidget(static_cast<float>(col), row + 1.0f);
      DrawCell(p, QRectF(tl, QSizeF(cell_, cell_)), c.cells[row][col], grass);
    }
  // Faint grid, stronger every 8 cells, with row and column numbers.
  for (int i = 0; i <= kCells; ++i) {
    p.setPen(QPen(QColor(0, 0, 0, i % 8 == 0 ? 110 : 35), 1));
    p.drawLine(toWidget(static_cast<float>(i), 0), toWidget(static_cast<float>(i), kCells));
    p.drawLine(toWidget(0, static_cast<float>(i)), toWidget(kCells, static_cast<float>(i)));
  }
  p.setPen(QColor(0xB0B8C8));
  QFont f = font();
  f.setPixelSize(10);
  p.setFont(f);
  for (int i = 0; i < kCells; i += 8) {
    const QPointF col = toWidget(i + 0.5f, kCells);
    p.drawText(QRectF(col.x() - 12, 4, 24, margin_ - 6), Qt::AlignCenter, QString::number(i));
    const QPointF row = toWidget(0, i + 0.5f);
    p.drawText(QRectF(0, row.y() - 8, margin_ - 4, 16), Qt::AlignRight | Qt::AlignVCenter, QString::number(i));
  }
  // Trees: darker first kind, lighter second kind.
  p.setRenderHint(QPainter::Antialiasing);
  const double radius = std::max(2.0, cell_ * 0.45);
  for (size_t i = 0; i < c.trees.size(); ++i) {
    const Tree& t = c.trees[i];
    const QPointF at = toWidget(t.Column(), t.Row());
    p.setPen(QPen(QColor(0x0C200E), 1));
    p.setBrush(t.kind == 0 ? QColor(0x1E5026) : QColor(0x5AA040));
    p.drawEllipse(at, radius, radius);
    if (static_cast<int>(i) == draggedTree_) {
      p.setPen(QPen(Qt::white, 2));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(at, radius + 2, radius + 2);
    }
  }
  // What the failed check names.
  p.setPen(QPen(QColor(0xFF3030), 3));
  p.setBrush(Qt::NoBrush);
  for (const shared::CellSpot& m : marked_)
    p.drawRect(QRectF(toWidget(static_cast<float>(m.column), m.row + 1.0f), QSizeF(cell_, cell_)).adjusted(-2, -2, 2, 2));
  if (markedTree_ >= 0 && markedTree_ < static_cast<int>(c.trees.size())) {
    const Tree& t = c.trees[markedTree_];
    QPointF at = toWidget(t.Column(), t.Row());
    // A tree beyond the widget's edge would have its ring cut away; clamping the centre keeps part
    // of the ring in sight.
    at.setX(std::clamp(at.x(), 4.0, width() - 4.0));
    at.setY(std::clamp(at.y(), 4.0, height() - 4.0));
    p.drawEllipse(at, radius + 4, radius + 4);
  }
}

void TrackView::paintAt(QPointF at) {
  const QPointF c = toCells(at);
  // floor, not a bare cast: a cast turns -0.3 into 0 and would paint column 0 from a click in the
  // margin.
  const int col = static_cast<int>(std::floor(c.x())), row = static_cast<int>(std::floor(c.y()));
  if (editor_.PaintCell(row, col, tool_.code)) emit edited();
}

void TrackView::mousePressEvent(QMouseEvent* e) {
  const QPointF c = toCells(e->position());
  if (tool_.kind == Tool::Tree) {
    const int hit = editor_.TreeAt(static_cast<float>(c.x()), static_cast<float>(c.y()));
    if (e->button() == Qt::RightButton) {
      if (hit >= 0 && editor_.DeleteTree(hit)) emit edited();
      return;
    }
    if (e->button() != Qt::LeftButton) return;
    // A tree under the pointer takes precedence over placing a new one. The press itself moves
    // nothing; the mouse moves that follow do.
    if (hit >= 0) {
      draggedTree_ = hit;  // drag it
      editor_.BeginStroke("Move tree");
    } else if (editor_.PlaceTree(tool_.treeKind, static_cast<float>(c.x()), static_cast<float>(c.y())) >= 0) {
      emit edited();
    }
    update();
    return;
  }
  if (e->button() != Qt::LeftButton) return;
  stroking_ = true;
  editor_.BeginStroke("Paint " + std::string(CellKindName(tool_.code)));
  paintAt(e->position());
}

void TrackView::mouseMoveEvent(QMouseEvent* e) {
  const QPointF c = toCells(e->position());
  // toCells gives x as the column and y as the row, while the signal takes the row first. Over the
  // margin the values lie outside 0 to kCells - 1.
  emit hovered(static_cast<int>(std::floor(c.y())), static_cast<int>(std::floor(c.x())));
  if (stroking_) paintAt(e->position());
  if (draggedTree_ >= 0 && editor_.MoveTree(draggedTree_, static_cast<float>(c.x()), static_cast<float>(c.y())))
    emit edited();
}

void TrackView::mouseReleaseEvent(QMouseEvent*) {
  // The flags are read before they are cleared, so a release after a click that just placed or
  // deleted a tree ends no stroke.
  if (stroking_ || draggedTree_ >= 0) editor_.EndStroke();
  stroking_ = false;
  draggedTree_ = -1;
  update();
}

}  // namespace dravo::editor
