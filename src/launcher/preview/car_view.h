// The main menu's car preview: a small GL view drawing the chosen car under a
// light that circles with the time of day, turned by dragging with the left
// mouse button, with a "locked" banner across its middle for cars the player
// has not won yet. The drawing rules live in PreviewRenderer; this widget only
// owns the GL context, the timer, the mouse and the banner.
//
// Host's order: SetBackColor, D3D_Init once, then SetLocked, SetSelectedCar
// and SetMeshName each time the player picks a car, D3D_Close before the menu
// goes. The device needs the widget's GL context, which exists once the
// widget has been shown; until then D3D_Init and SetMeshName are remembered
// and carried out when the context is made.
#pragma once
#include <QImage>
#include <QOpenGLWidget>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include "launcher/launcher.h"
#include "launcher/preview/preview_renderer.h"

class QLabel;

namespace dravo::launcher {

// The GL the preview draws with (a compatibility context for the fixed-function
// pipeline). Call before the QApplication is made.
void UseFixedFunctionGl();

class CarView : public QOpenGLWidget {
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

  // Creates the device for the widget's current size and starts the timer.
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

  const PreviewRenderer& Renderer() const { return renderer_; }
  bool TimerRunning() const { return timer_.isActive(); }

 protected:
  void initializeGL() override;
  void paintGL() override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // Both need the widget's GL context current.
  void CreateDevice();
  void LoadCar();
  void ContextGoing();   // the GL context is about to be destroyed
  void Tick();
  void PlaceBanner();
  void UpdateLight();

  PreviewRenderer renderer_;
  std::function<double()> secondsSinceMidnight_;
  QTimer timer_;
  QLabel* banner_ = nullptr;
  int selectedCar_ = 0;
  std::filesystem::path meshBase_;
  bool haveMesh_ = false;      // SetMeshName was called since D3D_Init
  bool initRequested_ = false; // between D3D_Init and D3D_Close
  int16_t lastMouseX_ = 0, lastMouseY_ = 0;
  std::optional<std::pair<float, float>> keptTurn_;  // yaw, pitch across a new GL context
};

}  // namespace dravo::launcher
