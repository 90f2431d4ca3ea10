// frmKesh: the launcher's main window. It owns the menu's pictures, sounds,
// dialogs, tiles and car preview, forwards every event to MainMenu and
// redraws from its MenuView. The rules are all in MainMenu.
#pragma once
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <array>
#include <filesystem>
#include <future>
#include <memory>

#include "launcher/launcher.h"
#include "launcher/shell/gamepad_keys.h"
#include "launcher/shell/main_menu.h"
#include "launcher/widgets/menu_art.h"
#include "launcher/widgets/menu_sounds.h"

class QLabel;

namespace dravo::launcher {

class CarView;
class QtDialogs;
class SelRegion;
class TracingDialogs;

class MainMenuWindow : public QWidget, public PadReceiver {
  Q_OBJECT
 public:
  // The controller's Y (Ctrl+I) imports a track as the link does.
  bool TakePadKey(int key) override;

  // `platform` must outlive the window; its `dialogs` is set to the window's
  // own dialogs.
  MainMenuWindow(LauncherState& state, LauncherPlatform& platform);
  ~MainMenuWindow() override;

  // The load handler: shows the window, reads the settings and the track
  // list, asks for the preview. What the first picture of the menu does not
  // need follows it: the sound device opens on a thread of its own and is
  // taken at the first activation; the dialogs are built and the preview's
  // GL starts at the turn of the event loop after the first paint. False
  // when the launcher cannot run here (the reason has been shown to the player).
  bool Start();

  MainMenu& Menu() { return *menu_; }
  // A track file to import once the menu is up (the game started by opening
  // one: "dravo FILE.dravo-track").
  void ImportAfterStart(std::filesystem::path file);
  // Ctrl+I or the import link: the player chooses a track file to import.
  void ImportChosenTrack();
  void ImportTrack(const std::filesystem::path& file);
  SelRegion* Tile(int i) const { return tiles_[static_cast<size_t>(i)]; }
  CarView* Preview() const { return carView_; }
  // The menu takes keys and is on the screen: its first activation (with
  // the result of the race that has just ended) is over and it has painted.
  bool Ready() const { return activationDone_ && painted_ && !ending_; }
  // The launcher has decided to end (a failed race start, a player's quit).
  bool Ending() const { return ending_; }
  const MenuSounds& Sounds() const { return sounds_; }
  QtDialogs* WindowDialogs() const { return dialogs_.get(); }  // null until built

  // Client size of the menu in pixels; the background picture is drawn at
  // its top-left corner.
  static constexpr int ClientWidth = 798;
  static constexpr int ClientHeight = 594;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Tab belongs to the tiles (it moves the highlight like Right).
  bool focusNextPrevChild(bool next) override;

 private:
  void BuildControls();
  void Refresh();
  void FirstActivation();
  void ReturnFocus();  // keyboard back to the menu's highlighted tile
  void EndLauncher();
  void TraceReady();  // "dravo: ready" once, when activated and painted
  QtDialogs& BuildDialogs();  // once
  void TakeSounds();          // the opened sound device, once

  LauncherState& state_;
  LauncherPlatform& platform_;
  MenuArt art_;
  MenuSounds sounds_;
  std::future<MenuSounds> soundsOpening_;  // from Start to the first activation
  // How often the sound device is let rest when no sound plays, milliseconds.
  static constexpr int SoundRestIntervalMs = 500;
  QTimer soundRest_;
  ControlContext context_;
  std::unique_ptr<QtDialogs> dialogs_;
  std::unique_ptr<TracingDialogs> tracing_;
  std::unique_ptr<MainMenu> menu_;

  QLabel* imgTrack_ = nullptr;
  QLabel* labNoPicture_ = nullptr;
  QLabel* picLocked_ = nullptr;
  QLabel* labTrack_ = nullptr;
  QLabel* labCar_ = nullptr;
  QLabel* labRecVal_ = nullptr;
  QLabel* labRecName_ = nullptr;
  // Below the record: the best medal earned on the shown pair and its targets.
  QLabel* labMedal_ = nullptr;
  std::array<QLabel*, 4> labMedalTitle_{};
  std::array<QLabel*, 4> labMedalTime_{};
  QLabel* labMedalCount_ = nullptr;  // medals earned on every pair
  QLabel* labEditor_ = nullptr;
  QLabel* labImport_ = nullptr;  // "Import a track... (Ctrl+I)"
  // Replays of the shown pair, shown while the menu offers them.
  QLabel* labWatchRecord_ = nullptr;  // "Watch the record lap (R)"
  QLabel* labWatchLast_ = nullptr;    // "Watch the last race (L)"
  QLabel* labImported_ = nullptr;     // "Imported ghost: Anna 0:41.20"
  std::filesystem::path importOnStart_;
  std::array<QLabel*, 2> labMsg_{};
  QLabel* labInet_ = nullptr;
  CarView* carView_ = nullptr;
  std::array<SelRegion*, TileCount> tiles_{};

  std::filesystem::path shownPicture_;
  std::string lastTrace_;
  bool trace_ = false;
  bool activated_ = false;
  bool activationDone_ = false;
  bool painted_ = false;
  bool readyTraced_ = false;
  bool ending_ = false;
};

}  // namespace dravo::launcher
