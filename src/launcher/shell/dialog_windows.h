// The launcher's small modal windows: message, race result, task, record
// name and all-bonuses dialogs, and QtDialogs, which shows them (and the
// options screen) for the menu. Each window is built once, kept hidden
// between uses (so it keeps its painted background and its texts) and shown
// modally with a local event loop. What closes which dialog is the table in
// dialog_look.h.
#pragma once
#include <QColor>
#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <string>

#include "launcher/launcher.h"
#include "launcher/shell/dialog_look.h"
#include "launcher/shell/dialogs.h"
#include "launcher/shell/gamepad_keys.h"
#include "launcher/shell/name_letters.h"
#include "launcher/widgets/menu_sounds.h"
#include "platform/system/files.h"

class QLabel;
class QLineEdit;

namespace dravo::launcher {

class Button;
class OptionsScreen;
struct MenuArt;

// Text of the launcher's windows at a design point size, sized in pixels as
// on a 96 dpi screen so the layouts keep their pixel sizes at any density.
QFont LauncherFont(const char* family, double points);
// A transparent label with white text at (x, y, w, h) of `parent`.
QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h,
                 const char* family, double points, Qt::Alignment align);

// A rectangle drawn on a window (a band or a frame): a border of one pixel
// and an optional fill. Mouse presses pass through to the window.
class ShapeWidget : public QWidget {
 public:
  ShapeWidget(QWidget* parent, const char* name, QRect rect, QColor border, QColor fill = Qt::transparent);
  void SetBorder(QColor c);
  QColor Border() const { return border_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor border_, fill_;
};

// A frameless window of a fixed outer size with a 2-pixel border; its
// controls sit on Client(), whose coordinates are those of the layouts.
// Centred on the screen when built.
class FramedWindow : public QDialog {
 public:
  FramedWindow(QWidget* owner, const char* name, int outerWidth, int outerHeight);
  QWidget* Client() const { return client_; }
  // Painted behind the controls; kept until replaced.
  void SetBackground(const QPixmap& background);
  // Repeated across and down the client area: a background whose rows (or
  // columns) are all alike is kept as one row (or column).
  void SetTiledBackground(const QPixmap& tile);
  void CentreOnScreen();

 protected:
  void paintEvent(QPaintEvent*) override;
  // Makes the client area `height` pixels high (the window 4 more), keeping
  // its width, and centres the window again.
  void SetClientHeight(int height);

 private:
  QWidget* client_;
};

// The background of a dialog: its gradient's lines, 400 x 150.
QPixmap PaintDialogGradient(DialogGradient gradient);

// One of the five dialogs: closes by click or key as its row of the closing
// table says; Escape never closes one whose row does not list it. Its
// background (PaintDialogGradient of its kind) is set by its owner, which
// shares one picture among the dialogs of one gradient.
class LauncherDialog : public FramedWindow, public PadReceiver {
 public:
  LauncherDialog(QWidget* owner, DialogKind kind);
  DialogKind Kind() const { return kind_; }
  // The controller's B (Escape) cancels the dialogs whose row says so.
  bool TakePadKey(int key) override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  DialogKind kind_;
};

class MessageDialog final : public LauncherDialog {  // frmMsg
 public:
  explicit MessageDialog(QWidget* owner);
  void Show(const std::string& line1, const std::string& line2);  // modal
};

class ResultDialog final : public LauncherDialog {  // frmRes
 public:
  explicit ResultDialog(QWidget* owner);
  void Show(const std::string& yourTime, const std::string& controlTime);  // modal
};

class TaskDialog final : public LauncherDialog {  // frmTask
 public:
  TaskDialog(QWidget* owner, const MenuArt& art, const ControlContext* context);
  // True for Start (bOk), false for Cancel (bCancel).
  bool Show(const std::string& track, const std::string& car, const std::string& task);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  Button* ok_;
  bool movedDown_ = false;
};

class LetterGrid;

class NameDialog final : public LauncherDialog {  // frmInp
 public:
  explicit NameDialog(QWidget* owner);
  // Waits for Enter with a name that is not blank; the name trimmed. The box
  // keeps what was typed, so the next record offers the same name again. It
  // takes printable ASCII only: record slots hold single-byte characters.
  std::string Ask();

