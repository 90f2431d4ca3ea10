// The controller's way to type a record holder's name: a grid of letters
// under the name box, walked with the D-pad or the stick. A types the
// chosen cell's letter, B takes the last letter back, the "OK" cell
// confirms the name as Enter does in the box. No window here: the name
// dialog (dialog_windows.h) draws the grid and applies the edits.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace dravo::launcher {

inline constexpr int LetterColumns = 13;
inline constexpr int LetterRows = 5;

enum class LetterCellKind { Character, Delete, Done };

struct LetterCell {
  LetterCellKind kind = LetterCellKind::Character;
  char character = 0;     // Character cells only
  std::string_view label;  // as the grid shows it
};

// Capitals, small letters, then digits, the space, "Del" and "OK" on the
// last row. Outside the grid: a Done cell (never reached by moves).
LetterCell LetterAt(int row, int column);

struct LetterCursor {
  int row = 0, column = 0;
  friend bool operator==(const LetterCursor&, const LetterCursor&) = default;
};
inline constexpr LetterCursor DoneCursor{LetterRows - 1, LetterColumns - 1};

// Where the cursor starts when the dialog opens on `name` (what the box
// holds: the last record's name): on "OK" when that name would be taken
// as it is, so A alone confirms it; on "A" when the box is blank.
LetterCursor StartCursor(std::string_view name);

// One step of the D-pad: the grid wraps round at its edges.
LetterCursor MoveCursor(LetterCursor at, int rows, int columns);

// The box's text after A on `cell`: a letter is added (the box takes at
// most RecordNameMaxLength; a space never starts a name), "Del" takes the
// last letter back. `confirmed` is the name taken by "OK" (nullopt: the
// text is blank and the dialog stays open, as Enter on a blank box).
struct LetterPress {
  std::string text;
  std::optional<std::string> confirmed;
};
LetterPress PressLetter(std::string_view text, const LetterCell& cell);
// B: the last letter taken back.
std::string TakeBackLetter(std::string_view text);

}  // namespace dravo::launcher
