#include "launcher/shell/main_menu_window.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

#include "launcher/options/options_screen.h"
#include "launcher/preview/car_view.h"
#include "launcher/shell/dialog_windows.h"
#include "launcher/shell/settings.h"
#include "launcher/widgets/about_screen.h"
#include "launcher/widgets/scale_form.h"
#include "launcher/widgets/sel_region.h"

namespace dravo::launcher {

namespace {

// Tiles: the menu column (0-4) and the four arrows (5-8), in pixels.
QRect TileRect(int tile) {
  if (tile < 5) return QRect(614, 427 + 29 * tile, 128, 27);
  static constexpr int arrowX[4] = {36, 261, 500, 728};
  return QRect(arrowX[tile - 5], 250, 36, 36);
}

// The preview's background, as a Windows colour 0x00BBGGRR (red 64, green 80, blue 96).
constexpr uint32_t PreviewBackColor = 0x00605040;

QString Text(const std::string& s) { return QString::fromStdString(s); }

// Each medal's colour in the menu; a target not earned yet is greyed.
QColor MedalColour(shared::Medal medal) {
  switch (medal) {
    case shared::Medal::Author: return QColor(120, 230, 170);
    case shared::Medal::Gold: return QColor(255, 210, 70);
    case shared::Medal::Silver: return QColor(215, 222, 230);
    case shared::Medal::Bronze: return QColor(225, 145, 80);
    case shared::Medal::None: break;
  }
  return QColor(255, 255, 255);
}
QColor NotEarnedColour() { return QColor(125, 135, 150); }

void SetTextColour(QLabel* label, const QColor& colour) {
  QPalette p = label->palette();
  if (p.color(QPalette::WindowText) == colour) return;
  p.setColor(QPalette::WindowText, colour);
  label->setPalette(p);
}

}  // namespace

// Prints every dialog the menu shows when DRAVO_TRACE is set (for the
// whole-game tests and for anyone looking into a problem), then shows it.
class TracingDialogs final : public Dialogs {
 public:
  // `inner` gives the dialogs that show (built at the first need);
  // `afterModal` runs when a modal window has closed.
  TracingDialogs(std::function<Dialogs&()> inner, bool trace, std::function<void()> afterModal)
      : inner_(std::move(inner)), trace_(trace), afterModal_(std::move(afterModal)) {}
  void ShowMessage(const std::string& a, const std::string& b) override {
    Trace("message " + a + " / " + b);
    inner_().ShowMessage(a, b);
    afterModal_();
  }
  void ShowRaceResult(const std::string& a, const std::string& b) override {
    Trace("result " + a + " / " + b);
    inner_().ShowRaceResult(a, b);
    afterModal_();
  }
  bool ShowTask(const std::string& t, const std::string& c, const std::string& task) override {
    Trace("task " + t + " / " + c + " / " + task);
    const bool start = inner_().ShowTask(t, c, task);
    afterModal_();
    return start;
  }
  std::string AskRecordName() override {
    Trace("name");
    std::string name = inner_().AskRecordName();
    afterModal_();
    return name;
  }
  bool ShowBonus() override {
    Trace("bonus");
    const bool cleared = inner_().ShowBonus();
    afterModal_();
    return cleared;
  }
  void ShowOptions() override {
    Trace("options");
    inner_().ShowOptions();
    afterModal_();
  }
  void ShowAbout() override {
    Trace("about");
    inner_().ShowAbout();
  }
  std::optional<std::filesystem::path> ChooseTrackFile() override {
    Trace("choose track file");
    auto file = inner_().ChooseTrackFile();
    afterModal_();
    return file;
  }
  void TellImport(const std::string& heading, const std::string& text) override {
    Trace("message " + heading + " / " + text);
    inner_().TellImport(heading, text);
    afterModal_();
  }
  std::optional<std::string> AskImportName(const std::string& question, const std::string& offered) override {
    Trace("import name " + question + " / " + offered);
    auto name = inner_().AskImportName(question, offered);
    afterModal_();
    return name;
  }

