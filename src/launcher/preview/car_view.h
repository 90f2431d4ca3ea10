// The main menu's car preview: the chosen car under a light that circles with
// the time of day, turned by dragging with the left mouse button, with a
// "locked" banner across its middle for cars the player has not won yet. The
// drawing rules live in PreviewRenderer; this widget owns the off-screen GL
// canvas the renderer draws into, the timer, the mouse and the banner, and
// paints the last picture read back from the canvas. It is a plain widget:
// its window stays a raster window and a new frame repaints only the view.
//
// Host's order: SetBackColor, D3D_Init once, then SetLocked, SetSelectedCar
// and SetMeshName each time the player picks a car, D3D_Close before the menu
// goes. The GL start (context, device, car) happens at D3D_Init when the view
// has been painted before; otherwise it waits for the view's first paint and
// follows it at the next turn of the event loop, so the menu is on the screen
// before GL is loaded. Until then the view shows its background and D3D_Init
// and SetMeshName are remembered.
//
// A frame is drawn only when the picture changes: the light moved, the car
// turned or changed, the background changed.
#pragma once
#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include "launcher/launcher.h"
#include "launcher/preview/offscreen_canvas.h"
#include "launcher/preview/preview_renderer.h"

class QLabel;

namespace dravo::launcher {

// The GL the preview draws with (a compatibility context for the fixed-function
// pipeline). Call before the QApplication is made.
void UseFixedFunctionGl();

class CarView : public QWidget {
  Q_OBJECT

 public:
  // Frame interval of the light's circling, milliseconds.
  static constexpr int TimerIntervalMs = 55;
  // Height of the lock banner, pixels.
  static constexpr int BannerHeight = 32;

  // Takes the application folder (Cars/Driver.png, Texture/Blick.jpg) and the
  // time of day (platform.secondsSinceMidnight; empty: the system clock).
  explicit CarView(const LauncherPlatform& platform, QWidget* parent = nullptr);
  ~CarView() override;

  // Asks for the device (made at the GL start, for the view's size) and
  // starts the timer.
  void D3D_Init();
  // Stops the timer and releases the car and the device.
  void D3D_Close();

  // Background as a Windows colour 0x00BBGGRR.
  void SetBackColor(uint32_t bgr);
  // The launcher's car index (0 Arrow, 1 Spider, 2 Vulcan) of the car the
  // next SetMeshName loads; it picks the mesh's subset table.
  void SetSelectedCar(int selectedCar);
  // Loads the car at `base`, its path without extension (<app>/Cars/<name>).
  void SetMeshName(const std::filesystem::path& base);
  void SetMeshName(const QString& base);  // '\' or '/' separators

  // Shows or hides the lock banner; the car keeps turning behind it.
  void SetLocked(bool locked);
  bool Locked() const;
  // The banner's picture (the main menu's lock picture, 256 x 32).
  void SetLockPicture(const QImage& picture);
  QLabel* Picture1() const { return banner_; }

  // The view's picture (without the banner) for the state as it is now: the
  // GL start and a frame happen here when they are due.
  QImage GrabPicture();

  const PreviewRenderer& Renderer() const { return renderer_; }
  bool TimerRunning() const { return timer_.isActive(); }
  // Frames the renderer has drawn into the canvas since the view was made.
  int FramesDrawn() const { return framesDrawn_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void StartGl();  // canvas and device when D3D_Init asked for them
  // Both need the canvas's context current.
  void CreateDevice();
  void LoadCar();
  void Tick();
  void PlaceBanner();
  bool UpdateLight();  // true when the light moved
  void PictureChanged();
  void DrawPicture();  // the picture for the current state, into picture_

  PreviewRenderer renderer_;
  OffscreenCanvas canvas_;
  std::function<double()> secondsSinceMidnight_;
  QTimer timer_;
  QLabel* banner_ = nullptr;
  QImage picture_;
  bool pictureStale_ = true;
  bool painted_ = false;        // the view has been painted at least once
  bool glStartPosted_ = false;
  int framesDrawn_ = 0;
  int selectedCar_ = 0;
  std::filesystem::path meshBase_;
  bool haveMesh_ = false;      // SetMeshName was called since D3D_Init
  bool initRequested_ = false; // between D3D_Init and D3D_Close
  int16_t lastMouseX_ = 0, lastMouseY_ = 0;
  std::optional<std::pair<float, float>> keptTurn_;  // yaw, pitch across a new canvas
};

}  // namespace dravo::launcher
