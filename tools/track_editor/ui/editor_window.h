// The track editor's main window: the grid view in a scroll area, the
// palette of cell kinds and tree kinds, the texture set and fog level, the
// File and Edit menus with their shortcuts, and a message line saying which
// rule the track breaks and where.
#pragma once
#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
  // Saves under the current name (asks for one when there is none).
  bool save();
  bool saveAs(const std::string& name);

  const TrackEditor& editor() const { return editor_; }
  TrackEditor& editor() { return editor_; }
  TrackView& view() { return *view_; }
  const std::string& trackName() const { return name_; }
  QString message() const;  // the message line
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
  QString saveMessage_;
  bool updating_ = false;
};

}  // namespace dravo::editor
