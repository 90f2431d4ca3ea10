// frmAbout: the credits picture, revealed in random 10 x 10 blocks over about
// 0.6 s. While it is being revealed, clicks and keys are ignored; afterwards a
// click, any key or switching to another window closes it with the click
// sound. Open it with exec() (modal) or show().
#pragma once
#include <QDialog>
#include <QImage>
#include <QTimer>
#include <functional>

#include "launcher/widgets/about_reveal.h"
#include "launcher/widgets/menu_sounds.h"
#include "platform/system/clock.h"

namespace dravo::launcher {

class AboutScreen : public QDialog {
  Q_OBJECT
 public:
  // `credits`: at least 800 x 600 (its top-left 800 x 600 is revealed, the
  // whole picture shown at the end). `clock` paces the reveal and must
  // outlive the window. `random` gives the starting cell of each block (any
  // int); empty means a seeded generator. `context` may be null (silent).
  AboutScreen(QWidget* parent, const QImage& credits, const ControlContext* context, platform::Clock& clock,
              std::function<int()> random = {});

  bool Revealing() const { return revealing_; }
  const AboutReveal& Reveal() const { return reveal_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void RevealMore();
  void CloseByPlayer();
  double Elapsed();

  QImage credits_;
  QImage canvas_;  // what has been revealed so far, 800 x 600
  const ControlContext* context_;
  platform::Clock& clock_;
  std::function<int()> random_;
  AboutReveal reveal_;
  QTimer timer_;
  int64_t start_ = 0;
  bool started_ = false;
  bool revealing_ = true;
  bool closing_ = false;
};

}  // namespace dravo::launcher