 private:
  void Trace(const std::string& line) {
    if (trace_) std::fprintf(stderr, "dravo: dialog %s\n", line.c_str());
  }
  std::function<Dialogs&()> inner_;
  bool trace_;
  std::function<void()> afterModal_;
};

MainMenuWindow::MainMenuWindow(LauncherState& state, LauncherPlatform& platform)
    : state_(state), platform_(platform) {
  trace_ = !qEnvironmentVariableIsEmpty("DRAVO_TRACE");
  setObjectName("frmKesh");
  setWindowTitle("Dravo");
  art_ = MenuArt::LoadWithoutCredits(platform_.appFolder);
  if (!art_.icon.isNull()) setWindowIcon(QPixmap::fromImage(art_.icon));

  MenuHost host;
  host.giveFocus = [this](int tile) { tiles_[static_cast<size_t>(tile)]->setFocus(Qt::OtherFocusReason); };
  host.showCar = [this](int car, const std::filesystem::path& base, bool locked) {
    carView_->SetLocked(locked);
    carView_->SetSelectedCar(car);
    carView_->SetMeshName(base);
  };
  host.closePreview = [this] {
    carView_->D3D_Close();
  };
  host.endLauncher = [this] { EndLauncher(); };
  host.viewChanged = [this] { Refresh(); };
  host.settingsLoaded = [this] {
    // Dialogs built later take the settings as they are built.
    if (OptionsScreen* options = dialogs_ ? dialogs_->Options() : nullptr) options->LoadFromState();
  };

  BuildControls();
  // Without a window manager nobody hands the keyboard back to the menu when
  // a dialog closes: take it back to the highlighted tile.
  tracing_ = std::make_unique<TracingDialogs>([this]() -> Dialogs& { return BuildDialogs(); }, trace_,
                                              [this] { ReturnFocus(); });
  platform_.dialogs = tracing_.get();
  menu_ = std::make_unique<MainMenu>(state_, platform_, &sounds_, host);
  context_.sounds = &sounds_;
  context_.menuLoaded = &menu_->menuLoaded();
}

QtDialogs& MainMenuWindow::BuildDialogs() {
  if (dialogs_) return *dialogs_;
  // The options' sliders take the loaded settings as they are built: that
  // is no change of the player's, so it makes no sound.
  MenuSounds* sounds = std::exchange(context_.sounds, nullptr);
  dialogs_ = std::make_unique<QtDialogs>(state_, art_, &context_, this);
  context_.sounds = sounds;
  dialogs_->SetSaveSettings([this] { return SaveSettings(state_, platform_.appFolder); });
  dialogs_->SetShowAbout([this] {
    if (art_.credits.isNull()) art_.credits = MenuArt::LoadCredits(platform_.appFolder);
    auto* about = new AboutScreen(this, art_.credits, &context_, *platform_.clock);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
    about->activateWindow();
  });
  return *dialogs_;
}

MainMenuWindow::~MainMenuWindow() {
  // The menu's platform must not point at dialogs that are gone.
  if (platform_.dialogs == tracing_.get()) platform_.dialogs = nullptr;
}

void MainMenuWindow::BuildControls() {
  setFixedSize(ClientWidth, ClientHeight);
  auto label = [this](const char* name, QRect r, const char* family, double points, bool bold,
                      Qt::Alignment align, QColor colour) {
    auto* l = new QLabel(this);
    l->setObjectName(name);
    l->setGeometry(r);
    QFont f = LauncherFont(family, points);
    f.setBold(bold);
    l->setFont(f);
    l->setAlignment(align | Qt::AlignVCenter);
    l->setAttribute(Qt::WA_TranslucentBackground);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
  };
  const QColor white(255, 255, 255);
  labNoPicture_ = label("labNoPicture", QRect(48, 220, 241, 21), "Courier New", 14.25, false, Qt::AlignHCenter,
                        palette().color(QPalette::WindowText));
  labNoPicture_->setText("Picture not Found");
  imgTrack_ = new QLabel(this);
  imgTrack_->setObjectName("imgTrack");
  imgTrack_->setGeometry(40, 56, 256, 192);
  imgTrack_->setScaledContents(true);
  picLocked_ = new QLabel(this);
  picLocked_->setObjectName("picLocked");
  picLocked_->setGeometry(40, 136, 256, 32);
  picLocked_->setPixmap(QPixmap::fromImage(art_.locked));
  picLocked_->setScaledContents(true);
  picLocked_->hide();
  labTrack_ = label("labTrack", QRect(80, 256, 189, 23), "Tahoma", 12, true, Qt::AlignHCenter, white);
  labCar_ = label("labCar", QRect(544, 256, 189, 31), "Tahoma", 12, true, Qt::AlignHCenter, white);
  labRecVal_ = label("labRecVal", QRect(304, 132, 190, 34), "Tahoma", 14.25, false, Qt::AlignHCenter, white);
  labRecName_ = label("labRecName", QRect(304, 156, 190, 34), "Tahoma", 14.25, false, Qt::AlignHCenter, white);
  // The medals fill the space between the record box and the arrows: a
  // heading line, then one line per target (a disc, the medal, its time).
  labMedal_ = label("labMedal", QRect(304, 208, 190, 22), "Tahoma", 11, true, Qt::AlignHCenter, white);
  for (size_t i = 0; i < labMedalTitle_.size(); ++i) {
    const int y = 231 + 15 * static_cast<int>(i);
    labMedalTitle_[i] = label(("labMedalTitle" + std::to_string(i)).c_str(), QRect(326, y, 84, 16), "Tahoma",
                              9.75, true, Qt::AlignLeft, white);
    labMedalTime_[i] = label(("labMedalTime" + std::to_string(i)).c_str(), QRect(410, y, 62, 16), "Tahoma",
                             9.75, false, Qt::AlignRight, white);
  }
  labMedalCount_ =
      label("labMedalCount", QRect(608, 380, 140, 20), "Tahoma", 11, true, Qt::AlignRight, white);
  labEditor_ = label("labEditor", QRect(40, 308, 258, 19), "Tahoma", 12, true, Qt::AlignHCenter, white);
  labEditor_->setText("Execute track editor");
  {
    QFont f = labEditor_->font();
    f.setUnderline(true);
    labEditor_->setFont(f);
  }
  labEditor_->setCursor(Qt::PointingHandCursor);
  labEditor_->hide();
  for (int i = 0; i < 2; ++i)
    labMsg_[static_cast<size_t>(i)] = label(i == 0 ? "labMsg0" : "labMsg1", QRect(24, 436 + 32 * i, 529, 25),
                                             "Tahoma", 15.75, false, Qt::AlignHCenter, white);
  // The address without its scheme reads better as a link.
  QString address = MakerWebAddress;
  address.remove("https://").remove("http://");
  if (address.endsWith('/')) address.chop(1);
  // Ten pixels higher than the layout grid, so the address is not cut by the window edge.
  labInet_ = label("labInet", QRect(568, 574, 258, 19), "Tahoma", 9.75, true, Qt::AlignHCenter, white);
  labInet_->setText(address);
  {
    QFont f = labInet_->font();
    f.setUnderline(true);
    labInet_->setFont(f);
  }
  labInet_->setToolTip("Our web-site...");
  labInet_->setCursor(Qt::PointingHandCursor);
  // Sharing tracks: a small link below the message box (clear of the
  // background's lettering at the foot), and Ctrl+I from anywhere in
  // the menu (the tiles keep the arrow keys, Tab and Enter).
  labImport_ = label("labImport", QRect(24, 540, 258, 19), "Tahoma", 9.75, true, Qt::AlignLeft, white);
  labImport_->setText("Import a track or lap... (Ctrl+I)");
  labImport_->setToolTip("Add a track or a record lap someone sent you (a .dravo-track or .dravo-replay file)");
  // Watching replays: two links beside it, shown while the shown track and
  // car have the replay; R and L (the controller's X and Y) from the tiles.
  labWatchRecord_ = label("labWatchRecord", QRect(300, 540, 200, 19), "Tahoma", 9.75, true, Qt::AlignLeft, white);
  labWatchRecord_->setText("Watch the record lap (R)");
  labWatchLast_ = label("labWatchLast", QRect(300, 558, 200, 19), "Tahoma", 9.75, true, Qt::AlignLeft, white);
  labWatchLast_->setText("Watch the last race (L)");
  for (QLabel* l : {labImport_, labWatchRecord_, labWatchLast_}) {
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    l->setCursor(Qt::PointingHandCursor);
  }
  labImported_ = label("labImported", QRect(304, 184, 190, 18), "Tahoma", 9, false, Qt::AlignHCenter, white);
  auto* importKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_I), this);
  connect(importKey, &QShortcut::activated, this, [this] { ImportChosenTrack(); });
  for (QLabel* l : {labInet_, labEditor_, labImport_, labWatchRecord_, labWatchLast_}) l->installEventFilter(this);

  // The preview is made before the window is first shown: a GL widget added
  // to a window on screen makes Qt build the window anew, which loses the
  // keyboard focus.
  carView_ = new CarView(platform_, this);
  carView_->setObjectName("CarView1");
  carView_->setGeometry(504, 56, 256, 192);
  carView_->SetLockPicture(art_.locked);

  for (int i = 0; i < TileCount; ++i) {
    auto* tile = new SelRegion(this, &context_);
    tile->setObjectName(QString("SelRegion1_%1").arg(i));
    tile->SetPicture(art_.tiles[static_cast<size_t>(i)]);
    tile->SetHostBackground(art_.background);
    tile->move(TileRect(i).topLeft());
    tile->installEventFilter(this);
    connect(tile, &SelRegion::Click, this, [this, i] {
      menu_->TileClicked(i);
      Refresh();
    });
    connect(tile, &SelRegion::MouseMove, this, [this, i] {
      menu_->TileHovered(i);
      Refresh();
    });
    connect(tile, &SelRegion::KeyDown, this, [this, i](int key, int) {
      menu_->TileKey(i, key);
      Refresh();
    });
    tiles_[static_cast<size_t>(i)] = tile;
  }
}

