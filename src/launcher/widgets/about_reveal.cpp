#include "launcher/widgets/about_reveal.h"

#include <cmath>

namespace dravo::launcher {

int AboutReveal::ShowNext(int randomCell) {
  if (Done()) return -1;
  int cell = randomCell % Cells;
  if (cell < 0) cell += Cells;
  while (flags_[cell]) cell = (cell + 1) % Cells;
  flags_[cell] = true;
  ++shown_;
  return cell;
}

int AboutReveal::AllowedBy(double elapsedSeconds) {
  elapsedSeconds = std::abs(elapsedSeconds);  // a clock set back counts as time passed
  if (!(elapsedSeconds < Cells / BlocksPerSecond)) return Cells;
  // The block after n shown ones comes once n / 8000 <= elapsed.
  return static_cast<int>(std::floor(elapsedSeconds * BlocksPerSecond)) + 1;
}

std::vector<int> AboutReveal::Advance(double elapsedSeconds, const std::function<int()>& random) {
  std::vector<int> cells;
  const int allowed = AllowedBy(elapsedSeconds);
  while (shown_ < allowed) cells.push_back(ShowNext(random()));
  return cells;
}

}  // namespace dravo::launcher
