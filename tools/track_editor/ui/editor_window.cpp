/*
 * Runs the editor's window around one TrackEditor document, held in editor_, with the track's name
 * in name_. Edits come from the map view or from the texture set and fog controls, go through
 * editor_ and end in refresh(), which checks the track again and brings message line, marks, menus
 * and title in line with it. Opening, generating, importing and starting anew put a fresh document
 * into editor_ without asking; the menu paths call discardChangesOk() first. Questions to the
 * player go through replaceable function members, where an empty one counts as a cancel or a no. A
 * test drive saves the track, starts the race and closes the window.
 */
#include "editor_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "shared/launch_stamp.h"
#include "test_drive.h"
#include "track_sharing.h"
#include "track_view.h"

namespace dravo::editor {

namespace {

QIcon CellIcon(uint8_t code) {
  QPixmap pm(24, 24);
  QPainter p(&pm);
  DrawCell(p, QRectF(0, 0, 24, 24), code, GrassColour(""));
  return QIcon(pm);
}

// Kind 0 gets the dark crown and any other value the light one. The circle of radius 8 around (12,
// 12) leaves 4 pixels of ground on each side of the 24 pixel icon.
QIcon TreeIcon(int kind) {
  QPixmap pm(24, 24);
  pm.fill(GrassColour(""));
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(0x0C200E));
  p.setBrush(kind == 0 ? QColor(0x1E5026) : QColor(0x5AA040));
  p.drawEllipse(QPointF(12, 12), 8, 8);
  return QIcon(pm);
}

}  // namespace

