// The credits picture of the about screen appears in random 10 x 10 blocks:
// 80 x 60 cells cover its top-left 800 x 600 pixels, each shown exactly once,
// at most 8000 blocks a second (so the whole picture takes at least 0.6 s).
#pragma once
#include <array>
#include <functional>
#include <vector>

namespace dravo::launcher {

class AboutReveal {
 public:
  static constexpr int Columns = 80;
  static constexpr int Rows = 60;
  static constexpr int Cells = Columns * Rows;
  static constexpr int CellSize = 10;  // pixels
  static constexpr double BlocksPerSecond = 8000.0;

  struct CellRect {
    int x, y;  // top-left pixel; CellSize square
  };
  static CellRect RectOf(int cell) { return {(cell % Columns) * CellSize, (cell / Columns) * CellSize}; }

  // Shows one more cell: `randomCell` (taken modulo Cells) if it is still
  // hidden, else the next hidden one after it, wrapping round. Returns the
  // cell shown, or -1 when every cell is already shown.
  int ShowNext(int randomCell);

  // How many cells may be shown once `elapsedSeconds` have passed since the
  // start: a block, then a wait until shown / 8000 <= elapsed.
  static int AllowedBy(double elapsedSeconds);

  // Shows cells until AllowedBy(elapsedSeconds) are shown, each starting
  // from `random()` (any int; taken modulo Cells). Returns the new cells.
  std::vector<int> Advance(double elapsedSeconds, const std::function<int()>& random);

  int Shown() const { return shown_; }
  bool Done() const { return shown_ == Cells; }
  bool IsShown(int cell) const { return cell >= 0 && cell < Cells && flags_[cell]; }

 private:
  std::array<bool, Cells> flags_{};
  int shown_ = 0;
};

}  // namespace dravo::launcher
