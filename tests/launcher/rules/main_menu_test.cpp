/*
 * Drives the main menu without a window, from loading through tile clicks and keys to starting a
 * race and handling its result. The Menu fixture builds a scratch folder with fake dialogs, sounds
 * and program starter, then records what the menu asks of its host. Tests queue dialog answers or
 * write a result into race.ini first, then call Activate or click a tile, and compare the dialog
 * log, the view and the files left behind. Times are in ticks of 1/256 second, so 30720 is
 * 2:00.00.
 */
#include "launcher/shell/main_menu.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <map>

#include "launcher/records/records.h"
#include "launcher/shell/settings.h"
#include "launcher/support/launcher_fixture.h"
#include "launcher/support/recorded_laps.h"
#include "launcher/records/shared_laps.h"
#include "shared/race_result.h"
#include "shared/settings_line.h"
#include "shared/track_package.h"
#include "support/file_size_limit.h"

namespace dravo::launcher {
namespace {

namespace fs = std::filesystem;
using testing::LauncherFolder;

constexpr int Left = 37, Up = 38, Right = 39, Down = 40, Tab = 9, Enter = 13, Space = 32;

// A loaded menu at a given level on a scratch folder.
struct Menu {
  // The default tracks are deliberately out of alphabetical order, so the loaded list shows
  // whether the menu sorts them. The host callbacks capture this, so a Menu must stay where it was
  // constructed.
  explicit Menu(int level = 0, const std::vector<std::string>& tracks = {"alpine", "desert", "summer day",
                                                                          "frost and sun", "lakeside"})
      : app(tracks) {
    state.progressLevel = static_cast<int16_t>(level);
    // The level goes to disk as well as into memory, so the settings file and the state agree
    // before the menu loads.
    SaveSettings(state, app.folder);
    sounds.Init(std::make_unique<testing::CountingDevice>(), app.folder);
    MenuHost host;
    host.showCar = [this](int car, const fs::path& base, bool locked) {
      shownCar = car;
      meshBase = base;
      previewLocked = locked;
    };
    host.closePreview = [this] { ++previewClosed; };
    host.endLauncher = [this] { ++ended; };
    // What the window would do: redraw from the view, give a tile the keys.
    host.viewChanged = [this] {
      // Reads through the menu pointer, which is why the menu is created and assigned first and
      // Load is called as a separate step afterwards.
      redrawn = menu->view();
      if (!redrawn.enabled) focus.clear();  // disabled tiles drop the keyboard focus
    };
    // Stores whether the tiles were enabled at the last redraw, not in the current view. Focus
    // given before the window has redrawn enabled tiles would be lost, and this lets a test notice
    // it.
    host.giveFocus = [this](int tile) { focus.push_back({tile, redrawn.enabled}); };
    menu = std::make_unique<MainMenu>(state, app.platform, &sounds, host);
    menu->Load();
  }
  const MenuView& view() const { return menu->view(); }
  std::vector<std::string> RaceIni() const {
    auto bytes = platform::ReadFileBytes(app.folder / "race.ini");
    if (!bytes) return {};
    return shared::SplitSettingLines(std::string(bytes->begin(), bytes->end()));
  }
  std::string RaceValue(const std::string& key) const {
    return std::string(shared::TrimSpaces(shared::FindSettingValue(RaceIni(), key).value_or("<none>")));
  }

