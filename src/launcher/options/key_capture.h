// The small window that asks for the key of one race control: "Press Accel
// Key" in a blinking frame. It takes only keys with a name in the key-name
// table, treats Escape as a cancel and closes as soon as it has an answer.
#pragma once
#include <QTimer>
#include <string>

#include "launcher/shell/dialog_windows.h"

class QLabel;

namespace dravo::launcher {

class KeyCapture final : public FramedWindow {  // frmKeyb
 public:
  explicit KeyCapture(QWidget* owner = nullptr);

  // Shows the window modally until an answer comes: the virtual-key code of
  // the pressed key (0..255), or -1 for Escape.
  int Capture(const std::string& action);
  // Builds a window, asks once and throws the window away.
  static int Run(const std::string& action, QWidget* owner);

  QString Prompt() const;
  QColor FrameColour() const { return frame_->Border(); }
  // One tick of the 500 ms blink: black <-> (164, 164, 255).
  void Blink();

 protected:
  bool event(QEvent* e) override;  // every key, Tab included, is a candidate
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  QLabel* prompt_;
  ShapeWidget* frame_;
  QTimer* blink_;
  int captured_ = -1;
};

}  // namespace dravo::launcher
