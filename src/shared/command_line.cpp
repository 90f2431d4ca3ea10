/*
 * Holds the words the programs print about themselves and turns the launcher's arguments into one
 * command. LauncherHelp and EditorHelp build their text on first use; HelpText lays it out for a
 * terminal and ManualPage writes the same entries as roff, so a changed sentence reaches both.
 * InfoRequested has to be asked before ParseLauncherCommand, because the parser has no case for
 * --help or --version and would count them among the arguments left to others.
 */
#include "shared/command_line.h"

#include <algorithm>
#include <cctype>

namespace dravo::shared {

// The macro must be supplied by the build as a string; the view returned here points straight into
// it.
std::string_view GameVersion() { return DRAVO_VERSION; }

namespace {

// This list and PlayerFiles are filled while the program starts up, and the two help functions
// copy them on their first call. Calling those from another source's static initialiser could copy
// a vector that is not built yet.
const std::vector<ProgramHelp::Option> CommonOptions = {
    {"-h", "--help", "print a short help and end"},
    {"-v", "--version", "print the version and end"},
};

const std::vector<std::string_view> PlayerFiles = {
    "Progress, settings, records, screenshots and your own tracks are kept in "
    "$XDG_DATA_HOME/dravo (normally ~/.local/share/dravo) when the game is installed, "
    "or beside the programs when it runs from a game folder.",
};

// Words wrapped to lines of at most `width` characters.
std::string Wrap(std::string_view text, size_t width) {
  // The finished lines gather in `out`, while `line` is the one still being filled. A word longer
  // than `width` is not split: it gets a line of its own that runs over.
  std::string out, line;
  size_t at = 0;
  while (at < text.size()) {
    // After the last space find gives npos, which min turns into the end of the text; `at` then
    // moves past the end and the loop stops.
    const size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, end - at);
    // The 1 is the space before the word. With width 10, "race the car" takes "the" (4 + 1 + 3 =
    // 8) but not "car" (8 + 1 + 3 = 12), giving "race the" and "car".
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    at = end + 1;
  }
  if (!line.empty()) out += line + "\n";
  return out;
}

// Text for roff: a backslash doubled, minus signs as \-, and a line that
// would start with a control character protected.
std::string Roff(std::string_view text) {
  std::string out;
  for (char c : text) {
    // In roff \e prints the escape character itself, and \- a real minus sign where a bare - may
    // be set as a hyphen, which would spoil an option copied from the page.
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  // \& prints nothing but keeps roff from reading the line as a request: ".dravo-track" becomes
  // "\&.dravo\-track". Only the start of the text is looked at, so help texts must hold no line
  // breaks.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  // toupper is undefined for negative values, which a plain char above 127 can have, hence the
  // detour through unsigned char.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// `options` must stand before `help`, which copies it. An option given without a fourth value
// takes no argument.
const ProgramHelp& LauncherHelp() {
  static const std::vector<ProgramHelp::Option> options = [] {
    std::vector<ProgramHelp::Option> all = CommonOptions;
    all.push_back({"", "--export-track", "write your track NAME, with its picture, to the track file FILE and end",
                   "NAME FILE"});
    all.push_back({"", "--with-ghosts", "with --export-track: put the ghosts of the track's records in as well"});
    all.push_back({"", "--import", "put the track of the track file FILE into your tracks and end; a track of "
                   "the same name is never replaced: the track is imported under a free name, which is printed",
                   "FILE"});
    all.push_back({"", "--as", "with --import: the name to import the track under", "NAME"});
    all.push_back({"", "--export-lap", "write the record lap of your track NAME with the car CAR (Arrow, Spider or "
                   "Vulcan) to the lap file FILE and end; --import puts a lap file in as the imported ghost of "
                   "its track and car, once it has been driven again here to the same time",
                   "NAME CAR FILE"});
    return all;
  }();
  // The values are matched to ProgramHelp's fields by position alone: command, shown, summary,
  // synopsis, description, options, files. Reordering the struct means reordering them here and in
  // EditorHelp.
  static const ProgramHelp help{
      "dravo",
      "Dravo",
      "a small 3D car-racing game with lap records and a track editor",
      "[option]",
      {"Starts Dravo, a 3D car-racing game: choose a track and a car, race, set records and win the task races "
       "that open new tracks and cars.",
       "The menu is worked with the mouse, the keyboard or a game controller. In the race the arrow keys drive "
       "and steer, Space is the hand brake, A and Z shift up and down, C switches the camera, F12 saves a "
       "screenshot and Escape asks whether to quit. The keys can be changed in the options.",
       "Tracks are shared as track files (.dravo-track): one file with the track, its picture and, if you like, "
       "the ghosts of its records. Opening a track file (dravo FILE.dravo-track) imports it, asking for another name "
       "when you have a track of that name; Ctrl+I "
       "in the menu chooses one.",
       "Record laps are shared as lap files (.dravo-replay). An imported lap is driven again on your own copy of "
       "the track and kept only when it gives the same time; it is then a ghost to race against (the options' "
       "ghost choice \"Imported\") and never changes your records. In the menu R watches the record lap and L "
       "the last race (X and Y on a controller)."},
      options,
      PlayerFiles,
  };
  return help;
}

const ProgramHelp& EditorHelp() {
  static const ProgramHelp help{
      "te",
      "te",
      "the track editor of Dravo",
      "[track name]",
      {"The track editor of Dravo. Opens Maps/<track name>.race_map of the game's folder, or starts a new track "
       "of that name; without a name it starts a new track.",
       "It checks a track with the race's own rules before saving it and writes the track's picture for the "
       "menu. The game's menu starts it once the last task race is won; installed, it is /usr/lib/dravo/te.",
       "Test drive (F5) saves the track and races it with the chosen car and the player's settings; when the race "
       "ends it starts the editor again with the track's name, which shows the best lap in its status bar. A test "
       "drive's laps count for no record, medal or progress."},
      CommonOptions,
      PlayerFiles,
  };
  return help;
}

const ProgramHelp* HelpFor(std::string_view command) {
  // The comparison is exact, letter case included. The pointer returned stays good for the rest of
  // the program, as both helps are function statics.
  for (const ProgramHelp* help : {&LauncherHelp(), &EditorHelp()})
    if (help->command == command) return help;
  return nullptr;
}

std::string HelpText(const ProgramHelp& help) {
  std::string out = "Usage: " + std::string(help.command) + " " + std::string(help.synopsis) + "\n";
  for (std::string_view paragraph : help.description) out += "\n" + Wrap(paragraph, 72);
  for (std::string_view paragraph : help.files) out += "\n" + Wrap(paragraph, 72);
  out += "\n";
  for (const ProgramHelp::Option& o : help.options) {
    // Four blanks take the place of "-h, ", so long names line up whether or not there is a short
    // one.
    std::string names = "  " + (o.shortName.empty() ? std::string("    ") : std::string(o.shortName) + ", ") +
                        std::string(o.longName) + (o.argument.empty() ? "" : " " + std::string(o.argument));
    constexpr size_t Column = 17;
    // "  -v, --version" is 15 characters, and with two blanks after it just fills the 17 of the
    // column. A longer pair of names, or a text over 55 characters, falls through to the two-line
    // form.
    if (!o.shortName.empty() && names.size() + 2 <= Column && o.what.size() <= 72 - Column) {
      names.resize(Column, ' ');
      out += names + std::string(o.what) + "\n";
      continue;
    }
    // A long option (all without a short name) or a long text: the text
    // below it, indented.
    out += names + "\n";
    const std::string text = Wrap(o.what, 72 - 8);
    // Wrap ends its lines with a line break, the last included, so find succeeds on each round and
    // end + 1 is the start of the next line. The 8 taken off the width is the indent added here.
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find('\n', at);
      out += "        " + text.substr(at, end - at + 1);
      at = end + 1;
    }
  }
  return out;
}

std::string ManualPage(const ProgramHelp& help, std::string_view date) {
  // The 6 is the manual's section for games. Title, date and version go in without Roff, so they
  // must hold no quotes or backslashes.
  std::string out = ".TH " + Upper(help.command) + " 6 \"" + std::string(date) + "\" \"Dravo " +
                    std::string(GameVersion()) + "\" \"Games\"\n";
  // Tools that index manual pages look for this "name \- summary" form, so the separator is a
  // literal \- and the summary stays on the same line.
  out += ".SH NAME\n" + Roff(help.command) + " \\- " + Roff(help.summary) + "\n";
  out += ".SH SYNOPSIS\n.B " + Roff(help.command) + "\n" + Roff(help.synopsis) + "\n";
  out += ".SH DESCRIPTION\n";
  for (size_t i = 0; i < help.description.size(); ++i) out += (i ? ".PP\n" : "") + Roff(help.description[i]) + "\n";
  out += ".SH OPTIONS\n";
  for (const ProgramHelp::Option& o : help.options) {
    // .BR switches between bold and roman, which leaves the comma plain; .BI sets the argument in
    // italics, its quotes keeping the leading blank. The first branch writes no argument, which
    // suits the common options, as they take none.
    if (!o.shortName.empty())
      out += ".TP\n.BR " + Roff(o.shortName) + " \", \" " + Roff(o.longName) + "\n";
    else if (!o.argument.empty())
      out += ".TP\n.BI " + Roff(o.longName) + " \" " + Roff(o.argument) + "\"\n";
    else
      out += ".TP\n.B " + Roff(o.longName) + "\n";
    out += Roff(o.what) + "\n";
  }
  out += ".SH FILES\n";
  for (size_t i = 0; i < help.files.size(); ++i) out += (i ? ".PP\n" : "") + Roff(help.files[i]) + "\n";
  return out;
}

std::optional<std::string> InfoRequested(int argc, const char* const* argv, const ProgramHelp& help) {
  // The first match anywhere on the line wins over whatever else was asked, even where it stands
  // as another option's value: "--as -v" prints the version.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--version" || arg == "-v") return std::string(help.shown) + " " + std::string(GameVersion()) + "\n";
    if (arg == "--help" || arg == "-h") return HelpText(help);
  }
  return std::nullopt;
}

LauncherCommand ParseLauncherCommand(int argc, const char* const* argv) {
  LauncherCommand c;
  // Starts again from an empty command, so values read before the mistake do not reach the caller
  // beside the error.
  auto wrong = [&](std::string why) {
    c = LauncherCommand{};
    c.action = LauncherCommand::Action::Wrong;
    c.error = std::move(why) + " (see dravo --help)";
    return c;
  };
  std::vector<std::string_view> loose;  // arguments that are none of our options
  bool exporting = false, exportingLap = false, importing = false, asGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Moves the loop's own `i` on, so the value is not looked at again as an option. It is taken
    // as it stands, even if it begins with dashes; false means the line has ended.
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    if (arg == "--export-track") {
      // The order of the tests matters: a repeated option is refused before it overwrites
      // anything, then the name is read before the file. "--export-track Oval" fails at the second
      // value.
      if (exporting || !value(c.track) || !value(c.file)) return wrong("--export-track needs a track's name and a file");
      exporting = true;
    } else if (arg == "--export-lap") {
      if (exportingLap || !value(c.track) || !value(c.car) || !value(c.file))
        return wrong("--export-lap needs a track's name, a car and a file");
      exportingLap = true;
    } else if (arg == "--import") {
      if (importing || !value(c.file)) return wrong("--import needs a file");
      importing = true;
    } else if (arg == "--as") {
      if (asGiven || !value(c.asName)) return wrong("--as needs a name");
      asGiven = true;
    } else if (arg == "--with-ghosts") {
      c.withGhosts = true;
    } else {
      // Unknown arguments are no error here; they count only when no command of ours was given.
      loose.push_back(arg);
    }
  }
  // The bools add up as 0 or 1. These checks wait until the whole line is read, so "--as" may come
  // before the "--import" it belongs to.
  if (exporting + exportingLap + importing > 1)
    return wrong("only one of --export-track, --export-lap and --import can be asked at once");
  if (asGiven && !importing) return wrong("--as goes with --import");
  if (c.withGhosts && !exporting) return wrong("--with-ghosts goes with --export-track");
  if (exporting) c.action = LauncherCommand::Action::ExportTrack;
  else if (exportingLap) c.action = LauncherCommand::Action::ExportLap;
  else if (importing) c.action = LauncherCommand::Action::Import;
  else if (loose.size() == 1) {
    // A desktop opening a track or lap file starts "dravo FILE".
    for (const std::string_view extension : {".dravo-track", ".dravo-replay"})
      if (loose[0].size() > extension.size() && loose[0].substr(loose[0].size() - extension.size()) == extension) {
        // Reached only for a name longer than the extension and ending in exactly these letters,
        // so a bare ".dravo-track" or one in capitals leaves the action at Menu. So does a second
        // loose argument beside the file.
        c.action = LauncherCommand::Action::OpenFile;
        c.file = std::string(loose[0]);
      }
  }
  return c;
}

}  // namespace dravo::shared
