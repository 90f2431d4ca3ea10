// The car view on a real GL context (xcb under an X server): what the player
// sees of the shipped cars, the lock banner, mouse turning and shutdown; that
// its pictures are those of the GL widget the preview used to be; and that it
// draws only when its picture changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "launcher/launcher.h"
#include "launcher/preview/car_view.h"
#include "shared/mesh_scramble.h"
#include "platform/system/files.h"

namespace dravo::launcher {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t BackWindows = 0x00605040;  // red 0x40, green 0x50, blue 0x60
constexpr QRgb Back = 0x405060;

uint32_t Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// Pixels that differ from the background in rows y0..y1.
int CarPixels(const QImage& image, int y0, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < image.width(); ++x) n += Rgb(image, x, y) != Back;
  return n;
}

int DifferentPixels(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += Rgb(a, x, y) != Rgb(b, x, y);
  return n;
}

void Drag(QWidget* w, Qt::MouseButton button, QPoint from, QPoint to) {
  QMouseEvent press(QEvent::MouseButtonPress, from, w->mapToGlobal(from), button, button, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent move(QEvent::MouseMove, to, w->mapToGlobal(to), Qt::NoButton, button, Qt::NoModifier);
  QApplication::sendEvent(w, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, to, w->mapToGlobal(to), button, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// Lets events run until `done` holds, for at most `ms` (generous: a loaded
// machine under the sanitizers can hold the view's timer back for seconds).
template <class Done>
bool WaitUntil(Done done, int ms = 60000) {
  return QTest::qWaitFor(done, ms);
}

// The light stands where the time of day `seconds` puts it.
bool LightAt(const CarView& v, double seconds) {
  const auto& d = v.Renderer().light.direction;
  const LightXZ l = LightForTimeOfDay(seconds);
  return d.x == l.x && d.z == l.z;
}

// The preview as it was drawn before it went off screen: a GL widget whose
// own context draws the same renderer straight into the frame buffer Qt
// composes into the window. The reference for the car view's pictures.
class GlWidgetPreview final : public QOpenGLWidget {
 public:
  explicit GlWidgetPreview(const LauncherPlatform& platform) {
    renderer_.appFolder = platform.appFolder;
    renderer_.makeDevice = [](int w, int h) { return gfx::CreateContextDevice(w, h); };
    resize(256, 192);
  }
  ~GlWidgetPreview() override {
    if (renderer_.device && isValid()) {
      makeCurrent();
      ReleasePreview(renderer_);
      doneCurrent();
    }
  }
  // The picture of `view`'s car, background, turn and light.
  QImage PictureOf(const CarView& view, const fs::path& carBase, int selectedCar) {
    scene_ = &view;
    carBase_ = carBase;
    selectedCar_ = selectedCar;
    return grabFramebuffer();
  }

 protected:
  void paintGL() override {
    if (!scene_) return;  // shown before anything was asked of it
    const PreviewRenderer& seen = scene_->Renderer();
    if (!renderer_.device) CreatePreviewDevice(renderer_, width(), height());
    if (carBase_ != loadedBase_) {
      LoadPreviewCar(renderer_, carBase_, selectedCar_);
      loadedBase_ = carBase_;
    }
    renderer_.clearColor = seen.clearColor;
    renderer_.previewYaw = seen.previewYaw;
    renderer_.previewPitch = seen.previewPitch;
    renderer_.light.direction = seen.light.direction;
    ASSERT_TRUE(RenderPreviewFrame(renderer_));
  }

 private:
  PreviewRenderer renderer_;
  const CarView* scene_ = nullptr;
  fs::path carBase_, loadedBase_;
  int selectedCar_ = 0;
};

class CarViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = fs::temp_directory_path() /
           ("dravo_carview_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(app_);
    fs::create_directories(app_ / "Texture");
    fs::copy(fs::path(DRAVO_GAME_DIR) / "Cars", app_ / "Cars");
    fs::copy_file(fs::path(DRAVO_GAME_DIR) / "Texture" / "Blick.jpg", app_ / "Texture" / "Blick.jpg");
    platform_.appFolder = app_;
    platform_.secondsSinceMidnight = [this] { return seconds_; };
  }
  void TearDown() override {
    view_.reset();
    fs::remove_all(app_);
  }

  // A shown 256 x 192 view, as the main menu has it, with its device.
  CarView& MakeView() {
    view_ = std::make_unique<CarView>(platform_);
    view_->resize(256, 192);
    view_->SetBackColor(BackWindows);
    view_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
    view_->D3D_Init();
    return *view_;
  }
  void ShowCar(int selectedCar, const char* name) {
    view_->SetSelectedCar(selectedCar);
    view_->SetMeshName(app_ / "Cars" / name);
  }

  fs::path app_;
  LauncherPlatform platform_;
  double seconds_ = 1.0;
  std::unique_ptr<CarView> view_;
};

TEST_F(CarViewTest, ShowsTheArrowOnTheBackColour) {
  CarView& v = MakeView();
  ShowCar(0, "Arrow");
  ASSERT_TRUE(v.Renderer().previewReady);
  const QImage frame = v.GrabPicture();
  ASSERT_EQ(frame.size(), QSize(256, 192));
  for (QPoint corner : {QPoint(0, 0), QPoint(255, 0), QPoint(0, 191), QPoint(255, 191)})
    EXPECT_EQ(Rgb(frame, corner.x(), corner.y()), Back) << corner.x() << "," << corner.y();
  const int car = CarPixels(frame, 0, 192);
  EXPECT_GT(car, 256 * 192 / 20) << "the car covers a good part of the view";
  EXPECT_LT(car, 256 * 192 / 2);
  EXPECT_NE(Rgb(frame, 128, 96), Back) << "the car stands in the middle";
  EXPECT_FALSE(mesh::IsPlainMesh(platform::ReadFileBytes(app_ / "Cars" / "Arrow.x").value()));
}

TEST_F(CarViewTest, EachCarLooksDifferent) {
  CarView& v = MakeView();
  QImage frames[3];
  const char* names[3] = {"Arrow", "Spider", "Vulcan"};
  for (int car = 0; car < 3; ++car) {
    ShowCar(car, names[car]);
    frames[car] = v.GrabPicture();
    EXPECT_GT(CarPixels(frames[car], 0, 192), 256 * 192 / 20) << names[car];
  }
  EXPECT_GT(DifferentPixels(frames[0], frames[1]), 500);
  EXPECT_GT(DifferentPixels(frames[1], frames[2]), 500);
}

TEST_F(CarViewTest, AMeshNameWrittenWithBackslashesAndAnyCaseFindsTheCar) {
  CarView& v = MakeView();
  v.SetSelectedCar(2);
  v.SetMeshName(QString::fromStdString(app_.string()) + "\\cars\\VULCAN");
  EXPECT_GT(CarPixels(v.GrabPicture(), 0, 192), 256 * 192 / 20);
}

TEST_F(CarViewTest, LockBannerCoversTheMiddleStripWhileTheCarStillDraws) {
  CarView& v = MakeView();
  ShowCar(0, "Arrow");
  QImage lock(256, 32, QImage::Format_RGB32);
  lock.fill(QColor(200, 0, 0));
  v.SetLockPicture(lock);
  v.SetLocked(true);
  EXPECT_TRUE(v.Locked());
  EXPECT_EQ(v.Picture1()->geometry(), QRect(0, 80, 256, 32));

  const QImage seen = v.grab().toImage();
  for (int y : {80, 96, 111})
    for (int x : {0, 128, 255}) EXPECT_EQ(Rgb(seen, x, y), 0xC80000u) << x << "," << y;
  EXPECT_NE(Rgb(seen, 128, 79), 0xC80000u);
  EXPECT_NE(Rgb(seen, 128, 112), 0xC80000u);
  EXPECT_GT(CarPixels(v.GrabPicture(), 80, 112), 500) << "the car is drawn behind the banner";

  v.SetLocked(false);
  EXPECT_FALSE(v.Locked());
  EXPECT_NE(Rgb(v.grab().toImage(), 0, 96), 0xC80000u);
}

TEST_F(CarViewTest, DraggingWithTheLeftButtonTurnsTheCarOtherButtonsDoNothing) {
  CarView& v = MakeView();
  ShowCar(0, "Arrow");
  const QImage before = v.GrabPicture();

  Drag(&v, Qt::RightButton, {100, 100}, {160, 110});
  EXPECT_FLOAT_EQ(v.Renderer().previewYaw, 0.56f);
  EXPECT_FLOAT_EQ(v.Renderer().previewPitch, 0.3f);

  Drag(&v, Qt::LeftButton, {100, 100}, {150, 110});  // 50 px right, 10 px down
  EXPECT_NEAR(v.Renderer().previewYaw, 0.56f - 1.0f, 1e-6f);
  EXPECT_NEAR(v.Renderer().previewPitch, 0.3f + 0.2f, 1e-6f);
  const QImage after = v.GrabPicture();
  EXPECT_GT(DifferentPixels(before, after), 1000);

  Drag(&v, Qt::LeftButton, {100, 100}, {100, 300});  // far down: the camera stops at 0.7
  EXPECT_FLOAT_EQ(v.Renderer().previewPitch, 0.7f);
}

TEST_F(CarViewTest, TheLightCirclesWithTheTimeOfDay) {
  CarView& v = MakeView();
  ShowCar(0, "Arrow");
  EXPECT_TRUE(v.TimerRunning());
  seconds_ = 0.0;
  ASSERT_TRUE(WaitUntil([&] { return LightAt(v, seconds_); })) << "the timer moves the light";
  const QImage morning = v.GrabPicture();
  EXPECT_NEAR(v.Renderer().light.direction.z, 1.0f, 1e-6f);
  seconds_ = 3.14159265;
  ASSERT_TRUE(WaitUntil([&] { return LightAt(v, seconds_); })) << "the timer moves the light";
  EXPECT_NEAR(v.Renderer().light.direction.z, -1.0f, 1e-6f);
  EXPECT_GT(DifferentPixels(morning, v.GrabPicture()), 500) << "the car is lit from the other side";
}

TEST_F(CarViewTest, ACarChosenBeforeTheViewIsShownAppearsRightAfterItsFirstPaint) {
  view_ = std::make_unique<CarView>(platform_);
  view_->resize(256, 192);
  view_->SetBackColor(BackWindows);
  view_->D3D_Init();
  ShowCar(1, "Spider");
  view_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
  // The GL start follows the first paint by itself; nothing here asks for it.
  ASSERT_TRUE(WaitUntil([&] { return view_->FramesDrawn() > 0; }));
  EXPECT_TRUE(view_->Renderer().previewReady);
  EXPECT_GT(CarPixels(view_->grab().toImage(), 0, 192), 256 * 192 / 20) << "the car is on the view";
}

TEST_F(CarViewTest, PicturesAreThoseTheGlWidgetPreviewDrew) {
  CarView& v = MakeView();
  GlWidgetPreview reference(platform_);
  reference.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&reference));
  struct Case {
    int car;
    const char* name;
    double seconds;  // the light's place in its circle
    QPoint drag;     // from (100, 100), with the left button; (0, 0): no turn
  };
  const Case cases[] = {
      {0, "Arrow", 1.0, {0, 0}},     {0, "Arrow", 4.0, {0, 0}},      {0, "Arrow", 2.5, {160, 130}},
      {1, "Spider", 0.0, {0, 0}},    {1, "Spider", 5.5, {40, 180}},  {2, "Vulcan", 3.1, {0, 0}},
      {2, "Vulcan", 6.0, {190, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.seconds) + " s, dragged to " +
                 std::to_string(c.drag.x()) + "," + std::to_string(c.drag.y()));
    ShowCar(c.car, c.name);
    seconds_ = c.seconds;
    ASSERT_TRUE(WaitUntil([&] { return LightAt(v, c.seconds); })) << "the light moves at the next tick";
    if (!c.drag.isNull()) Drag(&v, Qt::LeftButton, {100, 100}, c.drag);
    const QImage picture = v.GrabPicture();
    const QImage expected = reference.PictureOf(v, app_ / "Cars" / c.name, c.car);
    ASSERT_EQ(picture.size(), expected.size());
    EXPECT_GT(CarPixels(picture, 0, 192), 256 * 192 / 20);
    EXPECT_EQ(DifferentPixels(picture, expected), 0);
    // What the view paints is that picture, pixel for pixel.
    EXPECT_EQ(DifferentPixels(v.grab().toImage(), expected), 0);
  }
}

