/*
 * Shows a car preview by rendering into an off-screen canvas and painting a copy of the result on
 * the widget. State changes go through PictureChanged, which marks picture_ stale and asks for a
 * repaint. The next paintEvent or GrabPicture then runs DrawPicture once, however many changes
 * came before. CreateDevice is the single place that builds the device, and it replays what was
 * remembered: the kept turn, the light and the chosen car. Device work sits between
 * canvas_.MakeCurrent and canvas_.DoneCurrent.
 */
#include "launcher/preview/car_view.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSurfaceFormat>
#include <QTime>
#include <cmath>

namespace dravo::launcher {

namespace {

double SystemSecondsSinceMidnight() { return QTime::currentTime().msecsSinceStartOfDay() / 1000.0; }

// Halves go to the even neighbour in the default rounding mode, so 2.5 gives 2 and 3.5 gives 4.
// The range is clamped before the cast because converting an out-of-range double is undefined.
int16_t RoundToInt16(double v) {
  const double r = std::nearbyint(v);
  if (r > 32767) return 32767;
  if (r < -32768) return -32768;
  return static_cast<int16_t>(r);
}

QColor RgbColour(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

// OffscreenCanvas::Create reads this default format for both its surface and its context.
void UseFixedFunctionGl() {
  QSurfaceFormat format;
  format.setVersion(2, 1);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setDepthBufferSize(24);
  QSurfaceFormat::setDefaultFormat(format);
}

CarView::CarView(const LauncherPlatform& platform, QWidget* parent)
    : QWidget(parent), secondsSinceMidnight_(platform.secondsSinceMidnight) {
  // UpdateLight calls the clock without testing it, and calling an empty std::function throws.
  if (!secondsSinceMidnight_) secondsSinceMidnight_ = SystemSecondsSinceMidnight;
  renderer_.appFolder = platform.appFolder;
  renderer_.makeDevice = [](int w, int h) { return gfx::CreateContextDevice(w, h); };
  // The picture covers the whole view: nothing beneath needs painting.
  setAttribute(Qt::WA_OpaquePaintEvent);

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
  timer_.stop();
  // The device has to go here: members are destroyed in reverse order, so canvas_ and its context
  // would be gone before renderer_.
  if (renderer_.device && canvas_.MakeCurrent()) {
    ReleasePreview(renderer_);
    canvas_.DoneCurrent();
  }
  // Without a current context there is nothing the device could release anyway.
}

void CarView::D3D_Init() {
  // Set before StartGl can run, since StartGl returns at once without it.
  initRequested_ = true;
  // D3D_Close keeps the canvas, so a later D3D_Init needs only a new device on it.
  if (canvas_.Valid() && canvas_.MakeCurrent()) {
    CreateDevice();
    canvas_.DoneCurrent();
  } else if (painted_) {
    StartGl();  // the view is on the screen already: nothing to wait for
  }
  timer_.start();
  PictureChanged();
}

void CarView::D3D_Close() {
  timer_.stop();
  // A turn still kept from a resize must not carry over into the next D3D_Init.
  keptTurn_.reset();
  initRequested_ = false;
  haveMesh_ = false;
  if (canvas_.MakeCurrent()) {
    ReleasePreview(renderer_);
    canvas_.DoneCurrent();
  } else {
    ReleasePreview(renderer_);
  }
  PictureChanged();
}

void CarView::SetBackColor(uint32_t bgr) {
  const uint32_t before = renderer_.clearColor;
  SetPreviewBackColor(renderer_, bgr);
  // Compares the converted colours, so a change in the unused top byte alone causes no repaint.
  if (renderer_.clearColor != before) PictureChanged();
}

void CarView::SetSelectedCar(int selectedCar) { selectedCar_ = selectedCar; }

void CarView::SetMeshName(const std::filesystem::path& base) {
  meshBase_ = base;
  haveMesh_ = true;
  // Without a device only the path is kept, and CreateDevice loads the car later.
  if (renderer_.device && canvas_.MakeCurrent()) {
    LoadCar();
    canvas_.DoneCurrent();
  }
  PictureChanged();
}

void CarView::SetMeshName(const QString& base) {
  // The game writes its paths with '\' as often as with '/'.
  QString path = base;
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  SetMeshName(std::filesystem::path(path.toStdString()));
}

void CarView::SetLocked(bool locked) { banner_->setVisible(locked); }

// Asks relative to the view, so the answer is right even while the view itself is hidden.
bool CarView::Locked() const { return banner_->isVisibleTo(this); }

void CarView::SetLockPicture(const QImage& picture) { banner_->setPixmap(QPixmap::fromImage(picture)); }

void CarView::StartGl() {
  // D3D_Init, the posted timer call and GrabPicture can all arrive here. The first success makes
  // the others do nothing, and a D3D_Close before the posted call cancels it.
  if (!initRequested_ || canvas_.Valid()) return;
  const qreal ratio = devicePixelRatioF();
  // The canvas is sized in device pixels: a 300 x 200 view at ratio 1.5 gets 450 x 300.
  if (!canvas_.Create(QSize(RoundToInt16(width() * ratio), RoundToInt16(height() * ratio)))) return;
  if (canvas_.MakeCurrent()) {
    CreateDevice();
    canvas_.DoneCurrent();
  }
  PictureChanged();
}

void CarView::CreateDevice() {
  CreatePreviewDevice(renderer_, canvas_.Size().width(), canvas_.Size().height());
  // Must follow CreatePreviewDevice, which puts yaw and pitch back to their starting values.
  if (keptTurn_) {
    renderer_.previewYaw = keptTurn_->first;
    renderer_.previewPitch = keptTurn_->second;
    keptTurn_.reset();
  }
  UpdateLight();  // lit from the first frame, not only after the first tick
  if (haveMesh_) LoadCar();
}

void CarView::LoadCar() { LoadPreviewCar(renderer_, meshBase_, selectedCar_); }

void CarView::PictureChanged() {
  pictureStale_ = true;
  update();
}

void CarView::DrawPicture() {
  pictureStale_ = false;
  const qreal ratio = devicePixelRatioF();
  if (renderer_.device && canvas_.MakeCurrent()) {
    // With no car loaded, or after a failed frame, the other branch clears to the background
    // instead and framesDrawn_ stays as it was.
    if (renderer_.previewReady && RenderPreviewFrame(renderer_)) {
      ++framesDrawn_;
    } else {
      try {
        renderer_.device->Clear(true, true, 0xFF000000u | renderer_.clearColor, 1.0f);
      } catch (...) {
      }
    }
    picture_ = canvas_.Read();
    canvas_.DoneCurrent();
  } else {
    // No device (before the GL start, after D3D_Close): just the background.
    picture_ = QImage(QSize(RoundToInt16(width() * ratio), RoundToInt16(height() * ratio)), QImage::Format_RGB32);
    picture_.fill(RgbColour(renderer_.clearColor));
  }
  // Lets paintEvent draw at logical size: 450 pixels at ratio 1.5 cover 300 units.
  picture_.setDevicePixelRatio(ratio);
}

QImage CarView::GrabPicture() {
  // Comes before the stale test because a successful start marks the picture stale.
  if (initRequested_ && !canvas_.Valid()) StartGl();
  if (pictureStale_) DrawPicture();
  return picture_;
}

void CarView::paintEvent(QPaintEvent*) {
  painted_ = true;
  if (initRequested_ && !canvas_.Valid() && !glStartPosted_) {
    // After this paint has reached the screen, not before it.
    glStartPosted_ = true;
    QTimer::singleShot(0, this, &CarView::StartGl);
  }
  if (pictureStale_) DrawPicture();
  QPainter p(this);
  p.drawImage(QPoint(0, 0), picture_);
}

void CarView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceBanner();
  const qreal ratio = devicePixelRatioF();
  const QSize pixels(RoundToInt16(width() * ratio), RoundToInt16(height() * ratio));
  if (canvas_.Valid() && canvas_.Size() != pixels) {
    // A new canvas of the new size, with the same car at the same turn.
    if (renderer_.device) keptTurn_ = {renderer_.previewYaw, renderer_.previewPitch};
    // The old device is released while its own context still exists, because canvas_.Create
    // destroys that context.
    if (canvas_.MakeCurrent()) {
      ReleasePreview(renderer_);
      canvas_.DoneCurrent();
    }
    // After D3D_Close the canvas still follows the size, but no device is made.
    if (canvas_.Create(pixels) && initRequested_ && canvas_.MakeCurrent()) {
      CreateDevice();
      canvas_.DoneCurrent();
    }
  }
  PictureChanged();
}

// A view 200 high puts the banner's top at 84. One lower than the banner gives a negative top,
// which cuts it at both edges.
void CarView::PlaceBanner() { banner_->setGeometry(0, (height() - BannerHeight) / 2, width(), BannerHeight); }

void CarView::mousePressEvent(QMouseEvent* event) {
  // Records where the drag starts, so the first move turns the car only by the distance since the
  // press.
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
  // Kept to see whether the drag had any effect. From pitch 0.3, 25 pixels down adds 0.5, which is
  // held at 0.7; dragging further down then draws no new frame.
  const float yaw = renderer_.previewYaw, pitch = renderer_.previewPitch;
  // Right turns the car one way, down raises the camera.
  RotatePreview(renderer_, static_cast<float>(x - lastMouseX_) / -50.0f,
                static_cast<float>(y - lastMouseY_) / 50.0f);
  if (renderer_.previewReady && (renderer_.previewYaw != yaw || renderer_.previewPitch != pitch)) PictureChanged();
  lastMouseX_ = x;
  lastMouseY_ = y;
}

// Each 55 ms tick moves the light by about 0.055 radians. The exact comparison reports no move
// when the clock returns the same time again.
bool CarView::UpdateLight() {
  const gfx::Vec3 before = renderer_.light.direction;
  const LightXZ l = LightForTimeOfDay(secondsSinceMidnight_());
  SetLightDirection(renderer_, l.x, l.z);
  const gfx::Vec3& now = renderer_.light.direction;
  return now.x != before.x || now.y != before.y || now.z != before.z;
}

void CarView::Tick() {
  // UpdateLight stands first so that the light follows the clock even while no car is loaded.
  if (UpdateLight() && renderer_.previewReady) PictureChanged();
}

}  // namespace dravo::launcher