bool MainMenuWindow::Start() {
  QScreen* screen = QGuiApplication::primaryScreen();
  const int screenWidth = screen ? screen->size().width() : 0;
  if (screenWidth < 800) {
    platform_.dialogs->ShowMessage("The screen is too small:", "Dravo needs 800 pixels across");
    return false;
  }
  // The sound device opens beside the window's start (OpenAL may take tens
  // of milliseconds); the menu takes it at its first activation, before the
  // first sound, and is silent until then.
  soundsOpening_ = std::async(std::launch::async, [make = platform_.makeSound, folder = platform_.appFolder] {
    MenuSounds sounds;
    sounds.Init(make ? make() : nullptr, folder);
    return sounds;
  });
  ScaleFormToScreen(this, 804, 604);
  if (screenWidth == 800) {
    showMaximized();
  } else {
    if (screen) move(screen->geometry().center() - rect().center());
    show();
  }
  carView_->SetBackColor(PreviewBackColor);
  carView_->D3D_Init();
  menu_->Load();
  // The tiles take their piece of the background only now that the menu has loaded.
  for (SelRegion* tile : tiles_) tile->Shown();
  Refresh();
  raise();
  activateWindow();
  // The first activation runs the result of the race that has just ended. A
  // display without a window manager may never activate us: go on anyway.
  QTimer::singleShot(0, this, [this] { FirstActivation(); });
  return true;
}

void MainMenuWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && menu_ && menu_->menuLoaded())
    QTimer::singleShot(0, this, [this] { FirstActivation(); });
}

void MainMenuWindow::FirstActivation() {
  if (activated_ || ending_) return;
  activated_ = true;
  TakeSounds();
  menu_->Activate();
  Refresh();
  if (ending_) return;
  activationDone_ = true;
  TraceReady();
  if (!importOnStart_.empty())
    QTimer::singleShot(0, this, [this] { ImportTrack(std::exchange(importOnStart_, {})); });
}

void MainMenuWindow::ImportAfterStart(std::filesystem::path file) { importOnStart_ = std::move(file); }

void MainMenuWindow::ImportChosenTrack() {
  if (!activationDone_ || ending_) return;
  BuildDialogs();
  menu_->ImportClicked();
  Refresh();
  ReturnFocus();
}

bool MainMenuWindow::TakePadKey(int key) {
  if (key != (Qt::CTRL | Qt::Key_I).toCombined()) return false;
  if (Ready()) ImportChosenTrack();
  return true;
}

void MainMenuWindow::ImportTrack(const std::filesystem::path& file) {
  if (ending_) return;
  BuildDialogs();
  menu_->ImportTrack(file);
  Refresh();
  ReturnFocus();
}