TEST_F(CarViewTest, ThePreviewDrawsOnlyWhenItsPictureChanges) {
  CarView& v = MakeView();
  ShowCar(0, "Arrow");
  seconds_ = 2.0;
  ASSERT_TRUE(WaitUntil([&] { return v.Renderer().light.direction.x == std::sin(2.0f); }));
  QTest::qWait(2 * CarView::TimerIntervalMs);
  const int settled = v.FramesDrawn();

  QTest::qWait(6 * CarView::TimerIntervalMs);
  EXPECT_EQ(v.FramesDrawn(), settled) << "the light stood still: nothing to draw";

  seconds_ = 2.1;
  ASSERT_TRUE(WaitUntil([&] { return v.FramesDrawn() > settled; }));
  QTest::qWait(3 * CarView::TimerIntervalMs);
  EXPECT_EQ(v.FramesDrawn(), settled + 1) << "one step of the light, one frame";

  Drag(&v, Qt::LeftButton, {100, 100}, {100, 100});  // no movement
  v.SetBackColor(BackWindows);                      // the same colour
  QTest::qWait(3 * CarView::TimerIntervalMs);
  EXPECT_EQ(v.FramesDrawn(), settled + 1);

  Drag(&v, Qt::LeftButton, {100, 100}, {130, 100});
  ASSERT_TRUE(WaitUntil([&] { return v.FramesDrawn() == settled + 2; }));

  v.hide();
  seconds_ = 2.5;
  QTest::qWait(4 * CarView::TimerIntervalMs);
  EXPECT_EQ(v.FramesDrawn(), settled + 2) << "a hidden view draws nothing";
  v.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
  EXPECT_TRUE(WaitUntil([&] { return v.FramesDrawn() == settled + 3; })) << "shown again: the light as it is now";
}

