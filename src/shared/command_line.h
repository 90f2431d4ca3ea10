// What the installed programs tell about themselves before they open a
// window: --help and --version, and the manual pages made from the same
// words, so the two can never say different things.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravo::shared {

// The game's version, as the package carries it.
std::string_view GameVersion();

// One program's help: the words of its --help text and of its manual page.
struct ProgramHelp {
  struct Option {
    std::string_view shortName;  // "-h"
    std::string_view longName;   // "--help"
    std::string_view what;       // "show this text"
    std::string_view argument = {};  // what follows it: "NAME FILE"; empty for none
  };
  std::string_view command;   // the name typed: "dravo", "te"
  std::string_view shown;     // the name --version prints: "Dravo", "te"
  std::string_view summary;   // a line for the manual's NAME section
  std::string_view synopsis;  // what follows the command: "[option]"
  std::vector<std::string_view> description;  // paragraphs, words only
  std::vector<Option> options;
  std::vector<std::string_view> files;  // paragraphs on where files are kept
};

// The launcher's (the `dravo` command) and the track editor's help.
const ProgramHelp& LauncherHelp();
const ProgramHelp& EditorHelp();
// Both, for the manual page tool: "dravo" and "te"; null for another name.
const ProgramHelp* HelpFor(std::string_view command);

// The --help text: usage, description, files and options, wrapped at 72
// columns.
std::string HelpText(const ProgramHelp& help);
// The manual page (section 6, roff), dated `date` ("2026-12-17").
std::string ManualPage(const ProgramHelp& help, std::string_view date);

// When the arguments ask for help or the version, the text to print on
// standard output (the program then ends with status 0); otherwise nullopt.
std::optional<std::string> InfoRequested(int argc, const char* const* argv, const ProgramHelp& help);

// What the launcher's arguments ask for besides help and the version.
struct LauncherCommand {
  enum class Action {
    Menu,        // start the game (no arguments of ours)
    ExportTrack, // --export-track NAME FILE [--with-ghosts]: write a track package, no window
    ExportLap,   // --export-lap NAME CAR FILE: write a record lap as a sent lap, no window
    Import,      // --import FILE [--as NAME]: put a sent track into Maps/ (or keep a sent lap), no window
    OpenFile,    // a lone FILE.dravo-track or .dravo-replay, as a desktop opens one: import it with dialogs
    Wrong,       // arguments of ours that make no command; `error` says why
  };
  Action action = Action::Menu;
  std::string track;        // ExportTrack, ExportLap: the track's name
  std::string car;          // ExportLap: the car's name, any letter case
  std::string file;         // ExportTrack, ExportLap, Import, OpenFile: the file sent
  std::string asName;       // Import: the name to import under; empty: the sent one (or the offered free one)
  bool withGhosts = false;  // ExportTrack: with the record ghosts
  std::string error;        // Wrong: for standard error, with a hint to --help
};
// Arguments that are none of ours (say, Qt's) are left to others: alone they
// make Menu.
LauncherCommand ParseLauncherCommand(int argc, const char* const* argv);

}  // namespace dravo::shared
