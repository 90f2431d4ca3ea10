/*
 * Builds the launcher's dialogs as Qt windows and offers them to the rest of the program as plain
 * blocking calls. FramedWindow draws the border and holds a client pane; LauncherDialog adds the
 * closing rules of dialog_look.h; the concrete dialogs add labels and buttons and turn accept() or
 * reject() into their answer. QtDialogs creates its five small dialogs and the options screen once
 * and reuses them, so texts are set before each showing. The file chooser and the import questions
 * are made afresh for each call, and PlainDialogs asks through the same boxes without an owner
 * window.
 */
#include "launcher/shell/dialog_windows.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTimer>
#include <cmath>
#include <initializer_list>
#include <map>

#include "launcher/options/options_screen.h"
#include "launcher/widgets/button.h"
#include "launcher/widgets/menu_art.h"
#include "launcher/widgets/scale_form.h"
#include "platform/input/keyboard_qt.h"

namespace dravo::launcher {

namespace {

constexpr const char* kComic = "Comic Sans MS";
// Bands behind the button rows: a dark blue-grey fill under a light rim,
// drawn from the gradients' own colours.
const QColor kBandFill(34, 52, 68);
const QColor kBandRim(164, 187, 203);

// The client area of a framed window: paints its background picture.
class Pane final : public QWidget {
 public:
  explicit Pane(QWidget* parent) : QWidget(parent) { setObjectName("client"); }
  void SetPicture(const QPixmap& p, bool tiled) {
    picture_ = p;
    tiled_ = tiled;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Nothing is painted until a picture has been set.
    if (picture_.isNull()) return;
    QPainter painter(this);
    PaintArtFor(painter, *this);
    if (tiled_)
      painter.drawTiledPixmap(rect(), picture_);
    else
      painter.drawPixmap(0, 0, picture_);
  }

 private:
  QPixmap picture_;
  bool tiled_ = false;
};

}  // namespace

QFont LauncherFont(const char* family, double points) {
  QFont font(QString::fromLatin1(family));
  // Points become pixels at a fixed 96 per inch, so the text keeps its size inside the fixed pixel
  // layout whatever the screen reports: 15.75 points is 21 pixels, 8.25 is 11.
  font.setPixelSize(static_cast<int>(std::lround(points * 96.0 / 72.0)));
  return font;
}

QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h,
                 const char* family, double points, Qt::Alignment align) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(x, y, w, h);
  label->setFont(LauncherFont(family, points));
  label->setAlignment(align);
  // Without this Qt would guess the format, and a text that looks like markup would be rendered
  // instead of shown as written.
  label->setTextFormat(Qt::PlainText);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, Qt::white);
  label->setPalette(pal);
  label->setAttribute(Qt::WA_TranslucentBackground);
  return label;
}

// ---------------------------------------------------------------------------

ShapeWidget::ShapeWidget(QWidget* parent, const char* name, QRect rect, QColor border, QColor fill)
    : QWidget(parent), border_(border), fill_(fill) {
  setObjectName(QString::fromLatin1(name));
  setGeometry(rect);
  // Mouse presses go through to what lies beneath, so a band never takes one itself.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeWidget::SetBorder(QColor c) {
  border_ = c;
  update();
}

void ShapeWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A fully transparent fill leaves just the outline.
  if (fill_.alpha() > 0) painter.fillRect(rect(), fill_);
  painter.setPen(QPen(border_, 1));
  // With a one-pixel pen drawRect covers one pixel more than the size it is given, hence the - 1
  // to keep the right and bottom edges inside the widget.
  painter.drawRect(0, 0, width() - 1, height() - 1);
}

// ---------------------------------------------------------------------------

FramedWindow::FramedWindow(QWidget* owner, const char* name, int outerWidth, int outerHeight)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QString::fromLatin1(name));
  // Texts are set in pixels (LauncherFont), so this only sizes the window.
  ScaleFormToScreen(this, outerWidth, outerHeight);
  setFixedSize(outerWidth, outerHeight);
  setModal(true);
  client_ = new Pane(this);
  // Two pixels are left free on each side for the border that paintEvent draws; SetClientHeight
  // adds the same 4 back.
  client_->setGeometry(2, 2, outerWidth - 4, outerHeight - 4);
  CentreOnScreen();
}