// The order matters: app_ is set first because buildUi() lists the texture sets found there, and
// newTrack() comes last because its refresh() writes to widgets that buildUi() creates. The
// dialogs installed here are defaults that a caller may replace once the window exists.
EditorWindow::EditorWindow(std::filesystem::path appFolder, QWidget* parent)
    : QMainWindow(parent), app_(std::move(appFolder)) {
  askName = [this](const QString& current) -> std::optional<std::string> {
    bool ok = false;
    const QString s = QInputDialog::getText(this, "Save track as", "Track name:", QLineEdit::Normal, current, &ok);
    if (!ok) return std::nullopt;
    return s.toStdString();
  };
  askTrack = [this](const std::vector<std::string>& tracks) -> std::optional<std::string> {
    QStringList items;
    for (const auto& t : tracks) items << QString::fromStdString(t);
    bool ok = false;
    const QString s = QInputDialog::getItem(this, "Open track", "Track:", items, 0, false, &ok);
    if (!ok) return std::nullopt;
    return s.toStdString();
  };
  askExportFile = [this](const QString& suggested) -> std::optional<std::filesystem::path> {
    const QString file = QFileDialog::getSaveFileName(this, "Export track", QDir::home().filePath(suggested),
                                                      "Dravo tracks (*.dravo-track)");
    if (file.isEmpty()) return std::nullopt;
    return std::filesystem::path(file.toStdString());
  };
  // A yes needs the Yes button; any other way out of the box leaves the ghosts out.
  askWithGhosts = [this] {
    return QMessageBox::question(this, "Export track", "Put the ghosts of the track's records in as well?",
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  };
  askImportFile = [this]() -> std::optional<std::filesystem::path> {
    const QString file = QFileDialog::getOpenFileName(this, "Import track", QDir::homePath(),
                                                      "Dravo tracks (*.dravo-track);;All files (*)");
    if (file.isEmpty()) return std::nullopt;
    return std::filesystem::path(file.toStdString());
  };
  askImportName = [this](const std::string& question, const std::string& offered) -> std::optional<std::string> {
    bool ok = false;
    const QString s = QInputDialog::getText(
        this, "Import track",
        QString::fromStdString(question) + "\nImport the track under this name (Cancel keeps your track as it is):",
        QLineEdit::Normal, QString::fromStdString(offered), &ok);
    if (!ok) return std::nullopt;
    return s.toStdString();
  };
  confirmDiscard = [this] {
    return QMessageBox::question(this, "Track editor", "The track has unsaved changes. Drop them?",
                                 QMessageBox::Discard | QMessageBox::Cancel) == QMessageBox::Discard;
  };
  // Returns nullopt when the player cancels and also when there is no texture set to offer, so
  // chooseGenerator() treats both as nothing to do. The dialog lives on the stack and owns its
  // fields through the form layout, so the choices must be read before this returns.
  askGenerator = [this]() -> std::optional<GeneratorRequest> {
    QDialog dialog(this);
    dialog.setWindowTitle("New from generator");
    auto* form = new QFormLayout(&dialog);
    auto* seed = new QSpinBox;
    seed->setRange(1, 999999999);
    // Offers the seed after the last one used: 1 in a new window, 43 after a run with seed 42.
    // newFromGenerator() caps lastSeed_ so that this sum stays inside the range set above.
    seed->setValue(lastSeed_ + 1);
    auto* sets = new QComboBox;
    const auto have = TextureSets(app_);
    // Offers a generator style only if its texture set is also present in the application folder.
    // The list may end up empty, which is tested before the dialog is shown.
    for (const auto& style : trackgen::TextureStyles)
      if (std::find(have.begin(), have.end(), std::string(style.set)) != have.end())
        sets->addItem(QString::fromUtf8(style.set.data(), static_cast<int>(style.set.size())));
    // The position in the box is cast straight back to the enum further down, so the names must be
    // listed in the order of the enum's values. The second argument is the position chosen at the
    // start; 1 is the middle one of three.
    auto choice = [](std::initializer_list<std::string_view> names, int current) {
      auto* box = new QComboBox;
      for (std::string_view n : names) box->addItem(QString::fromUtf8(n.data(), static_cast<int>(n.size())));
      box->setCurrentIndex(current);
      return box;
    };
    using trackgen::NameOf;
    auto* difficulty = choice({NameOf(trackgen::Difficulty::Easy), NameOf(trackgen::Difficulty::Medium),
                               NameOf(trackgen::Difficulty::Hard)}, 1);
    auto* size = choice({NameOf(trackgen::TrackSize::Small), NameOf(trackgen::TrackSize::Medium),
                         NameOf(trackgen::TrackSize::Large)}, 1);
    auto* houses = choice({NameOf(trackgen::Amount::Few), NameOf(trackgen::Amount::Some), NameOf(trackgen::Amount::Many)}, 1);
    auto* trees = choice({NameOf(trackgen::Amount::Few), NameOf(trackgen::Amount::Some), NameOf(trackgen::Amount::Many)}, 1);
    form->addRow("Seed", seed);
    form->addRow("Texture set", sets);
    form->addRow("Difficulty", difficulty);
    form->addRow("Size", size);
    form->addRow("Houses", houses);
    form->addRow("Trees", trees);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The count is tested first, so with no usable texture set the dialog never appears.
    if (sets->count() == 0 || dialog.exec() != QDialog::Accepted) return std::nullopt;
    GeneratorRequest r;
    r.seed = static_cast<uint64_t>(seed->value());
    r.choices.textureSet = sets->currentText().toStdString();
    r.choices.difficulty = static_cast<trackgen::Difficulty>(difficulty->currentIndex());
    r.choices.size = static_cast<trackgen::TrackSize>(size->currentIndex());
    r.choices.buildings = static_cast<trackgen::Amount>(houses->currentIndex());
    r.choices.trees = static_cast<trackgen::Amount>(trees->currentIndex());
    return r;
  };
  buildUi();
  newTrack();
}

// Creates the widgets, fills them and then connects the palette, the texture set and the fog
// level, so filling the boxes does not count as an edit of the track. Widgets made without a
// parent are owned by the layout, dock, bar or scroll area that takes them, and the member
// pointers merely refer to them.
void EditorWindow::buildUi() {
  view_ = new TrackView(editor_);
  scroll_ = new QScrollArea;
  scroll_->setWidget(view_);
  scroll_->setAlignment(Qt::AlignCenter);
  scroll_->setBackgroundRole(QPalette::Dark);
  setCentralWidget(scroll_);

  auto* side = new QWidget;
  auto* layout = new QVBoxLayout(side);
  palette_ = new QListWidget;
  palette_->setIconSize(QSize(24, 24));
  for (const CellKind& k : CellKinds()) {
    auto* item = new QListWidgetItem(CellIcon(k.code), k.name);
    item->setData(Qt::UserRole, static_cast<int>(k.code));
    palette_->addItem(item);
  }
  // Trees share the palette with the cells, told apart by the stored number: 100 and 101 are tree
  // kinds 0 and 1, lower numbers are cell codes. A cell code of 100 or more would be taken for a
  // tree by the selection handler below.
  for (int kind = 0; kind < 2; ++kind) {
    auto* item = new QListWidgetItem(TreeIcon(kind), kind == 0 ? "Tree, first kind" : "Tree, second kind");
    item->setData(Qt::UserRole, 100 + kind);
    item->setToolTip("Click to place, drag to move, right-click to delete");
    palette_->addItem(item);
  }
  layout->addWidget(new QLabel("Paint"));
  layout->addWidget(palette_, 1);
  auto* form = new QFormLayout;
  textureSets_ = new QComboBox;
  for (const std::string& s : TextureSets(app_)) textureSets_->addItem(QString::fromStdString(s));
  fog_ = new QSpinBox;
  fog_->setRange(0, 100);
  fog_->setToolTip("0 = no fog; higher values give denser fog");
  form->addRow("Texture set", textureSets_);
  form->addRow("Fog level", fog_);
  layout->addLayout(form);
  message_ = new QLabel;
  message_->setWordWrap(true);
  message_->setMinimumHeight(64);
  message_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  layout->addWidget(message_);
  auto* dock = new QDockWidget("Track", this);
  dock->setWidget(side);
  dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
  addDockWidget(Qt::LeftDockWidgetArea, dock);

  where_ = new QLabel;
  testDriveStatus_ = new QLabel;
  statusBar()->addWidget(testDriveStatus_, 1);
  statusBar()->addPermanentWidget(where_);

  QMenu* file = menuBar()->addMenu("&File");
  // newTrack() replaces the document without a question, so the question has to be put here; the
  // choose... methods used by the other entries ask for themselves.
  file->addAction("&New", QKeySequence::New, this, [this] {
    if (discardChangesOk()) newTrack();
  });
  file->addAction("New from &generator...", QKeySequence(Qt::CTRL | Qt::Key_G), this, [this] { chooseGenerator(); });
  file->addAction("&Open...", QKeySequence::Open, this, [this] { chooseOpen(); });
  file->addAction("&Save", QKeySequence::Save, this, [this] { save(); });
  file->addAction("Save &as...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this, [this] { chooseSaveAs(); });
  file->addSeparator();
  file->addAction("&Import track...", QKeySequence(Qt::CTRL | Qt::Key_I), this, [this] { chooseImport(); });
  file->addAction("&Export track...", QKeySequence(Qt::CTRL | Qt::Key_E), this, [this] { chooseExport(); });
  file->addSeparator();
  // Quitting goes through close(), so closeEvent() still asks about unsaved changes.
  file->addAction("&Quit", QKeySequence(Qt::CTRL | Qt::Key_Q), this, [this] { close(); });
  QMenu* edit = menuBar()->addMenu("&Edit");
  undo_ = edit->addAction("&Undo", QKeySequence::Undo, this, [this] {
    if (editor_.Undo()) refresh();
  });
  redo_ = edit->addAction("&Redo", this, [this] {
    if (editor_.Redo()) refresh();
  });
  redo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  QMenu* viewMenu = menuBar()->addMenu("&View");
  viewMenu->addAction("Zoom &in", QKeySequence::ZoomIn, this, [this] { zoom(1); });
  viewMenu->addAction("Zoom &out", QKeySequence::ZoomOut, this, [this] { zoom(-1); });

  QMenu* raceMenu = menuBar()->addMenu("&Race");
  // The menu and the toolbar share this one action, so F5 is bound once and both places run the
  // same testDrive().
  QAction* drive = raceMenu->addAction("&Test drive", QKeySequence(Qt::Key_F5), this, [this] { testDrive(); });
  drive->setToolTip("Save the track and drive it with the chosen car (F5); the editor comes back after the race");
  testDriveCar_ = new QComboBox;
  testDriveCar_->setObjectName("testDriveCar");
  testDriveCar_->setToolTip("The car a test drive takes");
  // The position in this box is the car number handed to StartTestDrive, so the names must stay in
  // the order they are given.
  for (const std::string& car : TestDriveCarNames()) testDriveCar_->addItem(QString::fromStdString(car));
  QToolBar* raceBar = addToolBar("Race");
  raceBar->setObjectName("raceToolBar");
  raceBar->addAction(drive);
  raceBar->addWidget(new QLabel(" Car: "));
  raceBar->addWidget(testDriveCar_);

  // A row below 0 means nothing is selected, and the view then keeps the tool it has. For a tree
  // the stored number less 100 is the kind: 101 gives kind 1.
  connect(palette_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row < 0) return;
    const int data = palette_->item(row)->data(Qt::UserRole).toInt();
    Tool t;
    if (data >= 100) {
      t.kind = Tool::Tree;
      t.treeKind = data - 100;
    } else {
      t.code = static_cast<uint8_t>(data);
    }
    view_->setTool(t);
  });
  // While refresh() copies the document into the controls, updating_ is set and the signals they
  // send are ignored. Without it, loading a track could be recorded as an edit and refresh() would
  // call itself.
  connect(textureSets_, &QComboBox::currentTextChanged, this, [this](const QString& s) {
    if (!updating_ && editor_.SetTextureSet(s.toStdString())) refresh();
  });
  connect(fog_, &QSpinBox::valueChanged, this, [this](int v) {
    if (!updating_ && editor_.SetFogLevel(static_cast<int16_t>(v))) refresh();
  });
  connect(view_, &TrackView::edited, this, [this] { refresh(); });
  // The range test must come before the cell is looked up, since a position off the grid would
  // read outside the array. Valid rows and columns run from 0 to kCells - 1.
  connect(view_, &TrackView::hovered, this, [this](int row, int col) {
    if (row < 0 || col < 0 || row >= kCells || col >= kCells) {
      where_->clear();
      return;
    }
    where_->setText(QString("row %1 col %2: %3").arg(row).arg(col).arg(CellKindName(editor_.Content().cells[row][col])));
  });
  // Done after the connections so that the selection reaches the view as its first tool.
  selectPaletteRow(1);  // road
  resize(1180, 900);
}