  // The controller types through a grid of letters below the box
  // (name_letters.h), shown while a controller is connected: the dialog
  // grows by LetterGridHeight. Every press of the controller is the grid's.
  bool TakePadKey(int key) override;
  void PadPresent() override { ShowLetterGrid(); }
  void ShowLetterGrid();
  bool LetterGridShown() const;
  LetterCursor Cursor() const { return cursor_; }
  static constexpr int LetterGridHeight = 124;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void TryAccept(const std::string& typed);

  QLineEdit* text_;
  LetterGrid* grid_;
  LetterCursor cursor_;
  std::string name_;
};

class BonusDialog final : public LauncherDialog {  // frmCrearBonus
 public:
  BonusDialog(QWidget* owner, const MenuArt& art, const ControlContext* context);
  // True when "Delete results" (bClear) was pressed, false for Cancel (bExit).
  bool Show();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  Button* exit_;
};

// The Dialogs of the Qt program. Builds the five dialogs and the options
// screen hidden, with `owner` (the main menu, may be null) as their parent;
// `state`, `art` and `context` must outlive it.
class QtDialogs final : public Dialogs {
 public:
  QtDialogs(LauncherState& state, const MenuArt& art, const ControlContext* context, QWidget* owner);
  ~QtDialogs() override;

  // Writes Kesh.ini for the options screen's "Main Menu"; false shows a message.
  void SetSaveSettings(std::function<platform::WriteResult()> save);
  // The about screen, shown without waiting.
  void SetShowAbout(std::function<void()> showAbout);

  void ShowMessage(const std::string& line1, const std::string& line2) override;
  void ShowRaceResult(const std::string& yourTime, const std::string& controlTime) override;
  bool ShowTask(const std::string& track, const std::string& car, const std::string& task) override;
  std::string AskRecordName() override;
  bool ShowBonus() override;
  void ShowOptions() override;
  void ShowAbout() override;
  std::optional<std::filesystem::path> ChooseTrackFile() override;
  std::optional<std::string> AskImportName(const std::string& question, const std::string& offered) override;
  // A message box that wraps the text: a refusal's reason is longer than the
  // two lines of the game's message window.
  void TellImport(const std::string& heading, const std::string& text) override;

  MessageDialog* Message() const { return message_; }
  ResultDialog* Result() const { return result_; }
  TaskDialog* Task() const { return task_; }
  NameDialog* Name() const { return name_; }
  BonusDialog* Bonus() const { return bonus_; }
  OptionsScreen* Options() const;

 private:
  QPointer<MessageDialog> message_;
  QPointer<ResultDialog> result_;
  QPointer<TaskDialog> task_;
  QPointer<NameDialog> name_;
  QPointer<BonusDialog> bonus_;
  QPointer<OptionsScreen> options_;
  std::function<void()> showAbout_;
  QPointer<QWidget> owner_;
};

// The dialogs of a track file opened while the game runs (no menu to show
// them over): the desktop's message box and name question; the menu's other
// dialogs do nothing.
class PlainDialogs final : public Dialogs {
 public:
  void ShowMessage(const std::string& line1, const std::string& line2) override;
  void ShowRaceResult(const std::string&, const std::string&) override {}
  bool ShowTask(const std::string&, const std::string&, const std::string&) override { return false; }
  std::string AskRecordName() override { return "Player"; }
  bool ShowBonus() override { return false; }
  void ShowOptions() override {}
  void ShowAbout() override {}
  std::optional<std::string> AskImportName(const std::string& question, const std::string& offered) override;
};

}  // namespace dravo::launcher