void MainMenuWindow::TakeSounds() {
  if (!soundsOpening_.valid()) return;
  sounds_ = soundsOpening_.get();
  sounds_.SetVolume(state_.options.Get(Option::Vol));
  // Between sounds the device rests instead of mixing silence.
  connect(&soundRest_, &QTimer::timeout, this, [this] { sounds_.RestIfQuiet(); });
  soundRest_.start(SoundRestIntervalMs);
}

void MainMenuWindow::TraceReady() {
  // Ready: the first activation (with the result of the race that has just
  // ended) is over, so the menu takes keys, and the menu is on the screen.
  if (!trace_ || readyTraced_ || !Ready()) return;
  readyTraced_ = true;
  std::fprintf(stderr, "dravo: ready\n");
}

void MainMenuWindow::ReturnFocus() {
  activateWindow();
  const int f = menu_ ? menu_->view().focusedTile : -1;
  if (f >= 0) tiles_[static_cast<size_t>(f)]->setFocus(Qt::OtherFocusReason);
}


void MainMenuWindow::EndLauncher() {
  if (ending_) return;
  ending_ = true;
  if (trace_) std::fprintf(stderr, "dravo: end\n");
  QTimer::singleShot(0, qApp, [] { QApplication::exit(0); });
}

void MainMenuWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintArtFor(p, *this);
  if (!art_.background.isNull()) p.drawImage(0, 0, art_.background);
  // The dialogs are built at the next turn of the event loop, once this
  // picture is on the screen (or earlier when one is needed).
  if (!painted_) QTimer::singleShot(0, this, [this] { BuildDialogs(); });
  painted_ = true;
  TraceReady();
}

bool MainMenuWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == labInet_ || watched == labEditor_ || watched == labImport_ || watched == labWatchRecord_ ||
      watched == labWatchLast_) {
    auto* l = static_cast<QLabel*>(watched);
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
      QPalette p = l->palette();
      p.setColor(QPalette::WindowText, event->type() == QEvent::Enter ? QColor(255, 255, 0) : QColor(255, 255, 255));
      l->setPalette(p);
    } else if (event->type() == QEvent::MouseButtonPress && l->isEnabled()) {
      if (watched == labImport_) {
        ImportChosenTrack();
        return true;
      }
      if (watched == labInet_) menu_->WebLinkClicked();
      else if (watched == labWatchRecord_) menu_->WatchReplay(shared::ReplayToWatch::Record);
      else if (watched == labWatchLast_) menu_->WatchReplay(shared::ReplayToWatch::Last);
      else menu_->EditorClicked();
      Refresh();
      return true;
    }
    return false;
  }
  if (event->type() == QEvent::FocusIn) {
    for (int i = 0; i < TileCount; ++i)
      if (watched == tiles_[static_cast<size_t>(i)]) {
        menu_->TileFocused(i);
        Refresh();
      }
  }
  return false;
}

