/*
 * Runs a nested modal loop that turns one key press into a virtual-key code. Key events pass from
 * event() to keyPressEvent(), where KeyCaptureKey decides whether the window closes, and the
 * answer travels back to Capture through captured_. A timer blinks the frame meanwhile.
 */
#include "launcher/options/key_capture.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include "launcher/options/options_rules.h"
#include "platform/input/keyboard_qt.h"

namespace dravo::launcher {

namespace {
QColor ToQColor(Rgb c) { return QColor(c.r, c.g, c.b); }
}  // namespace

KeyCapture::KeyCapture(QWidget* owner) : FramedWindow(owner, "frmKeyb", KeyCaptureOuterWidth, KeyCaptureOuterHeight) {
  QPixmap background(Client()->size());
  background.fill(ToQColor(KeyCaptureBackground));
  SetBackground(background);
  frame_ = new ShapeWidget(Client(), "Shape1", QRect(8, 8, 337, 41), Qt::black);
  prompt_ = AddLabel(Client(), "Label1", "", 24, 12, 305, 33, "Comic Sans MS", 15.75, Qt::AlignHCenter | Qt::AlignTop);
  blink_ = new QTimer(this);
  blink_->setObjectName("Timer1");
  blink_->setInterval(KeyCaptureBlinkMs);
  connect(blink_, &QTimer::timeout, this, [this] { Blink(); });
  blink_->start();
}

// The answer is reset before the loop starts, so a window that ends without taking a key reports
// -1 and not the key of an earlier call.
int KeyCapture::Capture(const std::string& action) {
  prompt_->setText(QString::fromStdString(KeyCapturePrompt(action)));
  captured_ = -1;
  exec();
  return captured_;
}

int KeyCapture::Run(const std::string& action, QWidget* owner) {
  KeyCapture window(owner);
  return window.Capture(action);
}

QString KeyCapture::Prompt() const { return prompt_->text(); }

void KeyCapture::Blink() {
  frame_->SetBorder(frame_->Border() == QColor(Qt::black) ? ToQColor(KeyCaptureFrameLit) : QColor(Qt::black));
}

// Key presses are handed over before the base class sees them, because Qt would otherwise use Tab
// and Backtab to move the focus.
bool KeyCapture::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    keyPressEvent(static_cast<QKeyEvent*>(e));
    return true;
  }
  return FramedWindow::event(e);
}

void KeyCapture::keyPressEvent(QKeyEvent* e) {
  e->accept();
  const KeyCaptureStep step = KeyCaptureKey(platform::VirtualKeyForQtEvent(*e));
  // An ignored key leaves the window open and waiting; Cancel goes on below and stores its -1.
  if (step.outcome == KeyCaptureOutcome::Ignore) return;
  captured_ = step.code;
  accept();
}

void KeyCapture::closeEvent(QCloseEvent* e) {
  // Closed by the desktop: the same as Escape.
  captured_ = -1;
  FramedWindow::closeEvent(e);
}

}  // namespace dravo::launcher