  // Declaration order matters: the menu works on app, state and sounds, so it is declared after
  // them and destroyed before them.
  LauncherFolder app;
  LauncherState state;
  MenuSounds sounds;
  // The cast holds because the fixture initialises the sounds with a CountingDevice. A sound
  // without a buffer counts as zero plays.
  int clicks() const { return sounds.click() ? static_cast<testing::CountingBuffer*>(sounds.click())->plays : 0; }
  int moves() const { return sounds.move() ? static_cast<testing::CountingBuffer*>(sounds.move())->plays : 0; }
  std::unique_ptr<MainMenu> menu;
  int shownCar = -1;
  fs::path meshBase;
  bool previewLocked = false;
  int previewClosed = 0;
  int ended = 0;
  MenuView redrawn;  // the view as the window last drew it
  // The keyboard focus given since the tiles were last drawn disabled.
  struct Focus {
    int tile;
    bool tilesEnabled;  // as last drawn: a disabled tile cannot take the keys
  };
  std::vector<Focus> focus;
};

TEST(MainMenu, LoadsWithTheFirstTrackAndCarAndTheirRecord) {
  Menu m;
  EXPECT_EQ(m.menu->tracks(), (std::vector<std::string>{"alpine", "desert", "frost and sun", "lakeside", "summer day"}));
  EXPECT_EQ(m.view().labTrack, "alpine");
  EXPECT_EQ(m.view().labCar, "Arrow");
  EXPECT_EQ(m.view().trackPicture.filename(), "alpine.jpg");
  EXPECT_EQ(m.meshBase, m.app.folder / "Cars" / "Arrow");
  // Records number the cars from 1 while the menu counts from 0, so the Arrow is car 1 here and
  // car 0 in SelectCar.
  auto record = ReadRecord(m.app.folder, "\\Maps\\alpine.race_map", 1);
  ASSERT_TRUE(record);
  EXPECT_EQ(m.view().labRecVal, TimeToText(record->time));
  EXPECT_EQ(m.view().labRecName, "by " + record->name);
  EXPECT_TRUE(m.menu->menuLoaded());
  EXPECT_EQ(m.view().focusedTile, -1);
  EXPECT_EQ(m.clicks() + m.moves(), 0) << "loading makes no sound";
}

TEST(MainMenu, LocksFollowTheProgressLevel) {
  struct Case {
    int level;
    std::string track;
    int car;
    bool trackLocked, carLocked;
  };
  // The cases sit on both sides of several thresholds: desert opens between levels 0 and 1, frost
  // and sun between 2 and 3, lakeside between 3 and 4, the Spider between 1 and 2, and the Vulcan
  // between 2 and 3. Track and car locks are independent, as desert with the Spider at level 1
  // shows.
  const Case cases[] = {
      {0, "alpine", 0, false, false},       {0, "desert", 0, true, false},   {0, "alpine", 1, false, true},
      {1, "desert", 1, false, true},        {2, "summer day", 1, false, false}, {2, "frost and sun", 2, true, true},
      {3, "frost and sun", 2, false, false}, {3, "lakeside", 0, true, false}, {4, "lakeside", 2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.track + " at level " + std::to_string(c.level));
    Menu m(c.level);
    m.menu->SelectTrack(m.menu->FindTrack(c.track));
    m.menu->SelectCar(c.car);
    EXPECT_EQ(m.view().picLocked, c.trackLocked);
    EXPECT_EQ(m.view().carLocked, c.carLocked);
    EXPECT_EQ(m.previewLocked, c.carLocked);
  }
}

TEST(MainMenu, ALockedTrackOrCarIsNotRaced) {
  // A fresh menu is needed per tile: the first pass leaves desert selected, and its lock would
  // hide whether the car's own lock blocks the race in the second.
  for (int tile : {6, 8}) {  // next track (desert), next car (Spider)
    Menu m(0);
    m.menu->Activate();
    m.menu->TileClicked(tile);
    m.menu->TileClicked(0);
    EXPECT_EQ(m.app.dialogs.log.back(), "message: Недоступно / ");
    EXPECT_FALSE(fs::exists(m.app.folder / "race.ini"));
    EXPECT_TRUE(m.app.starter.calls.empty());
    EXPECT_EQ(m.ended, 0);
  }
}

TEST(MainMenu, ACapitalisedTrackNameIsStillLocked) {
  Menu m(0, {"alpine"});
  // The scratch folder holds only alpine, so the copy is the sole desert file. Both the lookup and
  // the lock must ignore case, while the label keeps the file's own spelling.
  fs::copy_file(fs::path(DRAVO_GAME_DIR) / "Maps" / "desert.race_map", m.app.folder / "Maps" / "DESERT.race_map");
  m.menu->Load();
  const int index = m.menu->FindTrack("desert");
  ASSERT_GE(index, 0);
  m.menu->SelectTrack(index);
  EXPECT_EQ(m.view().labTrack, "DESERT");
  EXPECT_TRUE(m.view().picLocked);
}

TEST(MainMenu, KeysMoveTheHighlightRoundTheNineTiles) {
  struct Case {
    const char* name;
    int from, key, to;
  };
  const Case cases[] = {
      {"Left on the first tile wraps to the last", 0, Left, 8},
      {"Up goes back like Left", 3, Up, 2},
      {"Right on the last tile wraps to the first", 8, Right, 0},
      {"Down goes on like Right", 4, Down, 5},
      {"Tab goes on like Right", 8, Tab, 0},
      {"another key does nothing", 2, 65, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Menu m;
    m.menu->FocusTile(c.from);
    // The key counts from the highlighted tile, whichever tile reports it.
    m.menu->TileKey((c.from + 4) % 9, c.key);
    EXPECT_EQ(m.view().focusedTile, c.to);
    // Checks all nine flags, so a tile that stays highlighted after the move fails as well as one
    // that was never highlighted.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m.view().selected[i], i == c.to);
  }
}

TEST(MainMenu, HoveringTheHighlightedTilePlaysNoSecondSound) {
  Menu m;
  m.menu->TileHovered(3);
  m.menu->TileHovered(3);
  m.menu->TileHovered(3);
  // The move sound belongs to a change of highlight, not to the hover event: three hovers over
  // tile 3 give one sound, and tile 4 gives the second.
  EXPECT_EQ(m.moves(), 1);
  m.menu->TileHovered(4);
  EXPECT_EQ(m.moves(), 2);
  EXPECT_EQ(m.view().labMsg[0], "Are you sure?");
  EXPECT_EQ(m.view().labMsg[1], "");
}

TEST(MainMenu, HintLinesFollowTheFocusedTile) {
  Menu m;
  for (int tile = 0; tile < 9; ++tile) {
    m.menu->FocusTile(tile);
    EXPECT_EQ(m.view().labMsg[0], TileHints[tile].line1);
    EXPECT_EQ(m.view().labMsg[1], TileHints[tile].line2);
  }
  m.menu->FocusTile(1);
  EXPECT_EQ(m.view().labMsg[0], "Race and win");
  EXPECT_EQ(m.view().labMsg[1], "next bonus");
}

TEST(MainMenu, ArrowsWrapRoundTheCarsAndTheTracks) {
  // Level 4 unlocks everything used here. The menu starts on the first car and track, so one step
  // back wraps to the last of each list and one step forward returns.
  Menu m(4);
  m.menu->TileClicked(7);
  EXPECT_EQ(m.view().labCar, "Vulcan");
  m.menu->TileClicked(8);
  EXPECT_EQ(m.view().labCar, "Arrow");
  m.menu->TileClicked(5);
  EXPECT_EQ(m.view().labTrack, "summer day");
  m.menu->TileClicked(6);
  EXPECT_EQ(m.view().labTrack, "alpine");
  EXPECT_EQ(m.clicks(), 4);
}

TEST(MainMenu, TheTaskAtLevelTwoIsSpiderOnSummerDayForFourLaps) {
  Menu m(2);
  m.menu->Activate();
  // Only one answer is queued. The second click finds the queue used up and the dialog accepts, so
  // the same menu shows both the cancelled and the accepted path.
  m.app.dialogs.taskAnswers = {false};  // look, then cancel
  m.menu->TileClicked(1);
  EXPECT_EQ(m.view().labCar, "Spider");
  EXPECT_EQ(m.view().labTrack, "summer day");
  EXPECT_EQ(m.app.dialogs.log.back(), "task: summer day / Spider / Laps: 4, time to beat: 3:50.00");
  // Cancelling leaves the task's car and track on display but clears task mode, so a later click
  // on tile 0 would not race under task rules.
  EXPECT_FALSE(m.state.taskMode);
  EXPECT_TRUE(m.app.starter.calls.empty());

  m.menu->TileClicked(1);  // accepted this time
  EXPECT_EQ(m.RaceValue("LapCount"), "4");
  // 3:50.00 is 230 seconds, and 230 * 256 = 58880 ticks; the dialog shows the time as text while
  // race.ini carries the ticks.
  EXPECT_EQ(m.RaceValue("ControlTime"), "58880");
  EXPECT_EQ(m.RaceValue("MapFileName"), "\\maps\\summer day.race_map");
  ASSERT_EQ(m.app.starter.calls.size(), 1u);
  EXPECT_EQ(m.app.starter.calls[0].program, m.app.folder / platform::ProgramFileName("race"));
  EXPECT_EQ(m.ended, 1);
  EXPECT_EQ(m.previewClosed, 1);
}

TEST(MainMenu, AnArrowAfterTheTaskLeavesTaskModeSoTileZeroIsAFreeRace) {
  Menu m(2);
  m.app.dialogs.taskAnswers = {false};
  m.menu->SetTaskMode(true);
  EXPECT_TRUE(m.state.taskMode);
  m.menu->TileClicked(6);
  // Forward and back end on the track where the pair of clicks began, so it is the arrow itself,
  // not a different track, that ends task mode.
  m.menu->TileClicked(5);
  EXPECT_FALSE(m.state.taskMode);
  m.menu->TileClicked(0);
  // A lap count of -1 marks a free race without a lap limit; a task writes its real count, such as
  // 4.
  EXPECT_EQ(m.RaceValue("LapCount"), "-1");
}

TEST(MainMenu, TheLevelZeroTaskLineReadsAsTheGameWritesIt) {
  Menu m(0);
  m.app.dialogs.taskAnswers = {false};
  m.menu->TileClicked(1);
  EXPECT_EQ(m.app.dialogs.log.back(), "task: alpine / Arrow / Laps: 2, time to beat: 2:00.00");
}

TEST(MainMenu, DeletingResultsAtLevelFourStartsOverOnAlpineWithTheArrow) {
  Menu m(4);
  m.menu->Activate();
  EXPECT_TRUE(m.view().labEditorVisible);
  // Moves away from alpine and the Arrow first; otherwise the reset of the selection could not be
  // told from the starting state.
  m.menu->SelectTrack(m.menu->FindTrack("lakeside"));
  m.menu->SelectCar(2);
  m.app.dialogs.bonusAnswers = {true};
  // At level 4 no task is left, so tile 1 opens the bonus dialog instead, and accepting it resets
  // the progress.
  m.menu->TileClicked(1);
  EXPECT_EQ(m.app.dialogs.log.back(), "bonus");
  EXPECT_EQ(m.state.progressLevel, 0);
  EXPECT_EQ(m.view().labTrack, "alpine");
  EXPECT_EQ(m.view().labCar, "Arrow");
  EXPECT_FALSE(m.view().labEditorVisible);
  EXPECT_FALSE(m.state.taskMode);
  // Reads the settings into a fresh state, which proves the reset reached the disk and not just
  // the running menu.
  LauncherState reread;
  LoadSettings(reread, m.app.folder);
  EXPECT_EQ(reread.progressLevel, 0);
}

TEST(MainMenu, LeavingTheBonusDialogWithCancelKeepsLevelFour) {
  Menu m(4);
  m.app.dialogs.bonusAnswers = {false};
  m.menu->TileClicked(1);
  EXPECT_EQ(m.state.progressLevel, 4);
  EXPECT_TRUE(m.view().labEditorVisible);
  EXPECT_TRUE(m.app.starter.calls.empty());
}

TEST(MainMenu, OtherTilesOpenTheirScreensOrQuit) {
  Menu m;
  m.menu->TileClicked(2);
  m.menu->TileClicked(3);
  EXPECT_EQ(m.app.dialogs.log, (std::vector<std::string>{"options", "about"}));
  m.menu->TileClicked(4);
  EXPECT_EQ(m.ended, 1);
  EXPECT_EQ(m.previewClosed, 1);
  EXPECT_TRUE(m.app.starter.calls.empty());
}

TEST(MainMenu, EnterActivatesTheHighlightedTile) {
  Menu m;
  m.menu->FocusTile(2);
  m.menu->TileKey(2, Enter);
  m.menu->FocusTile(3);
  // The key is reported by tile 0 while tile 3 is highlighted, and the about box opens: the
  // highlight decides. Space works like Enter.
  m.menu->TileKey(0, Space);
  EXPECT_EQ(m.app.dialogs.log, (std::vector<std::string>{"options", "about"}));
}

TEST(MainMenu, AnEmptyMapsFolderStillOpensAndRacesAreUnavailable) {
  Menu m(0, {});
  EXPECT_TRUE(m.menu->tracks().empty());
  EXPECT_EQ(m.view().labTrack, "");
  EXPECT_TRUE(m.view().picLocked);
  // Stepping through an empty list is the edge case here, since wrapping by a track count of zero
  // has no valid result. The clicks must leave the menu usable for the checks below.
  m.menu->TileClicked(5);
  m.menu->TileClicked(6);
  m.menu->TileClicked(0);
  EXPECT_EQ(m.app.dialogs.log.back(), "message: Недоступно / ");
  m.menu->TileClicked(1);
  EXPECT_EQ(m.app.dialogs.log.back(), "message: Недоступно / ");
  EXPECT_TRUE(m.app.starter.calls.empty());
}

TEST(MainMenu, ALevelWhoseTaskTrackIsMissingOffersNoTask) {
  // The tracks here leave out the one the level 1 task needs. The menu must refuse before entering
  // task mode, or the next free race would run as a task.
  Menu m(1, {"alpine", "summer day"});
  m.menu->TileClicked(1);
  EXPECT_EQ(m.app.dialogs.log.back(), "message: Недоступно / ");
  EXPECT_FALSE(m.state.taskMode);
  EXPECT_TRUE(m.app.starter.calls.empty());
}

TEST(MainMenu, TheFreeRaceHandsOverTheShownTrackCarAndRecord) {
  Menu m(0);
  m.menu->TileClicked(0);
  auto record = ReadRecord(m.app.folder, "\\Maps\\alpine.race_map", 1);
  ASSERT_TRUE(record);
  EXPECT_EQ(m.RaceValue("MapFileName"), "\\maps\\alpine.race_map");
  EXPECT_EQ(m.RaceValue("CarFileName"), "\\cars\\arrow.x");
  EXPECT_EQ(m.RaceValue("Record"), std::to_string(record->time));
  // A free race has no task limit, so the stored record serves as the time to beat and both keys
  // hold the same number.
  EXPECT_EQ(m.RaceValue("ControlTime"), std::to_string(record->time));
  EXPECT_EQ(m.RaceValue("LapCount"), "-1");
  EXPECT_EQ(m.ended, 1);
}

TEST(MainMenu, ARaceThatCannotStartLeavesNoSettingsBehind) {
  Menu m(0);
  m.app.starter.succeed = false;
  m.menu->TileClicked(0);
  // The settings are handed over through race.ini, so a failed start must remove it; a leftover
  // file would be taken for a race result at the next Activate.
  EXPECT_FALSE(fs::exists(m.app.folder / "race.ini"));
  // Compares the beginning only, because the rest of the message depends on the reason for the
  // failure.
  EXPECT_EQ(m.app.dialogs.log.back().rfind("message: Cannot start the race", 0), 0u);
}

TEST(MainMenu, TheLinksOpenTheWebPageAndTheTrackEditor) {
  Menu m(4);
  m.menu->WebLinkClicked();
  EXPECT_EQ(m.app.urls, (std::vector<std::string>{MakerWebAddress}));

  m.menu->EditorClicked();
  EXPECT_EQ(m.app.dialogs.log.back(), "message: Track editor / is not installed");
  EXPECT_TRUE(m.app.starter.calls.empty());

  // Two bytes are enough because the menu only needs the file to exist; the fake starter records
  // the call and runs nothing.
  platform::WriteFileBytes(m.app.folder / platform::ProgramFileName("te"), {'#', '!'});
  m.menu->EditorClicked();
  ASSERT_EQ(m.app.starter.calls.size(), 1u);
  EXPECT_EQ(m.app.starter.calls[0].program, m.app.folder / platform::ProgramFileName("te"));
  EXPECT_EQ(m.app.starter.calls[0].argument, " 45296.5");
  EXPECT_EQ(m.ended, 0) << "the launcher keeps running beside the editor";
}

// Return from a race.

TEST(RaceResult, AStartUpFailureIsReportedAndEndsTheLauncher) {
  struct Case {
    int16_t stage;
    std::string message;
  };
  // Stages 1, 2 and 7 have their own text, and the others shown are reported by number. The
  // negative one is written without a space before it, and the comparison is exact.
  const Case cases[] = {
      {1, "message: Error / Configuratio"},
      {2, "message: Error / Intit Direct3D"},
      {4, "message: UNS Error 4 / "},
      {7, "message: Error / File track is corrupted"},
      {99, "message: UNS Error 99 / "},
      {-3, "message: UNS Error-3 / "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    Menu m(0);
    m.app.WriteResult(c.stage, 1, 0, -1, "\\maps\\alpine.race_map");
    m.menu->Activate();
    EXPECT_EQ(m.app.dialogs.log, std::vector<std::string>{c.message});
    EXPECT_FALSE(fs::exists(m.app.folder / "race.ini"));
    EXPECT_EQ(m.ended, 1);
  }
}

TEST(RaceResult, SettingsTheRaceNeverReadAreReportedOnceAndRemoved) {
  Menu m(0);
  platform::WriteFileBytes(m.app.folder / "race.ini", {'D', 'r', 'a', 'v', 'o', ',', ' ', '1'});
  m.menu->Activate();
  // The stage is read from the first two bytes, low byte first. Unread settings begin with "Dr",
  // so 'D' (68) + 'r' (114) * 256 = 29252 appears as the error number.
  EXPECT_EQ(m.app.dialogs.log, std::vector<std::string>{"message: UNS Error 29252 / "});
  EXPECT_FALSE(fs::exists(m.app.folder / "race.ini"));
}

TEST(RaceResult, NoResultOrAnEmptyOneDoesNothing) {
  // A missing file and one of zero length must behave alike: no dialog, no settings written, and
  // the highlight on tile 0 as after a normal start.
  for (bool empty : {false, true}) {
    Menu m(0);
    if (empty) platform::WriteFileBytes(m.app.folder / "race.ini", {});
    const auto kesh = m.app.Bytes(m.app.folder / "Kesh.ini");
    m.menu->Activate();
    EXPECT_TRUE(m.app.dialogs.log.empty());
    EXPECT_EQ(m.ended, 0);
    EXPECT_EQ(m.view().focusedTile, 0);
    EXPECT_EQ(m.app.Bytes(m.app.folder / "Kesh.ini"), kesh);
  }
}

TEST(RaceResult, ATaskWonByOneTickRaisesTheLevelAndATieDoesNot) {
  struct Case {
    int32_t total;
    std::vector<std::string> log;
    int level;
  };
  // Winning needs a time strictly below the limit. 30719 ticks are 119.996 seconds, which is cut
  // to 1:59.99 rather than rounded to 2:00.00, so the dialog never shows a win as a tie.
  const Case cases[] = {
      {30719, {"result: 1:59.99 / 2:00.00", "message: Good race, / new track available"}, 1},
      {30720, {"result: 2:00.00 / 2:00.00"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    Menu m(0);
    // The best lap of 153344 ticks is 599 seconds, slower than the stored record, so no name
    // question mixes into the expected log.
    m.app.WriteResult(0, 1, 153344, c.total, "\\maps\\alpine.race_map");
    m.menu->Activate();
    EXPECT_EQ(m.app.dialogs.log, c.log);
    EXPECT_EQ(m.state.progressLevel, c.level);
    LauncherState reread;
    LoadSettings(reread, m.app.folder);
    EXPECT_EQ(reread.progressLevel, c.level) << "the level is stored";
    EXPECT_FALSE(fs::exists(m.app.folder / "race.ini"));
    EXPECT_TRUE(m.view().enabled);
  }
}

TEST(RaceResult, TheLastTaskOpensTheTrackEditor) {
  Menu m(3);
  // 57599 ticks are just under 3:45. Winning at level 3 raises the level to 4, and the editor link
  // must appear at once, without a reload.
  m.app.WriteResult(0, 3, 153344, 57599, "\\maps\\frost and sun.race_map");
  m.menu->Activate();
  EXPECT_EQ(m.app.dialogs.log.back(), "message: Good race, / BIG BONUSE: TRACK EDIT");
  EXPECT_EQ(m.state.progressLevel, 4);
  EXPECT_TRUE(m.view().labEditorVisible);
}

TEST(RaceResult, AFasterFreeLapAsksANameAndStoresTheRecordForThatCarOnly) {
  Menu m(0);
  auto before = m.app.Bytes(m.app.Track("alpine"));
  auto record = ReadRecord(m.app.folder, "\\Maps\\alpine.race_map", 1);
  ASSERT_TRUE(record);
  m.app.dialogs.names = {"Ada"};
  // One tick below the record is the smallest improvement, and a total of -1 says no task was
  // completed, so only the name question is expected.
  m.app.WriteResult(0, 1, record->time - 1, -1, "\\maps\\alpine.race_map");
  m.menu->Activate();
  EXPECT_EQ(m.app.dialogs.log, std::vector<std::string>{"name"}) << "no result dialog after a free race";
  auto after = m.app.Bytes(m.app.Track("alpine"));
  ASSERT_EQ(after.size(), before.size());
  // Car 1's record occupies the 16 bytes from offset 20 to 35. Everything outside them must
  // survive, including the other cars' records and the track data.
  for (size_t i = 0; i < after.size(); ++i)
    if (i < 20 || i >= 36) {
      EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
  auto now = ReadRecord(m.app.folder, "\\Maps\\alpine.race_map", 1);
  EXPECT_EQ(now->name, "Ada");
  EXPECT_EQ(now->time, record->time - 1);
  EXPECT_EQ(m.view().labRecName, "by Ada");
}

TEST(RaceResult, TheMenuReturnsToTheRacedTrackAndCar) {
  Menu m(4);
  m.app.WriteResult(0, 2, 153344, -1, "\\maps\\lakeside.race_map");
  m.menu->Activate();
  EXPECT_EQ(m.view().labTrack, "lakeside");
  EXPECT_EQ(m.view().labCar, "Spider");
  // The result names car 2, counted from 1, so the preview must be asked for index 1.
  EXPECT_EQ(m.shownCar, 1);
}

TEST(RaceResult, AForeignBlockIsIgnoredWholly) {
  Menu m(0);
  // A lap of 1 tick and a total of 100 would set a record and win the task if they were believed,
  // so any partial use of the block would show.
  m.app.WriteResult(0, 1, 1, 100, "\\maps\\alpine.race_map", "NotTheBlock");
  // Removing the settings file first turns any save into a visible one, because saving would
  // create the file again.
  fs::remove(m.app.folder / "Kesh.ini");
  m.menu->Activate();
  EXPECT_TRUE(m.app.dialogs.log.empty());
  EXPECT_EQ(m.state.progressLevel, 0);
  EXPECT_FALSE(fs::exists(m.app.folder / "Kesh.ini")) << "nothing saved";
}

TEST(RaceResult, ATestDrivesLeftOverResultCountsForNothingAndShowsNoDialog) {
  // The editor never came back for it (it crashed, or was closed at once):
  // the menu drops it unseen, whatever the race did.
  struct Case {
    const char* name;
    int16_t stage;
    int32_t bestLap, total;
    std::optional<int16_t> key;  // nullopt: the track's own
  };
  // Each case would act in a normal result: 20000 ticks are about 78 seconds and would win the
  // two-minute task, and stage 2 would report an error and end the launcher.
  for (const Case& c : {Case{"a lap better than the record and every lap driven", 0, 256, 20000, std::nullopt},
                        Case{"the graphics failed before the track was read", 2, TimeCap, -1, 0}}) {
    SCOPED_TRACE(c.name);
    Menu m(0);
    const auto recordBefore = ReadRecord(m.app.folder, "\\maps\\alpine.race_map", 1);
    m.app.WriteResult(c.stage, 1, c.bestLap, c.total, "\\maps\\alpine.race_map", std::string(shared::TestDriveBlockName),
                      c.key);
    m.menu->Activate();
    EXPECT_TRUE(m.app.dialogs.log.empty());
    EXPECT_EQ(m.state.progressLevel, 0);
    EXPECT_EQ(m.ended, 0) << "the menu stays";
    EXPECT_FALSE(fs::exists(m.app.folder / "race.ini"));
    const auto recordAfter = ReadRecord(m.app.folder, "\\maps\\alpine.race_map", 1);
    ASSERT_TRUE(recordBefore && recordAfter);
    EXPECT_EQ(recordAfter->time, recordBefore->time);
    EXPECT_EQ(m.view().labMedalCount, "Medals: 0");
  }
}

TEST(RaceResult, ATrackPathOutsideMapsSkipsOnlyTheRecordStep) {
  // The first path climbs out of the folder with "..", and the second names a track that does not
  // exist. The lap of 1 tick would beat any record, yet no name is asked, while the task is still
  // judged from the total of 30000 ticks (1:57.18).
  for (std::string path : {"\\..\\maps\\alpine.race_map", "\\maps\\gone away.race_map"}) {
    SCOPED_TRACE(path);
    Menu m(0);
    m.app.WriteResult(0, 1, 1, 30000, path, "BestTime", 0);
    m.menu->Activate();
    EXPECT_EQ(m.app.dialogs.log,
              (std::vector<std::string>{"result: 1:57.18 / 2:00.00", "message: Good race, / new track available"}));
    EXPECT_EQ(m.state.progressLevel, 1);
  }
}

TEST(RaceResult, APositiveTimeAtTheLastLevelShowsTheTimeAlone) {
  Menu m(4);
  m.app.WriteResult(0, 1, 153344, 40000, "\\maps\\alpine.race_map");
  m.menu->Activate();
  // With no task at level 4 there is no limit to compare with, so the second half is empty: 40000
  // / 256 = 156.25 seconds, or 2:36.25.
  EXPECT_EQ(m.app.dialogs.log, std::vector<std::string>{"result: 2:36.25 / "});
  EXPECT_EQ(m.state.progressLevel, 4);
}

TEST(RaceResult, AfterAReturnTheHighlightedTileHasTheKeysWithOrWithoutADialog) {
  struct Case {
    const char* name;
    int32_t lapFromRecord;  // best lap minus the stored record
    int32_t total;
    size_t dialogs;
  };
  // The four cases cover the paths with and without a dialog. 40000 ticks miss the two-minute
  // limit, so the finished task shows its result and no message about a new track.
  for (const Case& c : {Case{"free race quit at once", 1, 0, 0}, Case{"free race with a record", -1, -1, 1},
                        Case{"task quit before the end", 1, -1, 0}, Case{"task finished", 1, 40000, 1}}) {
    SCOPED_TRACE(c.name);
    Menu m(0);
    const auto record = ReadRecord(m.app.folder, "\\Maps\\alpine.race_map", 1);
    ASSERT_TRUE(record);
    m.app.WriteResult(0, 1, record->time + c.lapFromRecord, c.total, "\\maps\\alpine.race_map");
    m.menu->Activate();
    EXPECT_EQ(m.app.dialogs.log.size(), c.dialogs);
    // The fixture clears this list whenever it draws disabled tiles, so an entry here was given
    // after the last such redraw.
    ASSERT_FALSE(m.focus.empty()) << "no tile has the keyboard focus";
    EXPECT_EQ(m.focus.back().tile, m.view().focusedTile);
    EXPECT_TRUE(m.focus.back().tilesEnabled) << "focus given to a disabled tile is lost";
    EXPECT_TRUE(m.redrawn.enabled);
    m.menu->TileKey(0, Down);
    EXPECT_EQ(m.view().focusedTile, 1);
  }
}

TEST(RaceResult, NothingStartsARaceWhileTheResultIsHandled) {
  Menu m(0);
  m.app.WriteResult(0, 1, 153344, 30000, "\\maps\\alpine.race_map");
  // The player presses Enter on the free race during the pause before the
  // result is read, and again in the dialogs' time.
  int presses = 0;
  // Runs inside Activate, whenever the menu pumps events, so the key presses arrive while the
  // result is still being handled.
  m.app.platform.pumpEvents = [&] {
    ++presses;
    m.menu->TileKey(0, Enter);
  };
  m.menu->Activate();
  // Guards the test itself: had the hook never run, the check for no started race would pass
  // without testing anything.
  EXPECT_GT(presses, 0);
  EXPECT_TRUE(m.app.starter.calls.empty()) << "no race was started";
  EXPECT_EQ(m.state.progressLevel, 1) << "the won task still counts";
  EXPECT_EQ(m.app.dialogs.log,
            (std::vector<std::string>{"result: 1:57.18 / 2:00.00", "message: Good race, / new track available"}));
  EXPECT_FALSE(fs::exists(m.app.folder / "race.ini"));
  EXPECT_TRUE(m.view().enabled);
}

TEST(MainMenu, TheTaskDialogOpensOverTheTasksTrackAndCar) {
  Menu m(2);
  // A task dialog that notes what the menu window shows behind it.
  class Looking final : public Dialogs {
   public:
    explicit Looking(Menu& m) : m_(m) {}
    void ShowMessage(const std::string&, const std::string&) override {}
    void ShowRaceResult(const std::string&, const std::string&) override {}
    bool ShowTask(const std::string&, const std::string&, const std::string&) override {
      // Uses the last redraw rather than view(), so the menu must announce the changed track and
      // car before it opens the dialog; updating the view alone is not enough.
      seen = m_.redrawn.labTrack + " / " + m_.redrawn.labCar + " / " + m_.redrawn.labRecVal;
      return false;
    }
    std::string AskRecordName() override { return "x"; }
    bool ShowBonus() override { return false; }
    void ShowOptions() override {}
    void ShowAbout() override {}
    std::string seen;

   private:
    Menu& m_;
  } looking(m);
  m.app.platform.dialogs = &looking;
  m.menu->TileClicked(7);  // the Vulcan first: the task switches to the Spider
  m.menu->TileClicked(1);
  const auto record = ReadRecord(m.app.folder, "\\Maps\\summer day.race_map", 2);
  ASSERT_TRUE(record);
  EXPECT_EQ(looking.seen, "summer day / Spider / " + TimeToText(record->time));
}

TEST(RaceResult, AFailedSaveSaysWhy) {
  Menu m(0);
  // Written before the limit applies, since the limit would stop this file too. The slow lap sets
  // no record, which leaves the settings as the one failing write.
  m.app.WriteResult(0, 1, 153344, -1, "\\maps\\alpine.race_map");
  {
    // The block ends the limit before the assertions, so the test's own output is not cut short by
    // it.
    dravo::testing::FileSizeLimit full(4);  // the disk takes no more
    m.menu->Activate();
  }
  EXPECT_EQ(m.app.dialogs.log, std::vector<std::string>{"message: Cannot save Kesh.ini: / File too large"});
}

TEST(RaceResult, ARecordThatCannotBeWrittenSaysWhyAndTheTrackIsUnchanged) {
  Menu m(0);
  const auto record = ReadRecord(m.app.folder, "\\Maps\\alpine.race_map", 1);
  ASSERT_TRUE(record);
  const auto before = m.app.Bytes(m.app.Track("alpine"));
  m.app.WriteResult(0, 1, record->time - 1, -1, "\\maps\\alpine.race_map");
  // No file may grow past its first bytes while the result is handled: the
  // system refuses every write there, as a full quota does.
  struct rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // By default SIGXFSZ ends the process. Ignoring it makes the write fail with "File too large"
  // instead, which the menu can report.
  auto* oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit tiny = old;
  // Lowers only the soft limit; the hard limit stays as it was, so the old value can be put back
  // without extra rights.
  tiny.rlim_cur = 4;
  setrlimit(RLIMIT_FSIZE, &tiny);
  m.menu->Activate();
  // The limit is restored before the signal handler, so no write can meet the small limit while
  // the default action is active again.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  // The order shows that a failed record write does not stop the handling: the settings are still
  // saved afterwards, and that failure gets its own message.
  EXPECT_EQ(m.app.dialogs.log, (std::vector<std::string>{"name", "message: The new record was not saved: / File too large",
                                                         "message: Cannot save Kesh.ini: / File too large"}));
  EXPECT_EQ(m.app.Bytes(m.app.Track("alpine")), before);
  EXPECT_TRUE(m.view().enabled);
}

// Ctrl+I in the menu: the chosen track file is imported, listed and shown; a
// clash asks for the name first (the free one offered), and a cancel or a
// damaged file writes nothing.
TEST(MainMenu, TrackImportFromTheMenuListsAndShowsTheTrackAndAsksOnAClash) {
  Menu m(4);
  fs::create_directory_symlink(fs::path(DRAVO_GAME_DIR) / "Texture", m.app.folder / "Texture");
  const auto alpine = platform::ReadFileBytes(m.app.folder / "Maps" / "alpine.race_map");
  shared::TrackPackage sent;
  sent.name = "Alpine";  // the player has an "alpine"
  sent.track = *platform::ReadFileBytes(fs::path(DRAVO_GAME_DIR) / "Maps" / "lakeside.race_map");
  sent.picture = *platform::ReadFileBytes(fs::path(DRAVO_GAME_DIR) / "Maps" / "lakeside.jpg");
  const fs::path file = m.app.folder / "sent.dravo-track", damaged = m.app.folder / "damaged.dravo-track";
  std::vector<uint8_t> bytes = shared::EncodeTrackPackage(sent);
  ASSERT_TRUE(platform::WriteFileBytes(file, bytes));
  // Flipping one bit in the middle keeps the length unchanged, so the file has to be caught by its
  // checksum.
  bytes[bytes.size() / 2] ^= 1;
  ASSERT_TRUE(platform::WriteFileBytes(damaged, bytes));
  const std::string question = "import name: There is already a track called \"Alpine\". / Alpine (2)";
  struct Case {
    const char* what;
    std::optional<fs::path> chosen;
    std::optional<std::string> name;  // the player's answer to the name question
    std::vector<std::string> asked;   // the dialogs after "choose track file"
    const char* shown;                // the track the menu shows after
  };
  // The cases share one menu and their order matters. The failed and cancelled imports come first,
  // so "Alpine (2)" is still free when the last case is offered it; a file left by an earlier case
  // would change the question.
  const std::vector<Case> cases = {
      {"no file chosen", std::nullopt, std::nullopt, {}, "alpine"},
      {"a damaged file", damaged, std::nullopt,
       {"message: The track was not imported: / The file is damaged (checksum): it was changed or broken on the way"},
       "alpine"},
      {"a clash, cancelled", file, std::nullopt, {question}, "alpine"},
      {"a clash, the offered name", file, "Alpine (2)",
       {question, "message: Track imported: / Imported the track \"Alpine (2)\" (sent as \"Alpine\", a name already in use)"},
       "Alpine (2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m.menu->SelectTrack(0);
    m.app.dialogs.log.clear();
    m.app.dialogs.trackFiles = {c.chosen};
    m.app.dialogs.importNames = {c.name};
    m.menu->ImportClicked();
    std::vector<std::string> expected = {"choose track file"};
    expected.insert(expected.end(), c.asked.begin(), c.asked.end());
    EXPECT_EQ(m.app.dialogs.log, expected);
    EXPECT_EQ(m.view().labTrack, c.shown);
    // The package carries lakeside's track under alpine's name, so an import that overwrote the
    // player's file would change these bytes.
    EXPECT_EQ(platform::ReadFileBytes(m.app.folder / "Maps" / "alpine.race_map"), alpine);
  }
  // "Alpine (2)" stands between alpine and desert, so sorting ignores case; by plain character
  // codes the capital would come first.
  EXPECT_EQ(m.menu->tracks(),
            (std::vector<std::string>{"alpine", "Alpine (2)", "desert", "frost and sun", "lakeside", "summer day"}));
  EXPECT_EQ(m.view().trackPicture.filename(), "Alpine (2).jpg");
}

}  // namespace
}  // namespace dravo::launcher

namespace dravo::launcher {
namespace {

// The replays the menu offers follow the shown track and car; R and L (the
// controller's X and Y) start the race program to watch them.
TEST(MenuReplay, TheShownPairsRecordLapAndLastRaceAreOfferedAndWatchedWithRAndL) {
  Menu m(4);
  // The lap is driven with record car 1, the menu's car 0, so the offers table expects replays for
  // alpine with the Arrow alone.
  const testing::DrivenLap d = testing::DriveALap(m.app.folder, "alpine", 1);
  testing::KeepAsLastRace(m.app.folder, d);
  testing::KeepAsRecord(m.app.folder, "alpine", 1, d, "Anna");
  const struct {
    const char* track;
    int car;  // the menu's 0..2
    bool recordLap, lastRace;
  } offers[] = {
      {"alpine", 0, true, true},
      {"alpine", 1, false, false},
      {"desert", 0, false, false},
  };
  for (const auto& o : offers) {
    m.menu->SelectTrack(m.menu->FindTrack(o.track));
    m.menu->SelectCar(o.car);
    EXPECT_EQ(m.view().watchRecordLap, o.recordLap) << o.track << " " << o.car;
    EXPECT_EQ(m.view().watchLastRace, o.lastRace) << o.track << " " << o.car;
    if (!o.recordLap) {
      // Not offered: the keys do nothing.
      m.menu->TileKey(0, 'R');
      m.menu->TileKey(0, 'L');
      EXPECT_FALSE(fs::exists(m.app.folder / "race.ini"));
      EXPECT_TRUE(m.app.starter.calls.empty());
    }
  }
  for (const auto& [key, word] : {std::pair{'R', "record"}, std::pair{'L', "last"}}) {
    // Each key gets its own menu and folder, so the race.ini and the single start call can only
    // come from that key. The lap driven above is reused, as it can be stored in another folder.
    Menu watch(4);
    testing::KeepAsLastRace(watch.app.folder, d);
    testing::KeepAsRecord(watch.app.folder, "alpine", 1, d, "Anna");
    watch.menu->SelectTrack(watch.menu->FindTrack("alpine"));
    watch.menu->TileKey(0, key);
    EXPECT_EQ(watch.RaceValue("Replay"), word);
    EXPECT_EQ(watch.RaceValue("MapFileName"), "\\maps\\alpine.race_map");
    EXPECT_EQ(watch.RaceValue("CarFileName"), "\\cars\\arrow.x");
    ASSERT_EQ(watch.app.starter.calls.size(), 1u);
    EXPECT_EQ(watch.ended, 1);
  }
  // A plain race asks for no replay.
  Menu race(4);
  race.menu->TileClicked(0);
  // The key must be absent, not empty, as its presence would ask the race program for a replay.
  EXPECT_EQ(race.RaceValue("Replay"), "<none>");
}

// The result of a watched replay (no lap, no total) changes nothing.
TEST(MenuReplay, TheResultAfterWatchingAReplayChangesNoRecordAndShowsNoDialog) {
  Menu m(0);
  const auto before = m.app.Bytes(m.app.Track("alpine"));
  // TimeCap as best lap and -1 as total mean that neither was achieved, so the record step and the
  // task step both have nothing to do.
  m.app.WriteResult(0, 1, TimeCap, -1, "\\Maps\\alpine.race_map");
  m.menu->ReadRaceResult();
  EXPECT_EQ(m.app.Bytes(m.app.Track("alpine")), before);
  EXPECT_TRUE(m.app.dialogs.log.empty()) << m.app.dialogs.log.front();
  EXPECT_EQ(m.state.progressLevel, 0);
}

// An imported lap shows in the record box with its holder.
TEST(MenuReplay, AnImportedLapIsNamedWithItsHolderForItsPairOnly) {
  Menu m(4);
  EXPECT_EQ(m.view().labImported, "");
  const testing::DrivenLap d = testing::DriveALap(m.app.folder, "alpine", 1);
  testing::KeepAsRecord(m.app.folder, "alpine", 1, d, "Anna");
  const fs::path sent = m.app.folder / "sent.dravo-replay";
  // Exports the lap just stored as a record, which gives a valid replay file to import. Keeping
  // that lap as a record does not fill the imported label; only the import does.
  ASSERT_TRUE(ExportRecordLap(m.app.folder, "alpine", 1, sent).ok);
  // ImportTrack also accepts a replay file and reports it as a lap.
  m.menu->ImportTrack(sent);
  EXPECT_EQ(m.app.dialogs.log.back().rfind("message: Lap imported", 0), 0u) << m.app.dialogs.log.back();
  EXPECT_EQ(m.view().labImported, "Imported ghost: Anna " + TimeToText(d.lapTime));
  // The track stays alpine and only the car changes, which shows that the imported lap is tied to
  // the pair and not to the track alone.
  m.menu->SelectCar(1);
  EXPECT_EQ(m.view().labImported, "");
}

}  // namespace
}  // namespace dravo::launcher
