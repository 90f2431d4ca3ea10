// The car view on a real GL context (xcb under an X server): what the player
// sees of the shipped cars, the lock banner, mouse turning and shutdown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "launcher/launcher.h"
#include "launcher/preview/car_view.h"
#include "shared/mesh_scramble.h"
#include "platform/files.h"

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
  const QImage frame = v.grabFramebuffer();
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
    frames[car] = v.grabFramebuffer();
    EXPECT_GT(CarPixels(frames[car], 0, 192), 256 * 192 / 20) << names[car];
  }
  EXPECT_GT(DifferentPixels(frames[0], frames[1]), 500);
  EXPECT_GT(DifferentPixels(frames[1], frames[2]), 500);
}

TEST_F(CarViewTest, AMeshNameWrittenWithBackslashesAndAnyCaseFindsTheCar) {
  CarView& v = MakeView();
  v.SetSelectedCar(2);
  v.SetMeshName(QString::fromStdString(app_.string()) + "\\cars\\VULCAN");
  EXPECT_GT(CarPixels(v.grabFramebuffer(), 0, 192), 256 * 192 / 20);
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
  EXPECT_GT(CarPixels(v.grabFramebuffer(), 80, 112), 500) << "the car is drawn behind the banner";

  v.SetLocked(false);
  EXPECT_FALSE(v.Locked());
  EXPECT_NE(Rgb(v.grab().toImage(), 0, 96), 0xC80000u);
}

TEST_F(CarViewTest, DraggingWithTheLeftButtonTurnsTheCarOtherButtonsDoNothing) {
  CarView& v = MakeView();
  ShowCar(0, "Arrow");
  const QImage before = v.grabFramebuffer();

  Drag(&v, Qt::RightButton, {100, 100}, {160, 110});
  EXPECT_FLOAT_EQ(v.Renderer().previewYaw, 0.56f);
  EXPECT_FLOAT_EQ(v.Renderer().previewPitch, 0.3f);

  Drag(&v, Qt::LeftButton, {100, 100}, {150, 110});  // 50 px right, 10 px down
  EXPECT_NEAR(v.Renderer().previewYaw, 0.56f - 1.0f, 1e-6f);
  EXPECT_NEAR(v.Renderer().previewPitch, 0.3f + 0.2f, 1e-6f);
  const QImage after = v.grabFramebuffer();
  EXPECT_GT(DifferentPixels(before, after), 1000);

  Drag(&v, Qt::LeftButton, {100, 100}, {100, 300});  // far down: the camera stops at 0.7
  EXPECT_FLOAT_EQ(v.Renderer().previewPitch, 0.7f);
}

TEST_F(CarViewTest, TheLightCirclesWithTheTimeOfDay) {
  CarView& v = MakeView();
  ShowCar(0, "Arrow");
  EXPECT_TRUE(v.TimerRunning());
  seconds_ = 0.0;
  QTest::qWait(3 * CarView::TimerIntervalMs);
  const QImage morning = v.grabFramebuffer();
  EXPECT_NEAR(v.Renderer().light.direction.z, 1.0f, 1e-6f);
  seconds_ = 3.14159265;
  QTest::qWait(3 * CarView::TimerIntervalMs);
  EXPECT_NEAR(v.Renderer().light.direction.z, -1.0f, 1e-6f);
  EXPECT_GT(DifferentPixels(morning, v.grabFramebuffer()), 500) << "the car is lit from the other side";
}

TEST_F(CarViewTest, ACarChosenBeforeTheViewIsShownAppearsAtTheFirstPaint) {
  view_ = std::make_unique<CarView>(platform_);
  view_->resize(256, 192);
  view_->SetBackColor(BackWindows);
  view_->D3D_Init();
  ShowCar(1, "Spider");
  view_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
  const QImage frame = view_->grabFramebuffer();
  EXPECT_TRUE(view_->Renderer().previewReady);
  EXPECT_GT(CarPixels(frame, 0, 192), 256 * 192 / 20);
}

TEST_F(CarViewTest, CloseReleasesEverythingAndLeavesTheBackground) {
  CarView& v = MakeView();
  ShowCar(0, "Arrow");
  v.D3D_Close();
  EXPECT_FALSE(v.TimerRunning());
  EXPECT_FALSE(v.Renderer().previewReady);
  EXPECT_EQ(v.Renderer().device, nullptr);
  const QImage frame = v.grabFramebuffer();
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