void EditorWindow::selectPaletteRow(int row) { palette_->setCurrentRow(row); }

// Keeps the point in the middle of the visible area in place while the cell size changes. Cells
// below 16 pixels change by 2 a step, larger ones by 4, within 4 to 48. For example, from 16 to 20
// with the scroll bar at 300 and 800 pixels visible, the middle is 700, the factor 1.25, and the
// new scroll position 875 - 400 = 475.
void EditorWindow::zoom(int steps) {
  const double fx = scroll_->horizontalScrollBar()->value() + scroll_->viewport()->width() / 2.0;
  const double fy = scroll_->verticalScrollBar()->value() + scroll_->viewport()->height() / 2.0;
  const int before = view_->cellSize();
  const int after = std::clamp(before + steps * (before >= 16 ? 4 : 2), 4, 48);
  view_->setCellSize(after);
  // The size is read back from the view, so the factor follows the size it really took.
  const double k = static_cast<double>(view_->cellSize()) / before;
  scroll_->horizontalScrollBar()->setValue(static_cast<int>(fx * k - scroll_->viewport()->width() / 2.0));
  scroll_->verticalScrollBar()->setValue(static_cast<int>(fy * k - scroll_->viewport()->height() / 2.0));
}

QString EditorWindow::message() const { return message_->text(); }

