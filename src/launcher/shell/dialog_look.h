// What the launcher's five small dialogs look like and when they close, as
// plain data: the two background gradients, the closing table and the rule
// for the record holder's name. The Qt windows (dialog_windows.h) only paint
// and forward events according to these.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravo::launcher {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// One straight line of one pixel, in the dialog's client coordinates
// (400 x 150; the end points may lie outside and are clipped).
struct GradientLine {
  Rgb colour;
  int x1, y1, x2, y2;
};

// Message, result and name dialogs: 600 lines i = -100..499 drawn in this
// order, d = |i - 200| / 2 (whole numbers), colour (164-d, 187-d, 203-d),
// from (i-100, 0) to (i+100, 150). Brightest along (100,0)-(300,150).
inline constexpr int DiagonalGradientFirst = -100;
inline constexpr int DiagonalGradientLast = 499;
GradientLine DiagonalGradientLine(int i);

// Task and bonus dialogs: 350 lines i = -100..249, d = (i + 100) * 0.45
// (single-precision product, rounded half to even), colour as above, from
// (0, i-100) to (399, i+100). Runs from (164,187,203) to (7,30,46).
inline constexpr int FadeGradientFirst = -100;
inline constexpr int FadeGradientLast = 249;
GradientLine FadeGradientLine(int i);

enum class DialogGradient { Diagonal, Fade };
// Every line of a gradient in drawing order (later lines cover earlier ones).
std::vector<GradientLine> GradientLines(DialogGradient gradient);

// The gradient as pixels, row by row (width x height): every line drawn with
// both end points, one pixel per step along its longer axis, the other
// coordinate rounded half up; later lines cover earlier ones. Every pixel of
// the client area is covered by some line.
std::vector<Rgb> GradientPixels(DialogGradient gradient, int width, int height);

// Client area of every dialog, in pixels.
inline constexpr int DialogClientWidth = 400;
inline constexpr int DialogClientHeight = 150;

enum class DialogKind { Message, Result, Task, Name, Bonus };

// How a dialog may be closed by the player. Task and bonus dialogs close only
// through their buttons; the name dialog only through Enter in its text box
// with a usable name (AcceptedRecordName).
struct DialogClosing {
  DialogKind dialog;
  const char* windowName;  // frmMsg, ...
  bool byClick;            // any mouse press on the window or its texts
  std::array<uint8_t, 3> keys;  // virtual-key codes that close it; 0 = unused
  DialogGradient gradient;
  // B on the controller leaves it as its cancel button does (the keyboard's
  // Escape does not): a controller's B is its way back.
  bool padBackCancels;
};

inline constexpr std::array<DialogClosing, 5> DialogClosingTable = {{
    {DialogKind::Message, "frmMsg", true, {32, 27, 13}, DialogGradient::Diagonal, false},
    {DialogKind::Result, "frmRes", true, {32, 27, 13}, DialogGradient::Diagonal, false},
    {DialogKind::Task, "frmTask", false, {0, 0, 0}, DialogGradient::Fade, true},
    {DialogKind::Name, "frmInp", false, {0, 0, 0}, DialogGradient::Diagonal, false},
    {DialogKind::Bonus, "frmCrearBonus", false, {0, 0, 0}, DialogGradient::Fade, true},
}};

const DialogClosing& DialogRules(DialogKind dialog);
// Whether the key with virtual-key code `vk` closes `dialog` by itself.
bool DialogClosesOnKey(DialogKind dialog, uint8_t vk);
bool DialogClosesOnClick(DialogKind dialog);

// The name box takes at most this many characters.
inline constexpr int RecordNameMaxLength = 12;
// The name a record holder typed, without surrounding spaces and cut to 12
// characters; nullopt when nothing but spaces is left (the dialog stays open).
std::optional<std::string> AcceptedRecordName(std::string_view typed);

}  // namespace dravo::launcher
