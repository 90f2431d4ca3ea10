// The options screen as data: its rows (captions, places, focus order), the
// texts its value labels show, its background and the key-capture rule. The
// Qt screen (options_screen.h) and the capture window (key_capture.h) are
// drawn from these.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "launcher/launcher.h"
#include "launcher/shell/dialog_look.h"

namespace dravo::launcher {

// Text of a slider's value label: "640*480".."1600*1200" then "Desktop" (the
// race's render size), "16 Bit"/"32 Bit", "Software"/"Hardware", "Low"/"High",
// volume * 10 ("0".."100"), "Automatic"/"Manual", sensitivity + 1 ("1".."5"),
// GhostChoiceTexts for the ghost, "Off"/"On" for the window. `value` is taken
// as the slider keeps it (limited to 0..Max).
std::string OptionValueText(Option option, int value);
// The ghost slider's values by shared::GhostChoice number.
inline constexpr std::array<const char*, 4> GhostChoiceTexts = {"Off", "Record", "My best", "Imported"};
static_assert(GhostChoiceTexts.size() == size_t{OptionSliderTable[static_cast<int>(Option::Ghost)].max} + 1);

// Text of a key button's value label: the key's five-character name.
std::string KeyValueText(uint8_t code);

// Options window: outer 504 x 648, client 500 x 644 (the restart key's row
// and the window's added 28 each to the first screen's 588).
inline constexpr int OptionsOuterWidth = 504;
inline constexpr int OptionsOuterHeight = 648;
inline constexpr int OptionsClientWidth = 500;
inline constexpr int OptionsClientHeight = 644;

// Colour of background column i (0..499): flat (107,135,149) within 60 columns
// of the middle (250), darkening evenly to (50,84,103) at the edges.
Rgb OptionsColumnColour(int i);

enum class OptionsRowKind { Slider, Key, MainMenu };

struct OptionsRow {
  OptionsRowKind kind;
  int index;               // Option for sliders, index into keyCodes for keys
  const char* captionName;  // Label1...
  const char* caption;      // text shown
  const char* controlName;  // fadScreen, butAcsel, butMnu
  const char* valueName;    // labScreen...; "" for the Main Menu row
  int controlTop;           // sliders at left 192 (120 x 20), buttons at 228 (48 x 16)
  int labelTop;             // caption and value label top (both 25 high)
  int focusOrder;           // 1..20
};

// Caption labels span x -4..177 (right-aligned); value labels are 117 x 25 at
// x 324; the Main Menu row has its caption at (56, 588) 181 x 25 and its
// button at (264, 596). The controller's legend sits below it, at y 616.
inline constexpr int SliderLeft = 192;
inline constexpr int KeyButtonLeft = 228;
inline constexpr int CaptionLeft = -4;
inline constexpr int CaptionWidth = 181;
inline constexpr int ValueLeft = 324;
inline constexpr int ValueWidth = 117;
inline constexpr int RowLabelHeight = 25;

inline constexpr int GamepadLegendTop = 616;

inline constexpr std::array<OptionsRow, 20> OptionsRows = {{
    {OptionsRowKind::Slider, 0, "Label1", "Screen Resolution", "fadScreen", "labScreen", 76, 72, 1},
    {OptionsRowKind::Slider, 1, "Label2", "Color Depth", "fadBPP", "labBPP", 100, 96, 2},
    {OptionsRowKind::Slider, 2, "Label3", "T&L", "fadTL", "labTL", 124, 120, 3},
    {OptionsRowKind::Slider, 3, "Label5", "Detail", "fadDet", "labDet", 148, 144, 4},
    {OptionsRowKind::Slider, 4, "Label4", "Volume", "fadVol", "labVol", 188, 184, 5},
    {OptionsRowKind::Slider, 5, "Label7", "Gear", "fadGear", "labGear", 228, 224, 6},
    {OptionsRowKind::Slider, 6, "Label9", "Steering Sens", "fadSens", "labSens", 252, 248, 7},
    {OptionsRowKind::Key, 0, "Label6", "Accel", "butAcsel", "labAcsel", 296, 288, 8},
    {OptionsRowKind::Key, 1, "Label10", "Break", "butBreak", "labBreak", 320, 312, 9},
    {OptionsRowKind::Key, 2, "Label12", "Steer Left", "butLeft", "labLeft", 344, 336, 10},
    {OptionsRowKind::Key, 3, "Label14", "Steer Right", "butRight", "labRight", 368, 360, 11},
    {OptionsRowKind::Key, 4, "Label15", "HandBreak", "butHandBreak", "labHandBreak", 392, 384, 12},
    {OptionsRowKind::Key, 5, "Label17", "Gear Up", "butGearUp", "labGearUp", 416, 408, 13},
    {OptionsRowKind::Key, 6, "Label20", "Gear Down", "butGearDown", "labGearDown", 440, 432, 14},
    {OptionsRowKind::Key, 7, "Label22", "Camera", "butCamera", "labCamera", 464, 456, 15},
    {OptionsRowKind::Key, 8, "Label24", "Take Screen", "butScreenShot", "labScreenShot", 488, 480, 16},
    {OptionsRowKind::Key, 9, "Label27", "Restart", "butRestart", "labRestart", 512, 504, 17},
    {OptionsRowKind::Slider, 7, "Label26", "Ghost", "fadGhost", "labGhost", 536, 532, 18},
    {OptionsRowKind::Slider, 8, "Label28", "Window", "fadWindow", "labWindow", 564, 560, 19},
    {OptionsRowKind::MainMenu, 0, "Label25", "Main Menu", "butMnu", "", 596, 588, 20},
}};

// The row (index into OptionsRows) of a slider or key button.
size_t OptionsRowOf(OptionsRowKind kind, int index);

// Key capture window: outer 352 x 56, client 348 x 52.
inline constexpr int KeyCaptureOuterWidth = 352;
inline constexpr int KeyCaptureOuterHeight = 56;
inline constexpr Rgb KeyCaptureBackground = {80, 80, 112};
inline constexpr Rgb KeyCaptureFrameLit = {164, 164, 255};
inline constexpr int KeyCaptureBlinkMs = 500;

// "Press " + action + " Key".
std::string KeyCapturePrompt(const std::string& action);

enum class KeyCaptureOutcome { Cancel, Take, Ignore };
struct KeyCaptureStep {
  KeyCaptureOutcome outcome;
  int code;  // the captured code for Take, -1 otherwise
};
// What a key press with virtual-key code `vk` does to a running capture:
// Escape cancels (although it has a name, it can never be bound), a named key
// is taken, anything else (no name, or no code at all: 0) is ignored.
KeyCaptureStep KeyCaptureKey(uint8_t vk);

}  // namespace dravo::launcher
