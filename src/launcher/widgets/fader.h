// Fader: the launcher's 120 x 20 slider with integer positions 0..Max, driven
// by mouse or arrow keys. Tells its host about every change through Change.
#pragma once
#include <QImage>
#include <QWidget>

#include "launcher/widgets/menu_sounds.h"

namespace dravo::launcher {

class Fader : public QWidget {
  Q_OBJECT
 public:
  // `track` is the 120 x 20 face, `knob` the knob picture; `context` may be null.
  Fader(QWidget* parent, const QImage& track, const QImage& knob, const ControlContext* context);

  int Value() const;
  // Does nothing when v equals the stored value; otherwise limits v to 0..Max,
  // places the knob, raises Change and plays the click.
  void SetValue(int v);
  int Max() const;
  void SetMax(int max);  // below 1 becomes 1; lowers Value through SetValue

 signals:
  // After every write of Value that passed the comparison, and once when the
  // control is first shown.
  void Change();
  // ...
};

}  // namespace dravo::launcher
