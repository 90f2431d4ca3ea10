// The options every installed program answers before it opens a window:
// --help and --version.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace dravo::shared {

// The game's version, as the package carries it.
std::string_view GameVersion();

// When the arguments ask for help or the version, the text to print on
// standard output (the program then ends with status 0); otherwise nullopt.
// `program` is the name shown; `usage` the lines after "Usage:".
std::optional<std::string> InfoRequested(int argc, const char* const* argv, std::string_view program,
                                         std::string_view usage);

}  // namespace dravo::shared