bool MainMenuWindow::focusNextPrevChild(bool) { return false; }

void MainMenuWindow::Refresh() {
  const MenuView& v = menu_->view();
  labTrack_->setText(Text(v.labTrack));
  labCar_->setText(Text(v.labCar));
  labRecVal_->setText(Text(v.labRecVal));
  labRecName_->setText(Text(v.labRecName));
  labMedal_->setText(Text(v.labMedal));
  // The targets come best first: the first one earned is the player's medal.
  const auto best =
      std::find_if(v.medalTargets.begin(), v.medalTargets.end(), [](auto& t) { return t.earned; });
  SetTextColour(labMedal_, best == v.medalTargets.end() ? QColor(255, 255, 255) : MedalColour(best->medal));
  for (size_t i = 0; i < labMedalTitle_.size(); ++i) {
    const MedalTarget* t = i < v.medalTargets.size() ? &v.medalTargets[i] : nullptr;
    // A filled disc for a medal the player has, an open one for the others.
    labMedalTitle_[i]->setText(t ? QString::fromUtf8(t->earned ? "\u25CF " : "\u25CB ") + Text(t->title)
                                 : QString());
    labMedalTime_[i]->setText(t ? Text(t->time) : QString());
    const QColor colour = t && t->earned ? MedalColour(t->medal) : NotEarnedColour();
    SetTextColour(labMedalTitle_[i], colour);
    SetTextColour(labMedalTime_[i], colour);
  }
  labMedalCount_->setText(Text(v.labMedalCount));
  labMsg_[0]->setText(Text(v.labMsg[0]));
  labMsg_[1]->setText(Text(v.labMsg[1]));
  if (v.trackPicture != shownPicture_) {
    shownPicture_ = v.trackPicture;
    QImage picture;
    if (!shownPicture_.empty()) picture.load(QString::fromStdString(shownPicture_.string()));
    // A picture of the box's own size is drawn as it is (crisp on a screen of
    // a whole density ratio); another size is scaled smoothly to the box.
    imgTrack_->setScaledContents(!picture.isNull() && picture.size() != imgTrack_->size());
    imgTrack_->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
    imgTrack_->setVisible(!picture.isNull());
  }
  labNoPicture_->setVisible(imgTrack_->isHidden());
  picLocked_->setVisible(v.picLocked);
  picLocked_->raise();
  labEditor_->setVisible(v.labEditorVisible);
  labWatchRecord_->setVisible(v.watchRecordLap);
  labWatchLast_->setVisible(v.watchLastRace);
  labImported_->setText(Text(v.labImported));
  for (int i = 0; i < TileCount; ++i) tiles_[static_cast<size_t>(i)]->SetSelected(v.selected[static_cast<size_t>(i)]);
  // The controls, not the window: the dialogs are its children and must stay usable.
  for (SelRegion* tile : tiles_) tile->setEnabled(v.enabled);
  for (QWidget* w : {static_cast<QWidget*>(carView_), static_cast<QWidget*>(labInet_), static_cast<QWidget*>(labEditor_),
                     static_cast<QWidget*>(labImport_), static_cast<QWidget*>(labWatchRecord_),
                     static_cast<QWidget*>(labWatchLast_)})
    w->setEnabled(v.enabled);
  if (trace_) {
    char line[512];
    std::snprintf(line, sizeof line,
                  "dravo: view track=%s car=%s level=%d trackLocked=%d carLocked=%d editor=%d tile=%d watch=%s%s\n",
                  v.labTrack.c_str(), v.labCar.c_str(), state_.progressLevel, v.picLocked ? 1 : 0,
                  v.carLocked ? 1 : 0, v.labEditorVisible ? 1 : 0, v.focusedTile, v.watchRecordLap ? "R" : "",
                  v.watchLastRace ? "L" : "");
    if (lastTrace_ != line) {
      lastTrace_ = line;
      std::fputs(line, stderr);
    }
  }
  if (menu_->ended()) EndLauncher();
}

}  // namespace dravo::launcher
