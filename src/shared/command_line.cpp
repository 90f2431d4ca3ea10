#include "shared/command_line.h"

namespace dravo::shared {

std::string_view GameVersion() { return DRAVO_VERSION; }

std::optional<std::string> InfoRequested(int argc, const char* const* argv, std::string_view program,
                                         std::string_view usage) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--version" || arg == "-v")
      return std::string(program) + " " + std::string(GameVersion()) + "\n";
    if (arg == "--help" || arg == "-h")
      return "Usage: " + std::string(usage) +
             "\n\nProgress, records, screenshots and your own tracks are kept in\n"
             "$XDG_DATA_HOME/dravo (normally ~/.local/share/dravo) when the game is\n"
             "installed, or beside the programs when it runs from a game folder.\n"
             "\n  -h, --help     show this text\n  -v, --version  show the version\n";
  }
  return std::nullopt;
}

}  // namespace dravo::shared
