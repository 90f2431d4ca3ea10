// Medals in the menu: the targets and the medal shown for the track and car,
// medals earned by the best lap of a race, and the player's medals file.
#include "launcher/records/medals.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "launcher/shell/main_menu.h"
#include "launcher/shell/settings.h"
#include "launcher/support/launcher_fixture.h"
#include "support/file_size_limit.h"

namespace dravo::launcher {
namespace {

namespace fs = std::filesystem;
using shared::Medal;
using testing::LauncherFolder;

// Alpine's targets for the Arrow, from an author lap of 11210 ticks.
constexpr int32_t Author = 11210, Gold = 11770, Silver = 14013, Bronze = 18498;
// A lap of exactly the time cap stands for a race in which no lap was finished; the cases below
// expect it to earn nothing and to leave a kept medal alone.
constexpr int32_t NoLap = shared::kTimeCap;

std::string Read(const fs::path& file) {
  auto bytes = platform::ReadFileBytes(file, MaxMedalsFileBytes * 2);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

// The assertion leaves only this function when it fails: the test is marked as failed but runs on.
// Zero bytes are written too if the caller passes a std::string, while a plain literal ends at its
// first one.
void Write(const fs::path& file, std::string_view text) {
  ASSERT_TRUE(platform::WriteFileBytes(file, std::vector<uint8_t>(text.begin(), text.end())));
}

// A scratch folder with alpine and desert at the last level (nothing
// locked), alpine with targets for the Arrow (and, when asked, the Spider);
// the menu is loaded by Load(), so a test can lay files out first.
struct MedalMenu {
  // The level goes into both the state in memory and the saved settings, so the two agree when the
  // menu loads. The default of 4 makes races free ones; level 0 is used for task races.
  explicit MedalMenu(int level = 4) : app({"alpine", "desert"}) {
    WriteTargets({Author, 0});
    state.progressLevel = static_cast<int16_t>(level);
    SaveSettings(state, app.folder);
  }
  // Targets by car from author laps (0: no line for that car).
  void WriteTargets(std::array<int32_t, 2> authorLaps) {
    shared::TrackMedalTargets targets;
    // The fingerprint ties the targets to the exact bytes of the track file. A test that edits the
    // track afterwards gets targets that no longer fit, unless it calls WriteTargets again.
    targets.track = shared::TrackFingerprint(app.Bytes(app.Track("alpine")));
    // The index is one less than the car number used by Race() and Kept(): authorLaps[0] is for
    // car 1, the Arrow, and authorLaps[1] for car 2, the Spider.
    for (size_t car = 0; car < authorLaps.size(); ++car)
      if (authorLaps[car]) targets.cars[car] = shared::MedalTimesFor(authorLaps[car]);
    Write(app.folder / "Maps" / "alpine.medals", shared::FormatMedalTargets(targets, "alpine"));
  }
  // Files must be laid out before this call. Race() loads the menu itself when no test has done
  // so, and does not load it a second time.
  MainMenu& Load() {
    menu = std::make_unique<MainMenu>(state, app.platform, nullptr, MenuHost{});
    menu->Load();
    return *menu;
  }
  // A race's result handled as the menu comes back: the first one through
  // the first activation, later ones as the menu reads a result again.
  void Race(int car, int32_t bestLap, int32_t totalTime = -1, const std::string& track = "alpine") {
    // The result has to be on disk before the menu is activated or told to read it, as that is how
    // the race reaches the menu.
    app.WriteResult(0, static_cast<int16_t>(car), bestLap, totalTime, "\\maps\\" + track + ".race_map");
    if (!menu) Load();
    if (!activated) {
      activated = true;
      menu->Activate();
    } else {
      menu->ReadRaceResult();
    }
  }
  const MenuView& view() const { return menu->view(); }
  // The messages the player was shown (a fast lap also asks for a record holder's name).
  std::vector<std::string> Messages() const {
    // The log also holds other dialogs, so only lines that begin with the prefix count; rfind with
    // position 0 matches nowhere else in the line.
    std::vector<std::string> messages;
    for (const std::string& line : app.dialogs.log)
      if (line.rfind("message: ", 0) == 0) messages.push_back(line);
    return messages;
  }
  // Loads the book from disk again and does not ask the menu, so it proves that a medal was saved
  // and not just shown.
  Medal Kept(const std::string& track, int car) const {
    return LoadMedalBook(app.folder).book.Best(track, car);
  }
  fs::path File() const { return app.folder / MedalsFileName; }
  fs::path KeptAside(const std::string& name = "medals.damaged.txt") const { return app.folder / name; }

  LauncherFolder app;
  LauncherState state;
  // Declared after app and state, which it is built from, so it is destroyed before them.
  std::unique_ptr<MainMenu> menu;
  bool activated = false;
};

// The limits belong to the better medal: a lap of 18498 ticks is still bronze and 18499 earns
// nothing. A lap between two limits gets the lower medal, so 12500, over gold's 11770 but within
// silver's 14013, is silver.
TEST(MedalEarning, ABestLapEarnsTheBestMedalItsTimeMeets) {
  const struct {
    const char* lap;
    int32_t ticks;
    Medal medal;
    const char* shown;
  } cases[] = {
      {"no lap driven", NoLap, Medal::None, "No medal yet"},
      {"slower than bronze", Bronze + 1, Medal::None, "No medal yet"},
      {"on bronze", Bronze, Medal::Bronze, "Your medal: Bronze"},
      {"between gold and silver", 12500, Medal::Silver, "Your medal: Silver"},
      {"on gold", Gold, Medal::Gold, "Your medal: Gold"},
      {"the author's time", Author, Medal::Author, "Your medal: Author"},
      {"faster than the author", 9000, Medal::Author, "Your medal: Author"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lap);
    // A new folder for each case, as a medal kept from an earlier case would hide what this lap
    // earns.
    MedalMenu m;
    m.Race(1, c.ticks);
    EXPECT_EQ(m.view().labMedal, c.shown);
    EXPECT_EQ(m.Kept("alpine", 1), c.medal);
    EXPECT_EQ(fs::exists(m.File()), c.medal != Medal::None) << "a file only once there is a medal";
    EXPECT_TRUE(m.Messages().empty());
    // Relies on the medals being ordered from None up to Author. A silver lap marks bronze and
    // silver as earned and leaves gold and author open; with None no target is marked.
    for (const MedalTarget& t : m.view().medalTargets) EXPECT_EQ(t.earned, t.medal <= c.medal) << t.title;
  }
}

// One menu goes through all the races, so each row builds on the medal left by the rows before it.
// 18000 would be bronze on its own, but silver is already kept from 14000.
TEST(MedalEarning, ABetterLapRaisesTheMedalAndAWorseOneNeverLowersIt) {
  MedalMenu m;
  const struct {
    int32_t lap;
    Medal kept;
    bool written;  // the file changed
  } races[] = {{14000, Medal::Silver, true}, {18000, Medal::Silver, false}, {NoLap, Medal::Silver, false},
               {11500, Medal::Gold, true},   {20000, Medal::Gold, false},   {Author, Medal::Author, true},
               {Gold, Medal::Author, false}};
  std::string before = Read(m.File());
  for (const auto& r : races) {
    SCOPED_TRACE(r.lap);
    m.Race(1, r.lap);
    EXPECT_EQ(m.Kept("alpine", 1), r.kept);
    const std::string now = Read(m.File());
    // Compares the whole text, so a lap that brings nothing better must leave the file's content
    // exactly as it was.
    EXPECT_EQ(now != before, r.written);
    before = now;
  }
  // Three rises for the same track and car are still one medal, since the pair's entry is replaced
  // and not added to.
  EXPECT_EQ(m.view().labMedalCount, "Medals: 1");
  EXPECT_TRUE(m.Messages().empty());
}

// The lap is on the gold limit in every case, so only the kind of race and its outcome differ. At
// level 0 a total of 30000 wins the task and raises the level to 1, while 40000 or a quit leaves
// it at 0; the medal is gold regardless.
TEST(MedalEarning, FreeRacesTaskRacesAndQuitRacesEarnByTheirBestLap) {
  const struct {
    const char* race;
    int level;
    int32_t totalTime;
    int newLevel;
  } cases[] = {
      {"a free race quit after a lap", 4, -1, 4},
      {"a task race won", 0, 30000, 1},
      {"a task race lost", 0, 40000, 0},
      {"a task race quit after a lap", 0, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.race);
    MedalMenu m(c.level);
    m.Race(1, Gold, c.totalTime);
    EXPECT_EQ(m.Kept("alpine", 1), Medal::Gold);
    EXPECT_EQ(m.view().labMedal, "Your medal: Gold");
    EXPECT_EQ(m.state.progressLevel, c.newLevel);
  }
}

TEST(MedalEarning, EachTrackAndCarKeepsItsOwnMedal) {
  MedalMenu m;
  // Has to come before the first race, which loads the menu. It replaces the targets file from the
  // constructor with one that covers both cars.
  m.WriteTargets({Author, 9000});
  m.Race(1, Gold);
  // The same 14000 ticks would be silver in the Arrow, whose limit is 14013, so bronze here shows
  // that the targets are looked up by car.
  m.Race(2, 14000);               // bronze for the Spider's targets (9000: bronze up to 14850)
  m.Race(1, 9000, -1, "desert");  // desert has no targets
  EXPECT_EQ(m.Kept("alpine", 1), Medal::Gold);
  EXPECT_EQ(m.Kept("ALPINE", 2), Medal::Bronze) << "track names in any letter case";
  EXPECT_EQ(m.Kept("alpine", 3), Medal::None);
  EXPECT_EQ(m.Kept("desert", 1), Medal::None);
  EXPECT_EQ(m.view().labMedalCount, "Medals: 2");
  // The menu now shows the pair of the last race. Without targets the medal label is empty, not
  // "No medal yet", but the count still covers the medals of other pairs.
  EXPECT_EQ(m.view().labTrack, "desert");
  EXPECT_TRUE(m.view().medalTargets.empty());
  EXPECT_EQ(m.view().labMedal, "");
}

TEST(MedalEarning, WithoutTargetsThatFitTheTrackNothingIsShownOrEarned) {
  const struct {
    const char* what;
    // Runs after the constructor has written good targets and before the menu loads, so each case
    // only spoils what it is about.
    std::function<void(MedalMenu&)> lay;
    int car;
  } cases[] = {
      {"no targets file", [](MedalMenu& m) { fs::remove(m.app.folder / "Maps" / "alpine.medals"); }, 1},
      {"a damaged targets file",
       [](MedalMenu& m) { Write(m.app.folder / "Maps" / "alpine.medals", "arrow, 1\n"); }, 1},
      {"targets of the track before it was edited",
       [](MedalMenu& m) {
         auto track = m.app.Bytes(m.app.Track("alpine"));
         // One flipped bit is enough to change the track's fingerprint, while the targets file
         // stays well formed and keeps the old one.
         track[100] ^= 1;
         ASSERT_TRUE(platform::WriteFileBytes(m.app.Track("alpine"), track));
       },
       1},
      {"no targets for the car", [](MedalMenu&) {}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MedalMenu m;
    c.lay(m);
    m.Load();
    // Car 1 is index 0 here. Selecting it first checks the display before any race has been
    // handled.
    m.menu->SelectCar(c.car - 1);
    EXPECT_TRUE(m.view().medalTargets.empty());
    EXPECT_EQ(m.view().labMedal, "");
    // With fitting targets for the Arrow, 9000 ticks would beat the author, so the absence of a
    // medal can only come from the targets.
    m.Race(c.car, 9000);
    EXPECT_FALSE(fs::exists(m.File()));
    EXPECT_TRUE(m.view().medalTargets.empty());
    EXPECT_TRUE(m.Messages().empty());
  }
}

TEST(MedalMenu, TheShownPairListsItsTargetsBestFirstAndTheMenuCountsEveryMedal) {
  MedalMenu m;
  // The number on the end line must match the count of medal lines, or the file would be taken as
  // damaged.
  Write(m.File(), "alpine, arrow, silver\ndesert, spider, gold\nend, 2\n");
  m.Load();
  std::vector<std::string> titles, times;
  std::vector<bool> earned;
  for (const MedalTarget& t : m.view().medalTargets) {
    titles.push_back(t.title);
    times.push_back(t.time);
    earned.push_back(t.earned);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Author", "Gold", "Silver", "Bronze"}));
  // These texts fit 256 ticks to the second with the hundredths cut off, not rounded: 11210 / 256
  // = 43.789 shows as 0:43.78, and 18498 / 256 = 72.258 as 1:12.25.
  EXPECT_EQ(times, (std::vector<std::string>{"0:43.78", "0:45.97", "0:54.73", "1:12.25"}));
  EXPECT_EQ(earned, (std::vector<bool>{false, false, true, true}));
  EXPECT_EQ(m.view().labMedal, "Your medal: Silver");
  EXPECT_EQ(m.view().labMedalCount, "Medals: 2");
  // Index 1 is the Spider. Its gold on desert was counted before and after this, as the count does
  // not follow the shown pair.
  m.menu->SelectCar(1);
  EXPECT_TRUE(m.view().medalTargets.empty()) << "alpine has no targets for the Spider";
  EXPECT_EQ(m.view().labMedalCount, "Medals: 2");
}

TEST(MedalMenu, AMedalThatCannotBeSavedSaysWhyAndIsNotShown) {
  MedalMenu m;
  // Written by hand and not through Race(), because the result must be on disk before the size
  // limit starts and Race() would activate the menu straight away.
  m.app.WriteResult(0, 1, Gold, -1, "\\maps\\alpine.race_map");
  m.Load();
  {
    // Holds only within this block, so it covers the saving done by Activate() and is gone before
    // the checks.
    dravo::testing::FileSizeLimit full(4);  // the disk takes no more
    m.menu->Activate();
  }
  // The order is that of the saves: record, medal, settings. One failed save does not keep the
  // next from being tried and reported.
  EXPECT_EQ(m.Messages(), (std::vector<std::string>{"message: The new record was not saved: / File too large",
                                                    "message: The medal was not saved: / File too large",
                                                    "message: Cannot save Kesh.ini: / File too large"}));
  EXPECT_FALSE(fs::exists(m.File()));
  EXPECT_EQ(m.view().labMedal, "No medal yet");
  EXPECT_EQ(m.view().labMedalCount, "Medals: 0");
}

TEST(MedalsFile, ADamagedFileGivesNoMedalsAMessageAndIsKeptAsideWhole) {
  // A sound file that the cases below spoil. Dropping its last three characters leaves "end,"
  // without a count, so the cut falls inside the end line.
  const std::string whole = "# medals\nalpine, arrow, silver\nend, 1\n";
  const struct {
    const char* damage;
    // A std::string and not a const char*, as the garbage case holds zero bytes that would end a
    // plain string early.
    std::string text;
  } cases[] = {
      {"cut inside a line", whole.substr(0, whole.size() - 3)},
      {"cut at a line end", "alpine, arrow, silver\n"},
      {"garbage", std::string("\x7f"
                              "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0",
                              20)},
      {"an unknown medal", "alpine, arrow, platinum\nend, 1\n"},
      {"an unknown car", "alpine, truck, gold\nend, 1\n"},
      {"a pair twice", "alpine, arrow, gold\nALPINE, arrow, bronze\nend, 2\n"},
      {"a count that does not match", "alpine, arrow, gold\nend, 2\n"},
      {"lines after the end", whole + "desert, arrow, gold\n"},
      {"empty", ""},
      {"larger than any medals file", whole + "#" + std::string(MaxMedalsFileBytes, 'x') + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    MedalMenu m;
    Write(m.File(), c.text);
    m.Load();
    // Checked before the race: a damaged file gives no medals at all, even when some of its lines
    // could be read, such as the silver in the cut files.
    EXPECT_EQ(m.view().labMedal, "No medal yet");
    EXPECT_EQ(m.view().labMedalCount, "Medals: 0");
    m.Race(1, Gold);
    // Exactly one message, so the new medal was saved without trouble once the damaged file was
    // out of the way.
    EXPECT_EQ(m.Messages(),
              std::vector<std::string>{"message: The medals file was damaged: / kept as medals.damaged.txt"});
    EXPECT_EQ(Read(m.KeptAside()), c.text) << "the damaged file is kept as it was";
    EXPECT_EQ(Read(m.File()),
              "# Medals earned in Dravo: track, car, best medal (bronze, silver, gold, author).\n"
              "alpine, arrow, gold\nend, 1\n")
        << "medals start anew";
    EXPECT_EQ(m.view().labMedal, "Your medal: Gold");
  }
}

TEST(MedalsFile, AnUnreadableFileGivesNoMedalsAMessageAndIsKeptAside) {
  MedalMenu m;
  // Makes the medals file's own path a folder with something in it. It can't be read as a file,
  // but it can be renamed with its content, which the check on "inside" proves.
  fs::create_directories(m.File() / "inside");  // a folder where the file should be
  m.Load();
  EXPECT_EQ(m.view().labMedalCount, "Medals: 0");
  m.Race(1, Bronze);
  EXPECT_EQ(m.Messages(), std::vector<std::string>{
                              "message: The medals file could not be read: / kept as medals.damaged.txt"});
  EXPECT_TRUE(fs::is_directory(m.KeptAside() / "inside"));
  EXPECT_EQ(m.Kept("alpine", 1), Medal::Bronze);
}

TEST(MedalsFile, EveryDamagedFileIsKeptUnderANameOfItsOwn) {
  MedalMenu m;
  Write(m.KeptAside(), "the first damaged file");
  Write(m.File(), "the second");
  m.Load();
  m.menu->Activate();
  // No race was written, so the whole log is compared here: the notice about the damaged file must
  // be the only dialog. The plain name is taken, hence the -2.
  EXPECT_EQ(m.app.dialogs.log,
            std::vector<std::string>{"message: The medals file was damaged: / kept as medals.damaged-2.txt"});
  EXPECT_EQ(Read(m.KeptAside()), "the first damaged file");
  EXPECT_EQ(Read(m.KeptAside("medals.damaged-2.txt")), "the second");
}

TEST(MedalsFile, ADamagedFileThatCannotBeMovedAsideIsNeverWrittenOver) {
  MedalMenu m;
  Write(m.KeptAside(), "1");
  // Together with the plain name this takes all 99 names that a damaged file could be moved to.
  for (int n = 2; n <= 99; ++n) Write(m.KeptAside("medals.damaged-" + std::to_string(n) + ".txt"), "n");
  Write(m.File(), "alpine, arrow, silver\n");  // cut: its end line is missing
  m.Race(1, Gold);
  // The race still earns gold, but saving it would destroy the damaged file's content, so the save
  // is refused with its own message and the menu goes on showing no medal.
  EXPECT_EQ(m.Messages(),
            (std::vector<std::string>{"message: The medals file was damaged: / not moved aside: File exists",
                                      "message: The medal was not saved: / the medals file is damaged"}));
  EXPECT_EQ(Read(m.File()), "alpine, arrow, silver\n");
  EXPECT_EQ(m.view().labMedal, "No medal yet");
}

TEST(MedalsFile, TheBookKeepsOneBestMedalPerPairAndReadsBackAsWritten) {
  MedalBook book;
  // Earn() returns true only when the book changed. Letter case does not make a new pair: "ALPINE"
  // raises the entry made as "alpine", and the text further down keeps that first spelling.
  EXPECT_TRUE(book.Earn("alpine", 1, Medal::Silver));
  EXPECT_FALSE(book.Earn("Alpine", 1, Medal::Bronze)) << "never a worse one";
  EXPECT_FALSE(book.Earn("alpine", 1, Medal::Silver)) << "nor the same again";
  EXPECT_TRUE(book.Earn("ALPINE", 1, Medal::Author));
  EXPECT_TRUE(book.Earn("my track, the long one", 3, Medal::Bronze)) << "commas in a track name";
  // The literal is split because the "b" and "e" that follow are hex digits and would be read as
  // part of the escape.
  EXPECT_TRUE(
      book.Earn("\xc3\x9c"
                "ber Land",
                2, Medal::Gold));
  // Entries are single lines of text, so a line break in a name would split its entry in two.
  // Refused names leave the book unchanged, as the count of 3 shows.
  for (const char* refused : {"", " alpine", "alpine ", "two\nlines", "tab\there"})
    EXPECT_FALSE(book.Earn(refused, 1, Medal::Gold)) << refused;
  // Cars run from 1 to 3, so 0 and 4 lie just outside on either side.
  EXPECT_FALSE(book.Earn("desert", 0, Medal::Gold));
  EXPECT_FALSE(book.Earn("desert", 4, Medal::Gold));
  EXPECT_FALSE(book.Earn("desert", 1, Medal::None));
  EXPECT_EQ(book.Count(), 3);

  const std::string text = MedalBookText(book);
  // Entries stand in the order they were first earned. Car and medal are the last two fields of a
  // line, so everything before them is the track name, commas included.
  EXPECT_EQ(text,
            "# Medals earned in Dravo: track, car, best medal (bronze, silver, gold, author).\n"
            "alpine, arrow, author\nmy track, the long one, vulcan, bronze\n\xc3\x9c"
            "ber Land, spider, gold\n"
            "end, 3\n");
  const auto read = ParseMedalBook(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->entries(), book.entries());
  // As a text editor on another system may save it.
  std::string crlf;
  // Turns each line feed into a carriage return and line feed; the parser has to drop the extra
  // character, or the medal names and the count would not match.
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const auto fromCrlf = ParseMedalBook(crlf);
  ASSERT_TRUE(fromCrlf);
  EXPECT_EQ(fromCrlf->entries(), book.entries());
}

}  // namespace
}  // namespace dravo::launcher