void FramedWindow::SetBackground(const QPixmap& background) {
  // The cast relies on the constructor having made client_ a Pane.
  static_cast<Pane*>(client_)->SetPicture(background, false);
}

void FramedWindow::SetTiledBackground(const QPixmap& tile) { static_cast<Pane*>(client_)->SetPicture(tile, true); }

void FramedWindow::CentreOnScreen() {
  // An owned window is centred on its owner's screen, which need not be the primary one.
  QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

// Takes the height of the client area, not of the window: 150 gives a window 154 high. The width
// stays, and the window is centred again because a resize alone would let it grow downwards only.
void FramedWindow::SetClientHeight(int height) {
  setFixedSize(width(), height + 4);
  client_->resize(client_->width(), height);
  CentreOnScreen();
}

void FramedWindow::paintEvent(QPaintEvent*) {
  // A raised two-pixel border, as a fixed dialog frame without a title bar.
  QPainter p(this);
  const int w = width(), h = height();
  // Fills the whole window, but the client pane lies on top, so just the two-pixel rim stays in
  // sight.
  p.fillRect(0, 0, w, h, QColor(192, 192, 192));
  // The light lines stop one pixel short of the far corners, which belong to the dark lines drawn
  // afterwards.
  p.setPen(QColor(223, 223, 223));
  p.drawLine(0, 0, w - 2, 0);
  p.drawLine(0, 0, 0, h - 2);
  p.setPen(Qt::white);
  p.drawLine(1, 1, w - 3, 1);
  p.drawLine(1, 1, 1, h - 3);
  p.setPen(QColor(64, 64, 64));
  p.drawLine(0, h - 1, w - 1, h - 1);
  p.drawLine(w - 1, 0, w - 1, h - 1);
  p.setPen(QColor(128, 128, 128));
  p.drawLine(1, h - 2, w - 2, h - 2);
  p.drawLine(w - 2, 1, w - 2, h - 2);
}

// Copies the pixels computed by GradientPixels rather than drawing lines with QPainter, so the
// rounding rules of dialog_look.cpp decide every pixel.
QPixmap PaintDialogGradient(DialogGradient gradient) {
  QImage image(DialogClientWidth, DialogClientHeight, QImage::Format_RGB32);
  const std::vector<Rgb> pixels = GradientPixels(gradient, DialogClientWidth, DialogClientHeight);
  for (int y = 0; y < DialogClientHeight; ++y)
    for (int x = 0; x < DialogClientWidth; ++x) {
      const Rgb& c = pixels[static_cast<size_t>(y) * DialogClientWidth + x];
      image.setPixel(x, y, qRgb(c.r, c.g, c.b));
    }
  return QPixmap::fromImage(image);
}

// ---------------------------------------------------------------------------

LauncherDialog::LauncherDialog(QWidget* owner, DialogKind kind)
    : FramedWindow(owner, DialogRules(kind).windowName, DialogClientWidth + 4, DialogClientHeight + 4),
      kind_(kind) {}

void LauncherDialog::keyPressEvent(QKeyEvent* e) {
  // Never the dialog's default handling: that would close on Escape.
  e->accept();
  // The name dialog's row lists no keys: its Enter arrives through the text box's returnPressed
  // signal instead.
  if (DialogClosesOnKey(kind_, platform::VirtualKeyForQtEvent(*e))) accept();
}

// Returns whether the key was used up here. Just the controller's back key can be, and just in
// dialogs whose row sets padBackCancels, where it ends the dialog like the cancel button.
bool LauncherDialog::TakePadKey(int key) {
  if (key != Qt::Key_Escape || !DialogRules(kind_).padBackCancels) return false;
  reject();
  return true;
}

// The labels do not handle a press, so Qt hands it up to the dialog and a click on a text counts
// like one on the background.
void LauncherDialog::mousePressEvent(QMouseEvent* e) {
  e->accept();
  if (DialogClosesOnClick(kind_)) accept();
}

void LauncherDialog::closeEvent(QCloseEvent* e) {
  // Closed by the desktop (Alt+F4): the task and bonus dialogs count it as
  // their cancel button; the name dialog must get a name and stays.
  if (kind_ == DialogKind::Name) {
    e->ignore();
    return;
  }
  // The base class turns the close into reject(), so exec() returns Rejected and the task and
  // bonus dialogs' Show() returns false.
  QDialog::closeEvent(e);
}

// ---------------------------------------------------------------------------

MessageDialog::MessageDialog(QWidget* owner) : LauncherDialog(owner, DialogKind::Message) {
  // Both lines start empty and are filled by Show(), which finds them by these object names.
  AddLabel(Client(), "labCaption0", "", 0, 48, 401, 29, kComic, 15.75, Qt::AlignHCenter | Qt::AlignTop);
  AddLabel(Client(), "labCaption1", "", 0, 88, 401, 29, kComic, 15.75, Qt::AlignHCenter | Qt::AlignTop);
}

void MessageDialog::Show(const std::string& line1, const std::string& line2) {
  // The names must match those given in the constructor; findChild returns null for a name it does
  // not know, and the result is used unchecked.
  Client()->findChild<QLabel*>("labCaption0")->setText(QString::fromStdString(line1));
  Client()->findChild<QLabel*>("labCaption1")->setText(QString::fromStdString(line2));
  // Blocks until the dialog is closed. Closing only hides it, so the same object serves the next
  // message.
  exec();
}

ResultDialog::ResultDialog(QWidget* owner) : LauncherDialog(owner, DialogKind::Result) {
  const auto right = Qt::AlignRight | Qt::AlignTop;
  const auto left = Qt::AlignLeft | Qt::AlignTop;
  AddLabel(Client(), "Label1", "Race Result:", 4, 16, 393, 37, kComic, 20.25, Qt::AlignHCenter | Qt::AlignTop);
  AddLabel(Client(), "Label3", "Your time:", 4, 68, 217, 25, kComic, 15.75, right);
  AddLabel(Client(), "labRes", "", 236, 68, 133, 25, kComic, 15.75, left);
  AddLabel(Client(), "Label2", "Control time:", 4, 96, 217, 25, kComic, 15.75, right);
  AddLabel(Client(), "labCtrl", "", 236, 96, 133, 25, kComic, 15.75, left);
}

void ResultDialog::Show(const std::string& yourTime, const std::string& controlTime) {
  // Only the two values change between showings; the captions beside them were fixed in the
  // constructor.
  Client()->findChild<QLabel*>("labRes")->setText(QString::fromStdString(yourTime));
  Client()->findChild<QLabel*>("labCtrl")->setText(QString::fromStdString(controlTime));
  exec();
}

TaskDialog::TaskDialog(QWidget* owner, const MenuArt& art, const ControlContext* context)
    : LauncherDialog(owner, DialogKind::Task) {
  const auto right = Qt::AlignRight | Qt::AlignTop;
  const auto left = Qt::AlignLeft | Qt::AlignTop;
  const auto centre = Qt::AlignHCenter | Qt::AlignTop;
  QWidget* c = Client();
  AddLabel(c, "Label3", "Car:", 68, 8, 125, 25, kComic, 15.75, right);
  AddLabel(c, "labCar", "", 204, 8, 189, 25, kComic, 15.75, left);
  AddLabel(c, "Label2", "Track:", 68, 36, 125, 25, kComic, 15.75, right);
  AddLabel(c, "labTrack", "", 204, 36, 189, 25, kComic, 15.75, left);
  AddLabel(c, "labTask", "", 4, 76, 393, 25, kComic, 14.25, centre);
  // Made before the labels and buttons of this row: later siblings lie on top, so a band created
  // last would cover them.
  new ShapeWidget(c, "Shape1", QRect(4, 116, 393, 25), kBandRim, kBandFill);
  AddLabel(c, "Label1", "Cancel", 88, 112, 81, 25, kComic, 15.75, centre);
  AddLabel(c, "Label4", "Start", 244, 112, 69, 25, kComic, 15.75, centre);
  ok_ = new Button(c, art.buttonFace, art.buttonSelected, context);
  ok_->setObjectName("bOk");
  ok_->move(320, 120);
  auto* cancel = new Button(c, art.buttonFace, art.buttonSelected, context);
  cancel->setObjectName("bCancel");
  cancel->move(28, 120);
  // Start comes before Cancel in the tab order, although Cancel stands to its left.
  setTabOrder(ok_, cancel);
  // Only a real press counts: the Press(false) of the first showing is not one.
  connect(ok_, &Button::Press, this, [this](bool pressed) {
    if (pressed) accept();
  });
  connect(cancel, &Button::Press, this, [this](bool pressed) {
    if (pressed) reject();
  });
}

// True only when the dialog was accepted; the cancel button, the controller's back key and a
// desktop close all give false.
bool TaskDialog::Show(const std::string& track, const std::string& car, const std::string& task) {
  Client()->findChild<QLabel*>("labTrack")->setText(QString::fromStdString(track));
  Client()->findChild<QLabel*>("labCar")->setText(QString::fromStdString(car));
  Client()->findChild<QLabel*>("labTask")->setText(QString::fromStdString(task));
  return exec() == QDialog::Accepted;
}

void TaskDialog::showEvent(QShowEvent* e) {
  LauncherDialog::showEvent(e);
  // Below the screen centre, so the menu's chosen tiles stay in sight; only
  // once, the window keeps its place afterwards.
  if (!movedDown_) {
    movedDown_ = true;
    move(x(), y() + 80);
  }
  // Done at every showing, since the dialog is reused and would otherwise keep the focus where the
  // player last left it.
  ok_->setFocus();
}

// The controller's letters below the name box: a band in the buttons' colours
// with the grid of name_letters.h, the chosen cell lit, and a line that says
// which button does what.
class LetterGrid final : public QWidget {
 public:
  static constexpr int CellWidth = 28, CellHeight = 20, Left = 18, Top = 6;

  explicit LetterGrid(QWidget* parent) : QWidget(parent) {
    setObjectName("letterGrid");
    // Lies directly below the normal 150-pixel client area, so there is no room for it until
    // ShowLetterGrid makes the window taller.
    setGeometry(0, DialogClientHeight, DialogClientWidth, NameDialog::LetterGridHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // An explicitly hidden child is not shown along with its parent, so the grid stays away until
    // show() is called on it.
    hide();
  }
  // Keeps a copy for painting only; NameDialog holds the cursor that moves and passes it on after
  // each change.
  void SetCursor(LetterCursor cursor) {
    cursor_ = cursor;
    update();
  }
  // Where a cell lies in the grid's own coordinates.
  static QRect CellRect(int row, int column) {
    // Cells sit at a pitch of 28 by 20 but are two pixels smaller, which leaves a gap between
    // them. Row 1, column 2 starts at x = 18 + 56 = 74, y = 6 + 20 = 26 and is 26 by 18.
    return QRect(Left + column * CellWidth, Top + row * CellHeight, CellWidth - 2, CellHeight - 2);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(rect(), kBandFill);
    p.setPen(kBandRim);
    p.drawLine(0, 0, width() - 1, 0);
    const QFont letters = LauncherFont(kComic, 11.25);
    const QFont words = LauncherFont(kComic, 8.25);
    for (int row = 0; row < LetterRows; ++row)
      for (int column = 0; column < LetterColumns; ++column) {
        const LetterCell cell = LetterAt(row, column);
        const QRect r = CellRect(row, column);
        const bool lit = cursor_ == LetterCursor{row, column};
        if (lit) p.fillRect(r, kBandRim);
        else p.fillRect(r, QColor(48, 70, 90));
        p.setPen(lit ? QColor(14, 37, 53) : QColor(Qt::white));
        // Labels of more than one character get the smaller font, as the cells are all the same
        // size.
        p.setFont(cell.label.size() > 1 ? words : letters);
        p.drawText(r, Qt::AlignCenter, QString::fromLatin1(cell.label.data(), static_cast<int>(cell.label.size())));
      }
    p.setPen(QColor(Qt::white));
    p.setFont(LauncherFont("Tahoma", 8.25));
    // The help line takes whatever height remains under the last row, so a change to the rows or
    // the grid's height moves it along.
    p.drawText(QRect(0, Top + LetterRows * CellHeight, width(), height() - Top - LetterRows * CellHeight),
               Qt::AlignCenter, "Controller: A types the letter, B takes one back, OK is done");
  }

 private:
  LetterCursor cursor_;
};

NameDialog::NameDialog(QWidget* owner) : LauncherDialog(owner, DialogKind::Name) {
  const auto centre = Qt::AlignHCenter | Qt::AlignTop;
  AddLabel(Client(), "Label1", "You have beat a record!", 4, 24, 393, 25, kComic, 15.75, centre);
  AddLabel(Client(), "Label2", "Eneter your name:", 4, 52, 393, 41, kComic, 20.25, centre);
  text_ = new QLineEdit(Client());
  text_->setObjectName("txtName");
  text_->setGeometry(72, 100, 249, 31);
  text_->setFont(LauncherFont(kComic, 14.25));
  text_->setAlignment(Qt::AlignCenter);
  text_->setMaxLength(RecordNameMaxLength);
  // Only printable ASCII can be typed, so one character is one byte and the length limit here
  // agrees with the byte count in AcceptedRecordName. The pattern also matches an empty text, so
  // Enter in an empty box still reaches TryAccept, which turns it down. setText() is not checked
  // against the validator.
  text_->setValidator(new QRegularExpressionValidator(QRegularExpression("[\\x20-\\x7E]*"), text_));
  QPalette pal = text_->palette();
  pal.setColor(QPalette::Base, QColor(34, 52, 68));
  pal.setColor(QPalette::Text, Qt::white);
  text_->setPalette(pal);
  connect(text_, &QLineEdit::returnPressed, this, [this] { TryAccept(text_->text().toStdString()); });
  grid_ = new LetterGrid(Client());
}

// The one way to a finished name, for the keyboard's Enter and the controller's grid alike. A text
// of nothing but spaces changes nothing and leaves the dialog open.
void NameDialog::TryAccept(const std::string& typed) {
  if (auto name = AcceptedRecordName(typed)) {
    name_ = *name;
    accept();
  }
}

std::string NameDialog::Ask() {
  // Cleared so that an earlier holder's name cannot be returned when the dialog ends without a new
  // one. The text box itself is left alone and still shows the last text.
  name_.clear();
  exec();  // a desktop close is refused: only Enter with a name ends it
  // Empty only when the program is being ended under the dialog.
  return name_.empty() ? std::string("Player") : name_;
}

void NameDialog::showEvent(QShowEvent* e) {
  LauncherDialog::showEvent(e);
  // The cursor is placed anew at each showing, from the text still standing in the box.
  cursor_ = StartCursor(text_->text().toStdString());
  grid_->SetCursor(cursor_);
  text_->setFocus();
}

void NameDialog::ShowLetterGrid() {
  // Called for every controller key, so without this return each key would resize and centre the
  // window again.
  if (grid_->isVisible()) return;
  grid_->show();
  SetClientHeight(DialogClientHeight + LetterGridHeight);
}

bool NameDialog::LetterGridShown() const { return grid_->isVisible(); }

// Handles a controller key. The first one brings up the grid and also acts at once. Every key
// counts as used, even one that does nothing, so the back key takes back a letter here and never
// closes the dialog.
bool NameDialog::TakePadKey(int key) {
  ShowLetterGrid();
  const std::string typed = text_->text().toStdString();
  switch (key) {
    case Qt::Key_Up: cursor_ = MoveCursor(cursor_, -1, 0); break;
    case Qt::Key_Down: cursor_ = MoveCursor(cursor_, 1, 0); break;
    case Qt::Key_Left: cursor_ = MoveCursor(cursor_, 0, -1); break;
    case Qt::Key_Right: cursor_ = MoveCursor(cursor_, 0, 1); break;
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
      text_->setText(QString::fromStdString(TakeBackLetter(typed)));
      break;
    case Qt::Key_Return: {
      const LetterPress press = PressLetter(typed, LetterAt(cursor_.row, cursor_.column));
      // The new text goes into the box before the name is tried, so the player sees it even when
      // TryAccept refuses it and the dialog stays open.
      text_->setText(QString::fromStdString(press.text));
      if (press.confirmed) TryAccept(*press.confirmed);
      break;
    }
    default:
      break;  // the other buttons do nothing here
  }
  // Needed after a move to light the new cell; the grid paints from its own copy of the cursor.
  grid_->SetCursor(cursor_);
  return true;
}

BonusDialog::BonusDialog(QWidget* owner, const MenuArt& art, const ControlContext* context)
    : LauncherDialog(owner, DialogKind::Bonus) {
  QWidget* c = Client();
  new ShapeWidget(c, "Shape2", QRect(4, 4, 393, 25), kBandRim, kBandFill);
  AddLabel(c, "Label1", "Delete results", 64, 0, 205, 25, kComic, 15.75, Qt::AlignRight | Qt::AlignTop);
  AddLabel(c, "Label2", "You take all bonuses", 4, 52, 393, 45, kComic, 20.25, Qt::AlignHCenter | Qt::AlignTop);
  new ShapeWidget(c, "Shape1", QRect(4, 124, 393, 25), kBandRim, kBandFill);
  AddLabel(c, "Label4", "Cancel", 128, 120, 81, 25, kComic, 15.75, Qt::AlignRight | Qt::AlignTop);
  // This is the button beside the "Cancel" label: it rejects, while the one beside "Delete
  // results" accepts.
  exit_ = new Button(c, art.buttonFace, art.buttonSelected, context);
  exit_->setObjectName("bExit");
  exit_->move(228, 128);
  auto* clear = new Button(c, art.buttonFace, art.buttonSelected, context);
  clear->setObjectName("bClear");
  clear->move(284, 8);
  setTabOrder(exit_, clear);
  connect(clear, &Button::Press, this, [this](bool pressed) {
    // Accepting only makes Show() return true; nothing is deleted in this dialog.
    if (pressed) accept();
  });
  connect(exit_, &Button::Press, this, [this](bool pressed) {
    if (pressed) reject();
  });
}

bool BonusDialog::Show() { return exec() == QDialog::Accepted; }

void BonusDialog::showEvent(QShowEvent* e) {
  LauncherDialog::showEvent(e);
  // Focus starts on the rejecting button at each showing, so the one for deleting has to be chosen
  // first.
  exit_->setFocus();
}

// ---------------------------------------------------------------------------

QtDialogs::QtDialogs(LauncherState& state, const MenuArt& art, const ControlContext* context, QWidget* owner)
    : message_(new MessageDialog(owner)),
      result_(new ResultDialog(owner)),
      task_(new TaskDialog(owner, art, context)),
      name_(new NameDialog(owner)),
      bonus_(new BonusDialog(owner, art, context)),
      options_(new OptionsScreen(state, art, context, owner)),
      owner_(owner) {
  // Dialogs of one gradient share one picture of it (240 KB each).
  std::map<DialogGradient, QPixmap> gradients;
  // The options screen is left out: it is not a LauncherDialog and has no row in the closing
  // table.
  for (LauncherDialog* dialog : std::initializer_list<LauncherDialog*>{message_, result_, task_, name_, bonus_}) {
    const DialogGradient gradient = DialogRules(dialog->Kind()).gradient;
    // try_emplace reports whether the gradient is new, so it is painted only for the first dialog
    // that uses it: message, result and name share one picture, task and bonus the other.
    auto [it, made] = gradients.try_emplace(gradient);
    if (made) it->second = PaintDialogGradient(gradient);
    dialog->SetBackground(it->second);
  }
  // The callback holds this object's address, so the options screen must not call it after this
  // object is gone; the destructor deletes the screen.
  options_->SetShowMessage([this](const std::string& a, const std::string& b) { ShowMessage(a, b); });
}

QtDialogs::~QtDialogs() {
  // The owner may already have deleted them with itself.
  delete message_.data();
  delete result_.data();
  delete task_.data();
  delete name_.data();
  delete bonus_.data();
  delete options_.data();
}

OptionsScreen* QtDialogs::Options() const { return options_; }

void QtDialogs::SetSaveSettings(std::function<platform::WriteResult()> save) {
  if (options_) options_->SetSaveSettings(std::move(save));
}

void QtDialogs::SetShowAbout(std::function<void()> showAbout) { showAbout_ = std::move(showAbout); }

void QtDialogs::ShowMessage(const std::string& line1, const std::string& line2) {
  // The dialogs can be deleted together with their owner before this object ends; a call made
  // after that does nothing.
  if (message_) message_->Show(line1, line2);
}

void QtDialogs::ShowRaceResult(const std::string& yourTime, const std::string& controlTime) {
  if (result_) result_->Show(yourTime, controlTime);
}

bool QtDialogs::ShowTask(const std::string& track, const std::string& car, const std::string& task) {
  // Without a dialog the answer is false, the same as a cancelled task.
  return task_ && task_->Show(track, car, task);
}

// Falls back to the same name that Ask() returns when it gets none.
std::string QtDialogs::AskRecordName() { return name_ ? name_->Ask() : std::string("Player"); }

bool QtDialogs::ShowBonus() { return bonus_ && bonus_->Show(); }

void QtDialogs::ShowOptions() {
  if (options_) options_->Exec();
}

void QtDialogs::ShowAbout() {
  // Calling an empty std::function throws, so this does nothing until SetShowAbout has supplied
  // one.
  if (showAbout_) showAbout_();
}

namespace {

std::optional<std::string> AskNameBox(QWidget* owner, const std::string& question, const std::string& offered) {
  bool ok = false;
  const QString name = QInputDialog::getText(
      owner, "Import track",
      QString::fromStdString(question) + "\nImport the track under this name (Cancel keeps your track as it is):",
      QLineEdit::Normal, QString::fromStdString(offered), &ok);
  // getText returns an empty string on Cancel, so only ok tells that apart from an empty name that
  // was confirmed. The latter is returned as an empty string, not as nullopt.
  if (!ok) return std::nullopt;
  return name.toStdString();
}

}  // namespace

std::optional<std::filesystem::path> QtDialogs::ChooseTrackFile() {
  // Qt's own chooser, not the desktop's: the controller's keys reach only
  // the launcher's own windows. It opens with the list of files in the
  // keyboard's focus, so the D-pad walks the files, A opens a folder or
  // takes a file, X goes a folder up and B cancels.
  QFileDialog chooser(owner_, "Import track or lap", QDir::homePath(),
                      "Dravo tracks and laps (*.dravo-track *.dravo-replay);;All files (*)");
  chooser.setObjectName("chooseTrackFile");
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  chooser.setFileMode(QFileDialog::ExistingFile);
  // Delayed until the event loop of exec() runs, because before that neither view is visible and
  // the test below would find none. The chooser is the timer's context object, so the callback is
  // dropped if the chooser is destroyed first.
  QTimer::singleShot(0, &chooser, [&chooser] {
    // The list or the detailed view, whichever the chooser shows.
    for (const char* name : {"listView", "treeView"})
      if (auto* files = chooser.findChild<QAbstractItemView*>(name); files && files->isVisible()) {
        files->setFocus();
        // A current row that is already there is kept; otherwise the first entry of the folder on
        // show is taken, which is why the index is asked for under rootIndex().
        if (!files->currentIndex().isValid() && files->model())
          files->setCurrentIndex(files->model()->index(0, 0, files->rootIndex()));
      }
  });
  // A cancelled chooser and an accepted one without a file give the caller the same answer,
  // nullopt.
  if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(chooser.selectedFiles().front().toStdString());
}

std::optional<std::string> QtDialogs::AskImportName(const std::string& question, const std::string& offered) {
  return AskNameBox(owner_, question, offered);
}

void QtDialogs::TellImport(const std::string& heading, const std::string& text) {
  QMessageBox::information(owner_, "Import", QString::fromStdString(heading + "\n" + text));
}

void PlainDialogs::ShowMessage(const std::string& line1, const std::string& line2) {
  // There is no owner window here, so the box stands on its own; both lines go into one text,
  // separated by a line break.
  QMessageBox::information(nullptr, "Dravo", QString::fromStdString(line1 + "\n" + line2));
}

std::optional<std::string> PlainDialogs::AskImportName(const std::string& question, const std::string& offered) {
  return AskNameBox(nullptr, question, offered);
}

}  // namespace dravo::launcher
