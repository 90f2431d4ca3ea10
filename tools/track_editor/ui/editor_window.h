// The track editor's main window: the grid view in a scroll area, the
// palette of cell kinds and tree kinds, the texture set and fog level, the
// File and Edit menus with their shortcuts, a message line saying which
// rule the track breaks and where, and the test drive (F5, with the car
// chosen beside it; model/test_drive.h) whose result the status bar shows.
#pragma once
#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "generated_track.h"
#include "platform/system/process.h"
#include "track_edits.h"

class QComboBox;
class QLabel;
class QListWidget;
class QScrollArea;
class QSpinBox;
class QAction;

namespace dravo::editor {

class TrackView;

class EditorWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit EditorWindow(std::filesystem::path appFolder, QWidget* parent = nullptr);

  // Opens Maps/<name>.race_map; false (and a message) when it cannot.
  bool openTrack(const std::string& name);
  void newTrack(const std::string& name = "");
  // Opens a generated track (proven drivable) as a new, unsaved document
  // under its generated name; false (and the reason in the message line)
  // when none passed.
  bool newFromGenerator(uint64_t seed, const trackgen::Choices& choices);
  // Saves under the current name (asks for one when there is none).
  bool save();
  bool saveAs(const std::string& name);

  const TrackEditor& editor() const { return editor_; }
  TrackEditor& editor() { return editor_; }
  TrackView& view() { return *view_; }
  const std::string& trackName() const { return name_; }
  QString message() const;  // the message line

  // Saves the track, hands it to the race with the chosen car and closes the
  // window (the race brings the editor back). False, with the reason on the
  // message line, when the track is not driven.
  bool testDrive();
  int testDriveCar() const;  // 0..2: Arrow, Spider, Vulcan
  void setTestDriveCar(int car);
  // After the race came back: shows a test drive's result from race.ini in
  // the status bar (and takes the car driven); false when there was none.
  bool takeTestDriveResult();
  QString testDriveStatus() const;
  // Writes the saved track to a track file (track_sharing.h ExportTrack);
  // `mayReplace`: the player agreed to replace `file`. False (and a message) when not written.
  bool exportTrack(const std::filesystem::path& file, bool withGhosts, bool mayReplace);
  // Imports a track file (ImportTrackWithPlayer, asking through askImportName)
  // and opens the imported track; false when nothing was imported.
  bool importTrack(const std::filesystem::path& file);
  void selectPaletteRow(int row);
  void zoom(int steps);

  // Asking the player (replaced by tests): a name for Save As, a track to
  // open, whether to drop unsaved changes.
  std::function<std::optional<std::string>(const QString& current)> askName;
  std::function<std::optional<std::string>(const std::vector<std::string>& tracks)> askTrack;
  std::function<bool()> confirmDiscard;
  // What to ask the generator for ("New from generator"); nullopt: cancelled.
  struct GeneratorRequest {
    uint64_t seed = 1;
    trackgen::Choices choices;
  };
  std::function<std::optional<GeneratorRequest>()> askGenerator;
  // Starting the race: the programs' folder (empty: the application folder)
  // and the starter (none: no test drive); the launch stamp's second of the
  // day (empty: the system clock).
  std::filesystem::path programFolder;
  platform::ProcessStarter* raceStarter = nullptr;
  std::function<int()> secondsOfDay;
  // Sharing: the track file to export to (the dialog has asked about
  // replacing an existing one) and whether to put the ghosts in; a track file to import;
  // the name to import under on a clash (the free one offered).
  std::function<std::optional<std::filesystem::path>(const QString& suggested)> askExportFile;
  std::function<bool()> askWithGhosts;
  std::function<std::optional<std::filesystem::path>()> askImportFile;
  std::function<std::optional<std::string>(const std::string& question, const std::string& offered)> askImportName;

 protected:
  void closeEvent(QCloseEvent*) override;

 private:
  void buildUi();
  void refresh();  // after every change: check, title, actions, view
  void showMessage(const QString& text, bool bad);
  bool discardChangesOk();
  void chooseOpen();
  void chooseSaveAs();
  void chooseGenerator();
  void chooseExport();
  void chooseImport();

  std::filesystem::path app_;
  TrackEditor editor_;
  std::string name_;
  TrackView* view_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QListWidget* palette_ = nullptr;
  QComboBox* textureSets_ = nullptr;
  QSpinBox* fog_ = nullptr;
  QLabel* message_ = nullptr;
  QLabel* where_ = nullptr;
  QAction* undo_ = nullptr;
  QAction* redo_ = nullptr;
  QComboBox* testDriveCar_ = nullptr;
  QLabel* testDriveStatus_ = nullptr;
  QString saveMessage_;
  bool updating_ = false;
  int lastSeed_ = 0;  // the generator's last seed: the dialog offers the next
};

}  // namespace dravo::editor