void EditorWindow::showMessage(const QString& text, bool bad) {
  message_->setText(text);
  message_->setStyleSheet(bad ? "color: #B01010; font-weight: bold;" : "color: #106010;");
}

// Call this after any change to editor_ or name_. It overwrites the message line and the marked
// cells, so a caller with its own error to show must do that afterwards, as testDrive() does.
void EditorWindow::refresh() {
  updating_ = true;
  const TrackContent& c = editor_.Content();
  const int at = textureSets_->findText(QString::fromStdString(c.textureSet));
  // A track may name a texture set that is not in the list. It is added, because a box that cannot
  // be typed into selects only entries it holds and would otherwise go on showing another set.
  if (at < 0 && !c.textureSet.empty()) textureSets_->addItem(QString::fromStdString(c.textureSet));
  textureSets_->setCurrentText(QString::fromStdString(c.textureSet));
  fog_->setValue(c.fogLevel);
  updating_ = false;

  // The tree shapes depend on the texture set, so a change of set alone can alter the verdict and
  // needs a new check.
  const CheckResult check = CheckContent(c, TreeTriangles(app_, c.textureSet));
  if (check.fault) {
    showMessage(QString::fromStdString(check.message), true);
    view_->setMarkedCells(check.fault->cells, check.fault->tree);
  } else {
    showMessage(saveMessage_.isEmpty() ? "The track follows every rule: it can be saved and raced." : saveMessage_,
                false);
    view_->setMarkedCells({}, -1);
  }
  // The message lasts for one refresh: it is shown if the track passes the check, gives way to the
  // fault if not, and is dropped either way.
  saveMessage_.clear();
  undo_->setEnabled(editor_.CanUndo());
  redo_->setEnabled(editor_.CanRedo());
  undo_->setText(editor_.CanUndo() ? "&Undo " + QString::fromStdString(editor_.UndoName()) : "&Undo");
  redo_->setText(editor_.CanRedo() ? "&Redo " + QString::fromStdString(editor_.RedoName()) : "&Redo");
  setWindowTitle(QString("%1%2 - Track editor")
                     .arg(name_.empty() ? QString("New track") : QString::fromStdString(name_))
                     .arg(editor_.Modified() ? " *" : ""));
  view_->update();
}

