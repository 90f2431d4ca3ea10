/*
 * Checks what the installed commands print about themselves and how the launcher reads its
 * arguments. One ProgramHelp per command feeds InfoRequested, HelpText and ManualPage, and the
 * tests look for the same paragraphs and options in each form, so the terminal help and the manual
 * page cannot drift apart. ParseLauncherCommand is run over a table of argument lists, and each
 * resulting LauncherCommand is compared field by field.
 */
#include "shared/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace dravo::shared {
namespace {

// The words of `text`, single spaces between them.
std::string Words(std::string_view text) {
  // Extraction with >> splits at any white space, so wrapped and indented text such as "a\n  b"
  // becomes "a b". That lets a paragraph be found whatever its line breaks.
  std::istringstream in{std::string(text)};
  std::string out, word;
  while (in >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

TEST(CommandLine, HelpAndVersionAnswerForEachInstalledCommand) {
  struct Case {
    const ProgramHelp& help;
    const char* usage;
    const char* version;
  };
  for (const Case& c : {Case{LauncherHelp(), "Usage: dravo [option]\n", "Dravo "},
                        Case{EditorHelp(), "Usage: te [track name]\n", "te "}}) {
    SCOPED_TRACE(c.usage);
    for (const char* arg : {"--help", "-h"}) {
      const char* argv[] = {"x", arg};
      // The count of 2 includes the program name, here a dummy "x", so the answer must come from
      // the help passed in and not from argv[0].
      const auto text = InfoRequested(2, argv, c.help);
      ASSERT_TRUE(text);
      // Searching backwards from position 0 can match only at the very start, so this means
      // "begins with".
      EXPECT_EQ(text->rfind(c.usage, 0), 0u) << *text;
      for (std::string_view paragraph : c.help.description)
        EXPECT_NE(Words(*text).find(Words(paragraph)), std::string::npos) << paragraph;
      EXPECT_NE(text->find("  -h, --help     print a short help and end\n"), std::string::npos) << *text;
      std::istringstream lines(*text);
      // Help lines stay within 72 columns, the line break not counted.
      for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 72u) << line;
    }
    const char* version[] = {"x", "--version"};
    // The version answer is compared whole: the name, one space, the version and a line break,
    // with nothing after it.
    EXPECT_EQ(*InfoRequested(2, version, c.help), c.version + std::string(GameVersion()) + "\n");
    // An ordinary argument gives no text, which tells the program to carry on with its normal
    // work.
    const char* none[] = {"x", "alpine"};
    EXPECT_FALSE(InfoRequested(2, none, c.help));
  }
}

TEST(CommandLine, TheManualPageSaysWhatTheHelpSaysInSectionSix) {
  // The date is passed in rather than taken from the clock, so the same input gives the same page.
  const std::string page = ManualPage(LauncherHelp(), "2026-12-17");
  EXPECT_EQ(page.rfind(".TH DRAVO 6 \"2026-12-17\" \"Dravo " + std::string(GameVersion()) + "\" \"Games\"\n", 0), 0u)
      << page;
  for (const char* section : {".SH NAME\ndravo \\- a small 3D car\\-racing game", ".SH SYNOPSIS\n.B dravo\n",
                              ".SH DESCRIPTION\n", ".SH OPTIONS\n.TP\n.BR \\-h \", \" \\-\\-help\nprint a short help and end\n",
                              ".SH FILES\n"})
    EXPECT_NE(page.find(section), std::string::npos) << section << "\n---\n" << page;
  // Every paragraph of the help, in roff's own spelling of the minus sign.
  std::string roff = page;
  // Erasing one character removes the backslash and leaves the minus, so "car\\-racing" turns into
  // "car-racing". The next search starts at that minus and cannot find the same place twice.
  for (size_t at = roff.find("\\-"); at != std::string::npos; at = roff.find("\\-", at)) roff.erase(at, 1);
  // Unlike the help text, the page is searched without Words, so a paragraph has to stand in it
  // unwrapped.
  for (std::string_view paragraph : LauncherHelp().description)
    EXPECT_NE(roff.find(paragraph), std::string::npos) << paragraph;
  EXPECT_EQ(ManualPage(EditorHelp(), "2026-12-17").rfind(".TH TE 6 ", 0), 0u);
  // The addresses are compared: HelpFor hands out the same object as EditorHelp, and a null
  // pointer for a name it has no help for.
  EXPECT_EQ(HelpFor("te"), &EditorHelp());
  EXPECT_EQ(HelpFor("race"), nullptr);
}

TEST(CommandLine, TrackExportAndImportArgumentsMakeTheirCommandOrSayWhatIsWrong) {
  using Action = LauncherCommand::Action;
  struct Case {
    std::vector<const char*> args;
    Action action;
    const char* track;
    const char* file;
    const char* asName;
    bool withGhosts;
  };
  // A wrong command line leaves track, file and asName empty even where part of it could be read,
  // as in the row with two imports. The wrong rows cover values left out, --as or --with-ghosts
  // without the command they belong to, and two commands at once. A bare path is opened for the
  // two file endings shown, while hills.jpg falls through to the menu.
  const std::vector<Case> cases = {
      {{}, Action::Menu, "", "", "", false},
      {{"-platform", "offscreen"}, Action::Menu, "", "", "", false},  // not ours: Qt's
      {{"--export-track", "summer day", "out.dravo-track"}, Action::ExportTrack, "summer day", "out.dravo-track", "", false},
      {{"--with-ghosts", "--export-track", "alpine", "a"}, Action::ExportTrack, "alpine", "a", "", true},
      {{"--import", "in.dravo-track"}, Action::Import, "", "in.dravo-track", "", false},
      {{"--import", "in", "--as", "my copy"}, Action::Import, "", "in", "my copy", false},
      {{"/home/p/Downloads/hills.dravo-track"}, Action::OpenFile, "", "/home/p/Downloads/hills.dravo-track", "", false},
      {{"hills.jpg"}, Action::Menu, "", "", "", false},
      {{"--export-track", "alpine"}, Action::Wrong, "", "", "", false},
      {{"--import"}, Action::Wrong, "", "", "", false},
      {{"--as", "x"}, Action::Wrong, "", "", "", false},
      {{"--with-ghosts"}, Action::Wrong, "", "", "", false},
      {{"--import", "a", "--export-track", "b", "c"}, Action::Wrong, "", "", "", false},
      {{"--import", "a", "--import", "b"}, Action::Wrong, "", "", "", false},
      {{"--export-lap", "summer day", "spider", "lap.dravo-replay"}, Action::ExportLap, "summer day",
       "lap.dravo-replay", "", false},
      {{"/home/p/Downloads/fast.dravo-replay"}, Action::OpenFile, "", "/home/p/Downloads/fast.dravo-replay", "", false},
      {{"--export-lap", "alpine", "arrow"}, Action::Wrong, "", "", "", false},
      {{"--export-lap", "alpine", "arrow", "a", "--import", "b"}, Action::Wrong, "", "", "", false},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"dravo"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string shown;
    for (const char* a : c.args) shown += std::string(a) + " ";
    SCOPED_TRACE(shown);
    // This argv has no closing null pointer, unlike the one main receives, so the count alone
    // marks its end.
    const LauncherCommand got = ParseLauncherCommand(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(got.action, c.action);
    EXPECT_EQ(got.track, c.track);
    EXPECT_EQ(got.file, c.file);
    EXPECT_EQ(got.asName, c.asName);
    EXPECT_EQ(got.withGhosts, c.withGhosts);
    // The car is compared just for a lap export, whose one good row names spider.
    if (c.action == Action::ExportLap) {
      EXPECT_EQ(got.car, "spider");
    }
    // The error text and the Wrong action go together: one without the other fails.
    EXPECT_EQ(got.error.empty(), c.action != Action::Wrong) << got.error;
    if (c.action == Action::Wrong) {
      EXPECT_NE(got.error.find("--help"), std::string::npos) << got.error;
    }
  }
}

TEST(CommandLine, TheHelpAndTheManualPageNameTheTrackSharingOptions) {
  const std::string help = HelpText(LauncherHelp());
  const std::string page = ManualPage(LauncherHelp(), "2026-12-17");
  // Options without a short form are indented by six spaces, which lines them up under the --help
  // of "  -h, --help".
  for (const char* line : {"      --export-track NAME FILE\n", "      --with-ghosts\n", "      --import FILE\n",
                           "      --as NAME\n", "      --export-lap NAME CAR FILE\n"})
    EXPECT_NE(help.find(line), std::string::npos) << line << "\n---\n" << help;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 72u) << line;
  // In the manual page .BI sets the option in bold and its arguments in italics. An option without
  // arguments takes plain .B.
  for (const char* entry : {".TP\n.BI \\-\\-export\\-track \" NAME FILE\"\n", ".TP\n.B \\-\\-with\\-ghosts\n",
                            ".TP\n.BI \\-\\-import \" FILE\"\n"})
    EXPECT_NE(page.find(entry), std::string::npos) << entry << "\n---\n" << page;
}

}  // namespace
}  // namespace dravo::shared
