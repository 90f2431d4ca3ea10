#include "launcher/preview/car_view.h"

#include <QSurfaceFormat>

#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPixmap>
#include <QTime>
#include <cmath>

namespace dravo::launcher {

namespace {

double SystemSecondsSinceMidnight() { return QTime::currentTime().msecsSinceStartOfDay() / 1000.0; }

int16_t RoundToInt16(double v) {
  const double r = std::nearbyint(v);
  if (r > 32767) return 32767;
  if (r < -32768) return -32768;
  return static_cast<int16_t>(r);
}

}  // namespace

void UseFixedFunctionGl() {
  QSurfaceFormat format;
  format.setVersion(2, 1);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setDepthBufferSize(24);
  QSurfaceFormat::setDefaultFormat(format);
}

CarView::CarView(const LauncherPlatform& platform, QWidget* parent)
    : QOpenGLWidget(parent), secondsSinceMidnight_(platform.secondsSinceMidnight) {
  if (!secondsSinceMidnight_) secondsSinceMidnight_ = SystemSecondsSinceMidnight;
  renderer_.appFolder = platform.appFolder;
  renderer_.makeDevice = [](int w, int h) { return gfx::CreateContextDevice(w, h); };

  timer_.setInterval(TimerIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &CarView::Tick);

  banner_ = new QLabel(this);
  banner_->setObjectName("Picture1");
  banner_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  banner_->setAttribute(Qt::WA_TransparentForMouseEvents);  // drags over the banner still turn the car
  banner_->hide();
  PlaceBanner();
}

CarView::~CarView() {
  if (context()) disconnect(context(), nullptr, this, nullptr);
  timer_.stop();
  if (renderer_.device && isValid()) {
    makeCurrent();
    ReleasePreview(renderer_);
    doneCurrent();
  }
  // Without a GL context there is nothing the device could release anyway.
}

void CarView::D3D_Init() {
  initRequested_ = true;
  if (isValid()) {  // otherwise the first paint creates it
    makeCurrent();
    CreateDevice();
    doneCurrent();
  }
  timer_.start();
  update();
}

void CarView::D3D_Close() {
  timer_.stop();
  keptTurn_.reset();
  initRequested_ = false;
  haveMesh_ = false;
  if (isValid()) {
    makeCurrent();
    ReleasePreview(renderer_);
    doneCurrent();
  } else {
    ReleasePreview(renderer_);
  }
  update();
}

void CarView::SetBackColor(uint32_t bgr) {
  SetPreviewBackColor(renderer_, bgr);
  update();
}

void CarView::SetSelectedCar(int selectedCar) { selectedCar_ = selectedCar; }

void CarView::SetMeshName(const std::filesystem::path& base) {
  meshBase_ = base;
  haveMesh_ = true;
  if (renderer_.device && isValid()) {
    makeCurrent();
    LoadCar();
    doneCurrent();
  }
  update();
}

void CarView::SetMeshName(const QString& base) {
  // The game writes its paths with '\' as often as with '/'.
  QString path = base;
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  SetMeshName(std::filesystem::path(path.toStdString()));
}

void CarView::SetLocked(bool locked) { banner_->setVisible(locked); }

bool CarView::Locked() const { return banner_->isVisibleTo(this); }

void CarView::SetLockPicture(const QImage& picture) {
  banner_->setPixmap(QPixmap::fromImage(picture));
}

void CarView::initializeGL() {
  connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &CarView::ContextGoing,
          Qt::UniqueConnection);
}

void CarView::CreateDevice() {
  const qreal ratio = devicePixelRatioF();
  CreatePreviewDevice(renderer_, RoundToInt16(width() * ratio), RoundToInt16(height() * ratio));
  if (keptTurn_) {
    renderer_.previewYaw = keptTurn_->first;
    renderer_.previewPitch = keptTurn_->second;
    keptTurn_.reset();
  }
  UpdateLight();  // lit from the first frame, not only after the first tick
  if (haveMesh_) LoadCar();
}

void CarView::LoadCar() { LoadPreviewCar(renderer_, meshBase_, selectedCar_); }

void CarView::ContextGoing() {
  // A new context (the widget moved to another window) gets a new device at
  // its first paint, with the same car and the same turn.
  if (!renderer_.device) return;
  keptTurn_ = {renderer_.previewYaw, renderer_.previewPitch};
  makeCurrent();
  ReleasePreview(renderer_);
  doneCurrent();
}

void CarView::paintGL() {
  // A device asked for before the widget had its GL context is made here.
  if (initRequested_ && !renderer_.device) CreateDevice();
  if (renderer_.device) {
    if (renderer_.previewReady && RenderPreviewFrame(renderer_)) return;
    try {
      renderer_.device->Clear(true, true, 0xFF000000u | renderer_.clearColor, 1.0f);
    } catch (...) {
    }
    return;
  }
  // No device (before D3D_Init, after D3D_Close): just the background.
  QOpenGLFunctions* gl = context()->functions();
  const uint32_t c = renderer_.clearColor;
  gl->glClearColor(static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                   static_cast<float>(c & 0xFF) / 255.0f, 1.0f);
  gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void CarView::resizeEvent(QResizeEvent* event) {
  QOpenGLWidget::resizeEvent(event);
  PlaceBanner();
}

void CarView::PlaceBanner() { banner_->setGeometry(0, (height() - BannerHeight) / 2, width(), BannerHeight); }

void CarView::mousePressEvent(QMouseEvent* event) {
  if (event->buttons() == Qt::LeftButton) {
    const QPointF p = event->position();
    lastMouseX_ = RoundToInt16(p.x());
    lastMouseY_ = RoundToInt16(p.y());
  }
}

void CarView::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() != Qt::LeftButton) return;
  const QPointF p = event->position();
  const int16_t x = RoundToInt16(p.x()), y = RoundToInt16(p.y());
  // Right turns the car one way, down raises the camera.
  RotatePreview(renderer_, static_cast<float>(x - lastMouseX_) / -50.0f,
                static_cast<float>(y - lastMouseY_) / 50.0f);
  if (renderer_.previewReady) update();
  lastMouseX_ = x;
  lastMouseY_ = y;
}

void CarView::UpdateLight() {
  const LightXZ l = LightForTimeOfDay(secondsSinceMidnight_());
  SetLightDirection(renderer_, l.x, l.z);
}

void CarView::Tick() {
  UpdateLight();
  if (renderer_.previewReady) update();
}

}  // namespace dravo::launcher
