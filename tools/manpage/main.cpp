// Writes the manual page (section 6) of `dravo` or `te` to standard output,
// from the same words as the program's --help.
//   manpage dravo 2026-12-17 > dravo.6
#include <cstdio>
#include <string_view>

#include "shared/command_line.h"

int main(int argc, char** argv) {
  const dravo::shared::ProgramHelp* help = argc == 3 ? dravo::shared::HelpFor(argv[1]) : nullptr;
  if (!help) {
    std::fputs("usage: manpage dravo|te DATE\n", stderr);
    return 2;
  }
  std::fputs(dravo::shared::ManualPage(*help, argv[2]).c_str(), stdout);
  return 0;
}
