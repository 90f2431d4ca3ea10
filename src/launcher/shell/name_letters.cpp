/*
 * Edits a name through a letter grid and keeps no state: the caller holds cursor and text.
 * MoveCursor gives a position, LetterAt its cell, and PressLetter the text after that cell.
 * StartCursor and the Done cell both ask AcceptedRecordName, so they agree on which names pass.
 */
#include "launcher/shell/name_letters.h"

#include "launcher/shell/dialog_look.h"

namespace dravo::launcher {

namespace {

// One row of the grid as text; the last row's last three cells are the
// space, "Del" and "OK".
constexpr std::string_view kRows[LetterRows] = {
    "ABCDEFGHIJKLM", "NOPQRSTUVWXYZ", "abcdefghijklm", "nopqrstuvwxyz", "0123456789",
};

// Labels are views into this literal, so they outlive the call. Every character of kRows must be
// here too, or substr throws on npos.
constexpr std::string_view kCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

LetterCell LetterAt(int row, int column) {
  if (row < 0 || row >= LetterRows || column < 0 || column >= LetterColumns) return {LetterCellKind::Done, 0, "OK"};
  const std::string_view line = kRows[row];
  if (static_cast<size_t>(column) < line.size()) {
    const size_t at = kCharacters.find(line[static_cast<size_t>(column)]);
    return {LetterCellKind::Character, line[static_cast<size_t>(column)], kCharacters.substr(at, 1)};
  }
  // Only the digit row is short: ten digits fill columns 0 to 9, leaving 10 to 12.
  switch (column) {
    case 10: return {LetterCellKind::Character, ' ', "Space"};
    case 11: return {LetterCellKind::Delete, 0, "Del"};
    default: return {LetterCellKind::Done, 0, "OK"};
  }
}

LetterCursor StartCursor(std::string_view name) {
  return AcceptedRecordName(name) ? DoneCursor : LetterCursor{0, 0};
}

LetterCursor MoveCursor(LetterCursor at, int rows, int columns) {
  // The remainder of a negative number is negative, hence the second addition: up from row 0 gives
  // -1, then 4.
  at.row = ((at.row + rows) % LetterRows + LetterRows) % LetterRows;
  at.column = ((at.column + columns) % LetterColumns + LetterColumns) % LetterColumns;
  return at;
}

LetterPress PressLetter(std::string_view text, const LetterCell& cell) {
  LetterPress press{std::string(text), std::nullopt};
  switch (cell.kind) {
    case LetterCellKind::Character:
      if (press.text.size() < static_cast<size_t>(RecordNameMaxLength) && !(cell.character == ' ' && press.text.empty()))
        press.text += cell.character;
      break;
    case LetterCellKind::Delete:
      press.text = TakeBackLetter(text);
      break;
    case LetterCellKind::Done:
      press.confirmed = AcceptedRecordName(text);
      break;
  }
  return press;
}

std::string TakeBackLetter(std::string_view text) {
  std::string s(text);
  // pop_back on an empty string is undefined.
  if (!s.empty()) s.pop_back();
  return s;
}

}  // namespace dravo::launcher
