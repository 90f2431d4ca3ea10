/*
 * Copies a picture block by block onto a canvas at a pace set by the clock, then shows the whole
 * picture until the player closes it. The first show sets the start time and the timer; each tick
 * asks reveal_ for the cells now due, draws them from credits_ into canvas_ and requests a repaint
 * of just those blocks. revealing_ chooses which image is painted and holds back closing until the
 * last block is in.
 */
#include "launcher/widgets/about_screen.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <cmath>
#include <random>

#include "launcher/widgets/scale_form.h"

namespace dravo::launcher {

namespace {

constexpr int kRevealWidth = AboutReveal::Columns * AboutReveal::CellSize;  // 800
constexpr int kRevealHeight = AboutReveal::Rows * AboutReveal::CellSize;    // 600
constexpr int kOuterWidth = 804;  // like the main menu
constexpr int kOuterHeight = 604;

// The engine is held by shared_ptr so that copies of the returned function continue one sequence
// instead of each repeating it.
std::function<int()> SeededRandom() {
  auto engine = std::make_shared<std::mt19937>(std::random_device{}());
  return [engine] { return std::uniform_int_distribution<int>(0, AboutReveal::Cells - 1)(*engine); };
}

}  // namespace

AboutScreen::AboutScreen(QWidget* parent, const QImage& credits, const ControlContext* context,
                         platform::Clock& clock, std::function<int()> random)
    : QDialog(parent),
      credits_(credits),
      canvas_(kRevealWidth, kRevealHeight, QImage::Format_RGB32),
      context_(context),
      clock_(clock),
      random_(random ? std::move(random) : SeededRandom()) {
  canvas_.fill(Qt::black);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  timer_.setTimerType(Qt::PreciseTimer);
  // At 8000 blocks a second a 4 ms tick brings about 32 blocks. A late tick loses none, because
  // the number due comes from the elapsed time and not from counting ticks.
  timer_.setInterval(4);
  connect(&timer_, &QTimer::timeout, this, &AboutScreen::RevealMore);

  // A screen exactly 800 pixels wide gets the whole screen; any other the
  // main menu's size, centred.
  QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  if (screen && screen->geometry().width() == kRevealWidth) {
    setWindowState(Qt::WindowMaximized);
  } else {
    winId();  // lets the window system tell its frame
    const QSize frame = frameGeometry().size() - geometry().size();
    // resize() sets the size without the frame. With a frame adding 16 x 39, the inside becomes
    // 788 x 565 and the outside stays 804 x 604.
    resize(kOuterWidth - frame.width(), kOuterHeight - frame.height());
    if (screen) {
      const QRect area = screen->availableGeometry();
      move(area.center() - QPoint(kOuterWidth / 2, kOuterHeight / 2));
    }
  }
}

double AboutScreen::Elapsed() {
  return std::abs(static_cast<double>(clock_.Counter() - start_)) / static_cast<double>(clock_.Frequency());
}

void AboutScreen::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Showing the window again keeps the first start time and the blocks already drawn.
  if (started_) return;
  started_ = true;
  start_ = clock_.Counter();
  RevealMore();  // the first block at once
  timer_.start();
}

void AboutScreen::RevealMore() {
  if (!revealing_) return;
  const std::vector<int> cells = reveal_.Advance(Elapsed(), random_);
  if (!cells.empty()) {
    QPainter p(&canvas_);
    for (int cell : cells) {
      const AboutReveal::CellRect r = AboutReveal::RectOf(cell);
      const QRect block(r.x, r.y, AboutReveal::CellSize, AboutReveal::CellSize);
      p.drawImage(block, credits_, block);
      update(block);
    }
  }
  if (reveal_.Done()) {
    timer_.stop();
    revealing_ = false;
    update();  // the whole picture from now on
  }
}

void AboutScreen::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  PaintArtFor(p, *this);
  // WA_OpaquePaintEvent stops Qt from clearing the background, so parts the picture does not cover
  // must be filled here.
  p.fillRect(event->rect(), Qt::black);
  p.drawImage(0, 0, revealing_ ? canvas_ : credits_);
}

void AboutScreen::CloseByPlayer() {
  if (revealing_ || closing_) return;
  // Set before accept(), since hiding the window can deactivate it and lead back here; the click
  // would otherwise sound twice.
  closing_ = true;
  if (context_) context_->Click();
  accept();
}

void AboutScreen::mousePressEvent(QMouseEvent*) { CloseByPlayer(); }

void AboutScreen::keyPressEvent(QKeyEvent*) { CloseByPlayer(); }  // not QDialog's Escape/Enter handling

bool AboutScreen::event(QEvent* event) {
  if (event->type() == QEvent::WindowDeactivate) CloseByPlayer();
  return QDialog::event(event);
}

}  // namespace dravo::launcher
