/*
 * Builds the options screen from the OptionsRows table and edits the launcher state in place. A
 * slider or key signal writes the state first, then refreshes the value label from it. Leaving by
 * button, controller or window close goes through BackToMenu, which saves and ends the modal loop.
 */
#include "launcher/options/options_screen.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include "launcher/options/key_capture.h"
#include "launcher/widgets/button.h"
#include "launcher/widgets/fader.h"
#include "launcher/widgets/menu_art.h"
#include "shared/gamepad_layout.h"

namespace dravo::launcher {

namespace {

constexpr const char* kComic = "Comic Sans MS";

// One row of the background: every row is alike (a colour per column), so
// the screen repeats this row down its height.
QPixmap PaintOptionsBackgroundRow() {
  // One pixel high: the tiling supplies the height.
  QImage row(OptionsClientWidth, 1, QImage::Format_RGB32);
  for (int i = 0; i < OptionsClientWidth; ++i) {
    const Rgb c = OptionsColumnColour(i);
    row.setPixel(i, 0, qRgb(c.r, c.g, c.b));
  }
  return QPixmap::fromImage(row);
}

}  // namespace

OptionsScreen::OptionsScreen(LauncherState& state, const MenuArt& art, const ControlContext* context, QWidget* owner)
    : FramedWindow(owner, "frmSetup", OptionsOuterWidth, OptionsOuterHeight), state_(state), context_(context) {
  SetTiledBackground(PaintOptionsBackgroundRow());
  QWidget* c = Client();
  AddLabel(c, "Label8", "Options", 4, 20, 493, 45, "Tahoma", 21.75, Qt::AlignHCenter | Qt::AlignTop);

  // Links each control to the one before it, so the tab order follows the table's order.
  QWidget* previous = nullptr;
  for (size_t r = 0; r < OptionsRows.size(); ++r) {
    const OptionsRow& row = OptionsRows[r];
    const auto right = Qt::AlignRight | Qt::AlignTop;
    QWidget* control = nullptr;
    if (row.kind == OptionsRowKind::MainMenu) {
      AddLabel(c, row.captionName, row.caption, 56, row.labelTop, 181, RowLabelHeight, kComic, 14.25, right);
      mainMenu_ = new Button(c, art.buttonFace, art.buttonSelected, context);
      mainMenu_->move(264, row.controlTop);
      control = mainMenu_;
      connect(mainMenu_, &Button::Press, this, [this](bool pressed) {
        if (pressed) BackToMenu();
      });
    } else {
      AddLabel(c, row.captionName, row.caption, CaptionLeft, row.labelTop, CaptionWidth, RowLabelHeight, kComic, 14.25,
               right);
      // values_ is indexed by table row and has one entry fewer than the table, so the Main Menu
      // row, which has no value label, must stay last.
      values_[r] = AddLabel(c, row.valueName, "_", ValueLeft, row.labelTop, ValueWidth, RowLabelHeight, kComic, 14.25,
                            Qt::AlignLeft | Qt::AlignTop);
      if (row.kind == OptionsRowKind::Slider) {
        const Option o = static_cast<Option>(row.index);
        auto* fader = new Fader(c, art.faderTrack, art.faderKnob, context);
        fader->move(SliderLeft, row.controlTop);
        // The range is set before the value, since the fader limits what it is given and could cut
        // the value to its earlier range. Connecting comes after both, so building the row does
        // not trigger SliderChanged.
        fader->SetMax(OptionSliderTable[row.index].max);
        fader->SetValue(state_.options.Get(o));
        sliders_[row.index] = fader;
        control = fader;
        connect(fader, &Fader::Change, this, [this, o] { SliderChanged(o); });
      } else {
        auto* button = new Button(c, art.buttonFace, art.buttonSelected, context);
        button->move(KeyButtonLeft, row.controlTop);
        keyButtons_[row.index] = button;
        control = button;
        // The handler outlives this loop, so it captures copies of the index and the caption
        // pointer, which refers to a string literal.
        const int key = row.index;
        const char* caption = row.caption;
        connect(button, &Button::Press, this, [this, key, caption](bool pressed) { KeyPressed(key, caption, pressed); });
      }
    }
    control->setObjectName(QString::fromLatin1(row.controlName));
    if (previous) setTabOrder(previous, control);
    previous = control;
  }
  // The controller's fixed layout, below the rows (which it leaves as they are).
  AddLabel(c, "labGamepad", QString::fromStdString(shared::PadLegendCompact()), 4, GamepadLegendTop, 492, 28, "Tahoma", 7.5,
           Qt::AlignHCenter | Qt::AlignTop);
  // A default that SetKeyCapture can replace, which lets a caller supply the key without opening a
  // window.
  capture_ = [this](const std::string& action) { return KeyCapture::Run(action, this); };
  LoadFromState();
}

void OptionsScreen::LoadFromState() {
  // A slider that does change calls SliderChanged, which writes back only its own option, so the
  // entries still to be loaded are not disturbed.
  for (int i = 0; i < OptionCount; ++i) sliders_[i]->SetValue(state_.options.value[i]);
  // SetValue is silent when the slider already had the value: fill every label.
  for (size_t r = 0; r < values_.size(); ++r) {
    const OptionsRow& row = OptionsRows[r];
    values_[r]->setText(QString::fromStdString(
        row.kind == OptionsRowKind::Slider ? OptionValueText(static_cast<Option>(row.index), state_.options.value[row.index])
                                           : KeyValueText(state_.keyCodes[row.index])));
  }
}

// The screen is reused, so each showing reloads the state and puts the focus back on the first
// slider.
void OptionsScreen::Exec() {
  LoadFromState();
  sliders_[0]->setFocus();
  exec();
}

void OptionsScreen::SliderChanged(Option o) {
  const int i = static_cast<int>(o);
  // Set limits the value, and the label and volume below read the stored result, not the fader's
  // raw one.
  state_.options.Set(o, sliders_[i]->Value());
  values_[OptionsRowOf(OptionsRowKind::Slider, i)]->setText(
      QString::fromStdString(OptionValueText(o, state_.options.Get(o))));
  // Volume takes effect while the slider moves; the other options are only stored here.
  if (o == Option::Vol && context_ && context_->sounds) context_->sounds->SetVolume(state_.options.Get(o));
}

// Runs on press and on release; a release only rewrites the label. The capture blocks until it has
// an answer, and -1 keeps the old key. The code is not compared with the other controls, so two of
// them can hold the same key.
void OptionsScreen::KeyPressed(int key, const char* caption, bool pressed) {
  if (pressed && capture_) {
    const int code = capture_(caption);
    if (code >= 0 && code <= 255) state_.keyCodes[key] = static_cast<uint8_t>(code);
  }
  values_[OptionsRowOf(OptionsRowKind::Key, key)]->setText(QString::fromStdString(KeyValueText(state_.keyCodes[key])));
}

// A failed save is reported but does not hold the player here: the screen closes and the changes
// remain in the launcher state.
void OptionsScreen::BackToMenu() {
  if (save_) {
    if (auto saved = save_(); !saved && showMessage_) showMessage_("Cannot save Kesh.ini:", saved.Reason());
  }
  accept();
}

bool OptionsScreen::TakePadKey(int key) {
  // False tells the caller that the key was not used here.
  if (key != Qt::Key_Escape) return false;
  BackToMenu();
  return true;
}

void OptionsScreen::keyPressEvent(QKeyEvent* e) {
  // Keys the controls leave alone do nothing here (no closing on Escape).
  e->accept();
}

void OptionsScreen::closeEvent(QCloseEvent* e) {
  // Closed by the desktop: leave as "Main Menu" would, so nothing is lost.
  e->ignore();
  // The event is ignored so that BackToMenu does the closing through accept(). The visibility test
  // keeps a close event that reaches the hidden screen from saving again.
  if (isVisible()) BackToMenu();
}

}  // namespace dravo::launcher
