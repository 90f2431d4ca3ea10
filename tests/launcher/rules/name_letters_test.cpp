// The controller's letter grid of the name dialog: what each cell is, where
// the cursor starts and goes, and what A and B do to the name.
#include <gtest/gtest.h>

#include <string>

#include "launcher/shell/name_letters.h"

namespace dravo::launcher {
namespace {

// Five rows of 13 cells, checked at the ends of rows and where the kind changes. Del and OK type
// nothing, so their character is 0 and only their kind tells what they do.
TEST(NameLetters, TheGridHoldsCapitalsSmallLettersDigitsSpaceDelAndOk) {
  struct Case {
    int row, column;
    LetterCellKind kind;
    char character;
    const char* label;
  } const cases[] = {
      {0, 0, LetterCellKind::Character, 'A', "A"},      {0, 12, LetterCellKind::Character, 'M', "M"},
      {1, 0, LetterCellKind::Character, 'N', "N"},      {1, 12, LetterCellKind::Character, 'Z', "Z"},
      {2, 0, LetterCellKind::Character, 'a', "a"},      {3, 12, LetterCellKind::Character, 'z', "z"},
      {4, 0, LetterCellKind::Character, '0', "0"},      {4, 9, LetterCellKind::Character, '9', "9"},
      {4, 10, LetterCellKind::Character, ' ', "Space"}, {4, 11, LetterCellKind::Delete, 0, "Del"},
      {4, 12, LetterCellKind::Done, 0, "OK"},
  };
  for (const Case& c : cases) {
    const LetterCell cell = LetterAt(c.row, c.column);
    EXPECT_EQ(cell.kind, c.kind) << c.row << "," << c.column;
    EXPECT_EQ(cell.character, c.character) << c.row << "," << c.column;
    EXPECT_EQ(cell.label, c.label) << c.row << "," << c.column;
  }
}

TEST(NameLetters, EveryLetterAndDigitCanBeTypedAndEachOnlyOnce) {
  std::string all;
  // Goes through the grid row by row, so the expected string fixes the order as well. It has 63
  // characters, 26 + 26 + 10 and the space, which with Del and OK fill all 65 cells.
  for (int row = 0; row < LetterRows; ++row)
    for (int column = 0; column < LetterColumns; ++column)
      if (LetterAt(row, column).kind == LetterCellKind::Character) all += LetterAt(row, column).character;
  EXPECT_EQ(all, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ");
}

// A box of nothing but spaces counts as blank, since the name is trimmed before it is taken.
// Spaces around a real name do not matter.
TEST(NameLetters, TheCursorStartsOnOkWhenTheOfferedNameWouldBeTakenAndOnAOtherwise) {
  struct Case {
    const char* box;
    LetterCursor start;
  } const cases[] = {
      {"", {0, 0}},
      {"   ", {0, 0}},
      {"Ann", DoneCursor},
      {"  Ann Lee ", DoneCursor},
  };
  for (const Case& c : cases) EXPECT_EQ(StartCursor(c.box), c.start) << '"' << c.box << '"';
}

// Each direction wraps within itself: right from the last column returns to column 0 of the same
// row, not to the next row. A step may be longer than one cell and still wraps: column 3 moved by
// -4 is -1, which becomes 12.
TEST(NameLetters, TheDpadWrapsRoundTheGridsEdges) {
  struct Case {
    LetterCursor from;
    int rows, columns;
    LetterCursor to;
  } const cases[] = {
      {{0, 0}, 0, 1, {0, 1}},  {{0, 0}, 0, -1, {0, 12}}, {{0, 12}, 0, 1, {0, 0}},
      {{0, 0}, -1, 0, {4, 0}}, {{4, 5}, 1, 0, {0, 5}},   {{4, 3}, 0, -4, {4, 12}},
  };
  for (const Case& c : cases) {
    const LetterCursor to = MoveCursor(c.from, c.rows, c.columns);
    EXPECT_EQ(to, c.to) << c.from.row << "," << c.from.column << " by " << c.rows << "," << c.columns;
  }
}

TEST(NameLetters, AOnACellTypesDeletesOrConfirmsAsTheBoxWould) {
  // The cell at row 1, column 2 is "P", as that row starts with N. It is used on both sides of the
  // length limit of twelve: added to eleven letters, refused after twelve.
  const LetterCell p = LetterAt(1, 2), space = LetterAt(4, 10), del = LetterAt(4, 11), ok = LetterAt(4, 12);
  struct Case {
    const char* name;
    std::string box;
    LetterCell cell;
    std::string text;
    // Empty while the dialog stays open. When OK takes the name, this holds it trimmed, while the
    // text in the box keeps its spaces.
    std::optional<std::string> confirmed;
  } const cases[] = {
      {"a letter is added at the end", "Pa", LetterAt(2, 3), "Pad", std::nullopt},
      {"the twelfth letter is the last", "ABCDEFGHIJK", p, "ABCDEFGHIJKP", std::nullopt},
      {"a thirteenth is refused", "ABCDEFGHIJKL", p, "ABCDEFGHIJKL", std::nullopt},
      {"a space does not start a name", "", space, "", std::nullopt},
      {"a space between words is kept", "Ann", space, "Ann ", std::nullopt},
      {"Del takes the last letter back", "Ann", del, "An", std::nullopt},
      {"Del on a blank box does nothing", "", del, "", std::nullopt},
      {"OK takes the name trimmed", " Ann Lee ", ok, " Ann Lee ", "Ann Lee"},
      {"OK on a blank box keeps the dialog open", "  ", ok, "  ", std::nullopt},
  };
  for (const Case& c : cases) {
    // Takes the box's text and returns the new one, so a refused press shows as the same text with
    // nothing confirmed.
    const LetterPress press = PressLetter(c.box, c.cell);
    EXPECT_EQ(press.text, c.text) << c.name;
    EXPECT_EQ(press.confirmed, c.confirmed) << c.name;
  }
  // The B button removes the last letter just as the Del cell does, wherever the cursor stands,
  // and leaves a blank box blank.
  EXPECT_EQ(TakeBackLetter("Pad"), "Pa") << "B";
  EXPECT_EQ(TakeBackLetter(""), "") << "B on a blank box";
}

}  // namespace
}  // namespace dravo::launcher