TEST_F(CarViewTest, CloseReleasesEverythingAndLeavesTheBackground) {
  CarView& v = MakeView();
  ShowCar(0, "Arrow");
  v.D3D_Close();
  EXPECT_FALSE(v.TimerRunning());
  EXPECT_FALSE(v.Renderer().previewReady);
  EXPECT_EQ(v.Renderer().device, nullptr);
  const QImage frame = v.GrabPicture();
  EXPECT_EQ(CarPixels(frame, 0, 192), 0);
  Drag(&v, Qt::LeftButton, {10, 10}, {60, 20});  // no device: nothing to draw, no crash
  v.D3D_Close();
  view_.reset();
}

// Pictures for looking at by eye: DRAVO_PREVIEW_SHOTS=<folder> saves each car,
// a locked one and a turned one as preview_*.png.
TEST_F(CarViewTest, SavesPicturesWhenAsked) {
  const char* folder = std::getenv("DRAVO_PREVIEW_SHOTS");
  if (!folder) GTEST_SKIP() << "set DRAVO_PREVIEW_SHOTS to a folder";
  CarView& v = MakeView();
  const fs::path out = folder;
  const char* names[3] = {"Arrow", "Spider", "Vulcan"};
  for (int car = 0; car < 3; ++car) {
    ShowCar(car, names[car]);
    EXPECT_TRUE(v.grab().save(QString::fromStdString((out / ("preview_" + std::string(names[car]) + ".png")).string())));
  }
  QImage lock(256, 32, QImage::Format_RGB32);
  lock.fill(QColor(120, 20, 20));
  v.SetLockPicture(lock);
  v.SetLocked(true);
  EXPECT_TRUE(v.grab().save(QString::fromStdString((out / "preview_locked.png").string())));
  v.SetLocked(false);
  Drag(&v, Qt::LeftButton, {100, 100}, {180, 110});
  EXPECT_TRUE(v.grab().save(QString::fromStdString((out / "preview_turned.png").string())));
}

}  // namespace
}  // namespace dravo::launcher