// Loads before touching anything, so a failed load leaves the current document and name in place.
// Unsaved changes are not asked about; that is the caller's part.
bool EditorWindow::openTrack(const std::string& name) {
  std::string error;
  auto doc = LoadTrack(app_, name, &error);
  if (!doc) {
    showMessage(QString::fromStdString("Cannot open \"" + name + "\": " + error), true);
    return false;
  }
  // Assigning into the member keeps the same object, so references given out by editor() stay
  // valid and now see the new track.
  editor_ = TrackEditor(std::move(*doc));
  name_ = name;
  saveMessage_ = QString::fromStdString("Opened " + name + ".");
  refresh();
  return true;
}

void EditorWindow::newTrack(const std::string& name) {
  const auto sets = TextureSets(app_);
  // "alpine" is taken when it is present and also when no set was found at all, which keeps
  // front() from being called on an empty list. Otherwise the first set found is used.
  const bool haveAlpine = std::find(sets.begin(), sets.end(), "alpine") != sets.end();
  editor_ = TrackEditor(NewTrack(haveAlpine || sets.empty() ? "alpine" : sets.front()));
  name_ = name;
  refresh();
}

bool EditorWindow::newFromGenerator(uint64_t seed, const trackgen::Choices& choices) {
  // The cap is one below the dialog's highest seed: after seed 999999999 this holds 999999998, and
  // the dialog offers 999999999 again instead of running past its range.
  lastSeed_ = static_cast<int>(std::min<uint64_t>(seed, 999999998));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  GeneratedDocument g = NewGeneratedTrack(app_, seed, choices);
  // Must come before the early return below, or the waiting cursor would stay after a failed run.
  QApplication::restoreOverrideCursor();
  if (!g.doc) {
    showMessage(QString::fromStdString(g.message), true);
    return false;
  }
  editor_ = TrackEditor(std::move(*g.doc));
  // The generated track exists only in memory. Marking it unsaved makes discardChangesOk() ask
  // before it is lost and chooseExport() insist on a save.
  editor_.MarkUnsaved();
  name_ = g.name;
  saveMessage_ = QString::fromStdString(g.message);
  refresh();
  return true;
}

