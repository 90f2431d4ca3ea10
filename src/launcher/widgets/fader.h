// Fader: the launcher's 120 x 20 slider with integer positions 0..Max, driven
// by mouse or arrow keys. Tells its host about every change through Change.
#pragma once
#include <QImage>
#include <QPoint>
#include <QWidget>

#include "launcher/widgets/menu_sounds.h"

namespace dravo::launcher {

class Fader : public QWidget {
  Q_OBJECT
 public:
  // `track` is the 120 x 20 face, `knob` the knob picture; `context` may be null.
  // The pictures are copied; `context` must outlive the slider.
  Fader(QWidget* parent, const QImage& track, const QImage& knob, const ControlContext* context);

  int Value() const;
  // Does nothing when v equals the stored value; otherwise limits v to 0..Max,
  // places the knob, raises Change and plays the click. (So Right at Max still
  // raises Change: Max + 1 differs from the stored value before limiting.)
  void SetValue(int v);
  int Max() const;
  void SetMax(int max);  // below 1 becomes 1; lowers Value through SetValue

  // Whether the focus bar shows (the slider has the keyboard focus).
  bool FocusBarShown() const { return hasFocus(); }

 signals:
  // After every write of Value that passed the comparison, and once when the
  // control is first shown.
  void Change();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void PressAt(double x);

  QImage track_, knob_;
  const ControlContext* context_;
  int value_ = 0;
  int max_ = 1;
  bool shownOnce_ = false;
  QPoint lastDrag_{0, 0};  // whole pixels
};

}  // namespace dravo::launcher
