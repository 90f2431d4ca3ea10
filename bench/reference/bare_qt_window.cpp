// The yardstick of the launcher's start-up, memory and idle figures: a bare
// 800 x 600 Qt Widgets window with nothing in it, started and shown as the
// launcher's menu is. It prints "bare: painted" to standard error once its
// first paint event has run, then ends at the next turn of its event loop;
// with --stay it stays open (for memory and idle readings) until terminated.
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>

namespace {

class BareWindow final : public QWidget {
 public:
  explicit BareWindow(bool stay) : stay_(stay) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (painted_) return;
    painted_ = true;
    std::fputs("bare: painted\n", stderr);
    std::fflush(stderr);
    if (!stay_) QTimer::singleShot(0, qApp, [] { QApplication::exit(0); });
  }

 private:
  bool stay_;
  bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
  QApplication app(argc, argv);
  BareWindow window(stay);
  window.setWindowTitle("bare");
  window.resize(800, 600);
  window.show();
  return app.exec();
}