void EditorWindow::chooseGenerator() {
  if (!discardChangesOk()) return;
  if (auto r = askGenerator ? askGenerator() : std::nullopt) newFromGenerator(r->seed, r->choices);
}

// Does not check the name itself; chooseSaveAs() does so before calling. The name is adopted and
// the document marked as saved only after the write succeeded, so a failed save leaves both as
// they were.
bool EditorWindow::saveAs(const std::string& name) {
  const SaveResult r = SaveTrack(app_, name, editor_.DocumentForSave());
  if (!r.saved && r.fault) {
    showMessage(QString::fromStdString(r.message), true);
    return false;
  }
  if (!r.saved) {
    showMessage(QString::fromStdString(r.message), true);
    return false;
  }
  name_ = name;
  editor_.MarkSaved();
  saveMessage_ = QString::fromStdString(r.message);
  refresh();
  return true;
}

bool EditorWindow::save() {
  if (name_.empty()) {
    chooseSaveAs();
    return !editor_.Modified();
  }
  return saveAs(name_);
}

void EditorWindow::chooseSaveAs() {
  auto name = askName ? askName(QString::fromStdString(name_)) : std::nullopt;
  if (!name) return;
  const std::string why = CheckTrackName(*name);
  if (!why.empty()) {
    showMessage(QString::fromStdString(why), true);
    return;
  }
  saveAs(*name);
}

void EditorWindow::chooseOpen() {
  if (!discardChangesOk()) return;
  auto name = askTrack ? askTrack(TrackNames(app_)) : std::nullopt;
  if (name) openTrack(*name);
}

int EditorWindow::testDriveCar() const { return testDriveCar_->currentIndex(); }

// Ignores a number that fits no entry: with three cars 0 to 2 are taken, while -1 and 3 leave the
// choice alone.
void EditorWindow::setTestDriveCar(int car) {
  if (car >= 0 && car < testDriveCar_->count()) testDriveCar_->setCurrentIndex(car);
}

QString EditorWindow::testDriveStatus() const { return testDriveStatus_->text(); }

// A track without a name gets one first, held in a local variable until the track is saved, so a
// cancelled question or a refused name changes nothing in the window.
bool EditorWindow::testDrive() {
  if (!raceStarter) {
    showMessage("Test drive: the race cannot be started from here.", true);
    return false;
  }
  std::string name = name_;
  if (name.empty()) {
    auto asked = askName ? askName(QString()) : std::nullopt;
    if (!asked) return false;
    if (const std::string why = CheckTrackName(*asked); !why.empty()) {
      showMessage(QString::fromStdString(why), true);
      return false;
    }
    name = *asked;
  }
  const int second =
      secondsOfDay ? secondsOfDay() : shared::SecondsOfDay(std::chrono::system_clock::now());
  const TestDriveStart r = StartTestDrive(app_, programFolder.empty() ? app_ : programFolder, name,
                                          editor_.DocumentForSave(), testDriveCar(), *raceStarter, second);
  // Saving and starting can end differently. This is handled before the start is judged, so a
  // track that was saved but not driven still gets its name and loses its unsaved mark.
  if (r.saved) {
    name_ = name;
    editor_.MarkSaved();
  }
  if (!r.started) {
    // refresh() comes first because it rewrites the message line and clears the marks; the reason
    // and the faulty cells put in after it then stay visible.
    saveMessage_.clear();
    refresh();
    showMessage(QString::fromStdString(r.message), true);
    if (r.fault) view_->setMarkedCells(r.fault->cells, r.fault->tree);
    return false;
  }
  // The race has the game now; it starts the editor again when it ends.
  testDriveStatus_->setText(QString::fromStdString(r.message));
  // With the changes marked as saved above, closeEvent() has nothing to ask and the window goes
  // away.
  close();
  return true;
}

bool EditorWindow::takeTestDriveResult() {
  const auto report = TakeTestDriveResult(app_);
  if (!report) return false;
  testDriveStatus_->setText(QString::fromStdString(report->text));
  setTestDriveCar(report->car);
  return true;
}

// Exports what is stored in Maps/ under name_, not the document in memory; chooseExport() makes
// sure beforehand that the two agree.
bool EditorWindow::exportTrack(const std::filesystem::path& file, bool withGhosts, bool mayReplace) {
  const ExportResult r = ExportTrack(app_, name_, file, {withGhosts, mayReplace});
  showMessage(QString::fromStdString(r.message), !r.ok);
  return r.ok;
}

void EditorWindow::chooseExport() {
  // The track as it is on the disk is what is shared.
  if (name_.empty() || editor_.Modified()) {
    showMessage("Save the track before exporting it", true);
    return;
  }
  auto file = askExportFile ? askExportFile(QString::fromStdString(name_ + shared::TrackPackageExtension)) : std::nullopt;
  if (!file) return;
  // The file dialog has asked before the file it names is replaced; a name
  // given the extension here is another file, which is never replaced.
  bool mayReplace = true;
  // A typed "lake" becomes "lake.dravo-track", a name the dialog never asked about. "lake.v2"
  // already has an extension and is used as given.
  if (file->extension().empty()) {
    *file += shared::TrackPackageExtension;
    mayReplace = false;
  }
  exportTrack(*file, askWithGhosts && askWithGhosts(), mayReplace);
}

// Unsaved changes must be settled before this is called, since a successful import opens the new
// track in place of the current one.
bool EditorWindow::importTrack(const std::filesystem::path& file) {
  std::string told;
  const std::string name = ImportTrackWithPlayer(
      app_, file,
      [this](const std::string& q, const std::string& offered) {
        return askImportName ? askImportName(q, offered) : std::nullopt;
      },
      [&](const std::string& heading, const std::string& text) { told = heading + " " + text; });
  if (name.empty()) {
    if (!told.empty()) showMessage(QString::fromStdString(told), true);  // cancelled: nothing to tell
    return false;
  }
  openTrack(name);
  // openTrack() has already refreshed with its own message, so the outcome of the import is set
  // now and shown by a second refresh.
  saveMessage_ = QString::fromStdString(told);
  refresh();
  return true;
}

void EditorWindow::chooseImport() {
  // Asked before the file is chosen, because importing ends by replacing the open document.
  if (!discardChangesOk()) return;
  auto file = askImportFile ? askImportFile() : std::nullopt;
  if (file) importTrack(*file);
}

// Asks only when there are changes. With no confirmDiscard set the answer is no, so the changes
// are kept.
bool EditorWindow::discardChangesOk() { return !editor_.Modified() || (confirmDiscard && confirmDiscard()); }

// Ignoring the event keeps the window open with the document as it was.
void EditorWindow::closeEvent(QCloseEvent* e) {
  if (discardChangesOk()) e->accept();
  else e->ignore();
}

}  // namespace dravo::editor
