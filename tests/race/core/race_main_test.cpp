// Whole headless races: stages, the race loop, the quit question, shutdown.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "race/core/keys.h"
#include "race/core/race_main.h"
#include "support/race_harness.h"

namespace dravo::race {
namespace {

using testing::GameFolder;
using testing::HeadlessRace;

// Virtual-key codes. For a letter the code equals its upper-case ASCII value, so 89 is 'Y' and 78
// is 'N'.
constexpr uint8_t Escape = 27, Yes = 89, No = 78;
// The default keys of the fixture's race.ini.
constexpr uint8_t Accelerate = 38, GearUp = 65;

// For tests in which the race must hand back to the launcher exactly once. The size is asserted
// first because the next checks index element 0. A failed ASSERT returns from this helper only, so
// the calling test goes on.
void ExpectLauncherStarted(const HeadlessRace& run) {
  ASSERT_EQ(run.starter.started.size(), 1u);
  EXPECT_EQ(run.starter.started[0].first, run.LauncherPath());
  EXPECT_EQ(run.starter.started[0].second, "");
}

// Each row spoils one field of a set of counts that passes, so the number answered can only come
// from that field. The row with arrow 4 shows that the arrow count has an upper bound as well as a
// lower one.
TEST(TrackChecks, FirstFailingCheckInOrder) {
  LayerCounts good;
  good.arrow = 2, good.checkpoint = 2, good.door = 1, good.grass = 1, good.roof = 1, good.road = 1,
  good.tree1 = 1, good.tree2 = 1, good.fence = 1, good.windowWall = 1;
  EXPECT_EQ(FirstFailedTrackCheck(good), 0);
  struct Case {
    // A pointer to member, so that a row can name the field to spoil and the loop can set it with
    // n.*c.field.
    int32_t LayerCounts::*field;
    int32_t value;
    int check;
  };
  const Case cases[] = {
      {&LayerCounts::arrow, 4, 1},      {&LayerCounts::arrow, 0, 1},
      {&LayerCounts::checkpoint, 1, 2}, {&LayerCounts::door, 0, 3},
      {&LayerCounts::grass, 0, 4},      {&LayerCounts::roof, 0, 5},
      {&LayerCounts::road, 0, 6},       {&LayerCounts::tree1, 0, 7},
      {&LayerCounts::tree2, 0, 8},      {&LayerCounts::fence, 0, 9},
      {&LayerCounts::windowWall, 0, 10},
  };
  for (const Case& c : cases) {
    LayerCounts n = good;
    n.*c.field = c.value;
    EXPECT_EQ(FirstFailedTrackCheck(n), c.check);
  }
  // Nothing is filled in here, so several checks have cause to fail at once. The answer must be 1,
  // the lowest number, and not the last failure found.
  LayerCounts none;
  EXPECT_EQ(FirstFailedTrackCheck(none), 1);
}

TEST(KeyIsDown, AnswersTrueOnlyWhileHeld) {
  Race race;
  platform::ScriptedKeyboard keys;
  // The race only borrows the keyboard, and nothing else of it needs setting up for this question.
  // A scripted key stays down from Press until Release.
  race.platform.keyboard = &keys;
  EXPECT_FALSE(KeyIsDown(race, 89));
  keys.Press(89);
  EXPECT_TRUE(KeyIsDown(race, 89));
  EXPECT_FALSE(KeyIsDown(race, 78));
}

// With a lap count of 0 no laps remain, so Escape must end the race without the quit question. The
// script never presses Y, so a question would find no answer here.
TEST(RaceMain, EscapeWithNoLapsEndsAtOnceWithTheCountedTime) {
  GameFolder game;
  auto ini = game.DefaultRaceIni();
  ini.lapCount = 0;
  game.WriteRaceIni(ini);
  HeadlessRace run(game);
  run.everyTurn = [](HeadlessRace& r, long turn) {
    // Both keys stay held for the rest of the run, because nothing releases them. The gear starts
    // the clock and the accelerator moves the car.
    if (turn == 1) r.keyboard.Press(GearUp), r.keyboard.Press(Accelerate);
    if (turn == 40) r.keyboard.Press(Escape);
  };
  EXPECT_EQ(run.Run(), 0);
  auto result = game.ReadResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->stage, 0);
  EXPECT_EQ(result->carType, 1);
  EXPECT_EQ(result->totalTime, run.race->clock.TotalTime);
  EXPECT_GT(result->totalTime, 0);  // timing started with the first gear
  // The result names the track with a lower-case folder, although the settings spell it \Maps\.
  EXPECT_EQ(std::string(result->tail.begin(), result->tail.end()), "\\maps\\test.race_map");
  // 2 is the fixture track's key. No lap was completed in 40 turns, so the best time is still the
  // cap.
  EXPECT_EQ(result->DecodeBest(2), std::make_pair(std::string("BestTime"), kTimeCap));
  EXPECT_EQ(run.race->clock.LapsLeft, 0);
  EXPECT_TRUE(run.window.shown);
  EXPECT_TRUE(run.window.closed);
  EXPECT_TRUE(run.window.cursorVisible);
  ExpectLauncherStarted(run);
}

// Driving two real laps would need a driver, so the hook writes the finished state into the clock
// by hand on turn 30. What is tested is how the loop and the result treat that state.
TEST(RaceMain, LastLapEndsWithoutQuestionAndReportsTheTimes) {
  GameFolder game;
  auto ini = game.DefaultRaceIni();
  ini.lapCount = 2;
  game.WriteRaceIni(ini);
  HeadlessRace run(game);
  int32_t timeAtFinish = 0;
  run.everyTurn = [&](HeadlessRace& r, long turn) {
    RaceClock& clock = r.race->clock;
    if (turn == 1) r.keyboard.Press(GearUp), r.keyboard.Press(Accelerate);
    if (turn == 30) {
      // What the lap rules leave after the second lap.
      clock.LapsLeft = 0;
      clock.RaceRunning = false;
      clock.BestLapTime = 1234;
      timeAtFinish = clock.TotalTime;
    }
  };
  run.Run();
  auto result = game.ReadResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->stage, 0);
  // At least, not equal: the time was sampled inside the hook, and the clock may still move before
  // the loop sees that the race has stopped.
  EXPECT_GE(result->totalTime, timeAtFinish);
  EXPECT_GT(result->totalTime, 0);
  EXPECT_EQ(result->DecodeBest(2), std::make_pair(std::string("BestTime"), int32_t{1234}));
  // The race stops on turn 30 and no answer key is ever pressed, so a question would have kept the
  // loop pumping beyond this limit.
  EXPECT_LT(run.window.pumps, 40);  // no quit question was asked
  ExpectLauncherStarted(run);
}

// A total time of -1 marks a race given up with laps remaining. Practice, whose lap count is -1,
// counts as having laps remaining too.
TEST(RaceMain, QuitQuestionYesWithLapsRemainingReportsMinusOne) {
  struct Case {
    const char* name;
    int16_t laps;
    bool alsoHoldNo;  // both keys held: "Y" is tested first
  };
  for (const Case& c : {Case{"laps remain", 3, false}, Case{"practice", -1, false},
                        Case{"both keys", 2, true}}) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    auto ini = game.DefaultRaceIni();
    ini.lapCount = c.laps;
    game.WriteRaceIni(ini);
    HeadlessRace run(game);
    bool asked = false;
    run.everyTurn = [&](HeadlessRace& r, long turn) {
      if (turn == 1) r.keyboard.Press(GearUp), r.keyboard.Press(Accelerate);
      if (turn == 20) r.keyboard.Press(Escape);
      // RaceRunning turning false after Escape is the sign that the question is up. The asked flag
      // makes the answer a single press and later proves that the question came at all.
      if (turn > 20 && !r.race->clock.RaceRunning && !asked) {
        asked = true;
        r.keyboard.Release(Escape);
        r.keyboard.Press(Yes);
        if (c.alsoHoldNo) r.keyboard.Press(No);
      }
    };
    run.Run();
    auto result = game.ReadResult();
    ASSERT_TRUE(result);
    EXPECT_TRUE(asked);
    EXPECT_EQ(result->stage, 0);
    EXPECT_EQ(result->totalTime, -1);
    ExpectLauncherStarted(run);
  }
}

TEST(RaceMain, QuitQuestionNoResumesTheRace) {
  GameFolder game;
  auto ini = game.DefaultRaceIni();
  ini.lapCount = 2;
  game.WriteRaceIni(ini);
  HeadlessRace run(game);
  int questions = 0;
  long resumedAt = 0;
  int32_t timeAtResume = 0, timeAtSecondQuestion = 0;
  run.everyTurn = [&](HeadlessRace& r, long turn) {
    RaceClock& clock = r.race->clock;
    if (turn == 1) r.keyboard.Press(GearUp), r.keyboard.Press(Accelerate);
    // The second Escape comes 30 turns after the resume: a race resumed on turn 12 is asked again
    // from turn 42. While resumedAt is still 0 this test means turn 30, so the script relies on
    // the resume coming before that.
    if (turn == 10 || turn == resumedAt + 30) r.keyboard.Press(Escape);
    // Escape still being down doubles as the mark of an unanswered question. Releasing it below
    // keeps the same question from being counted again on the next turn.
    if (!clock.RaceRunning && r.keyboard.IsDown(Escape)) {
      ++questions;
      if (questions == 2) timeAtSecondQuestion = clock.TotalTime;
      r.keyboard.Release(Escape);
      r.keyboard.Press(questions == 1 ? No : Yes);
    }
    // N has to come up before the second question, or it would be held together with Y. Testing
    // resumedAt against 0 records only the first turn after the resume.
    if (questions == 1 && clock.RaceRunning && resumedAt == 0) {
      r.keyboard.Release(No);
      resumedAt = turn;
      timeAtResume = clock.TotalTime;
    }
  };
  run.Run();
  auto result = game.ReadResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(questions, 2);
  EXPECT_GT(resumedAt, 0);
  EXPECT_GT(timeAtSecondQuestion, timeAtResume);  // the physics ran again after "N"
  EXPECT_EQ(result->stage, 0);
  EXPECT_EQ(result->totalTime, -1);
}

TEST(RaceMain, MinimisedWindowPausesPhysicsAndDrawing) {
  GameFolder game;
  auto ini = game.DefaultRaceIni();
  ini.lapCount = 0;
  game.WriteRaceIni(ini);
  HeadlessRace run(game);
  // The starting values differ within each pair, so the equality checks below fail if the hook
  // never reached turns 10 and 60.
  int32_t framesWhenMinimised = -1, framesWhenRestored = -2;
  int32_t timeWhenMinimised = -1, timeWhenRestored = -2;
  run.everyTurn = [&](HeadlessRace& r, long turn) {
    RaceClock& clock = r.race->clock;
    if (turn == 1) r.keyboard.Press(GearUp), r.keyboard.Press(Accelerate);
    if (turn == 10) {
      r.window.minimized = true;
      framesWhenMinimised = clock.FrameCount;
      timeWhenMinimised = clock.TotalTime;
    }
    if (turn == 60) {
      framesWhenRestored = clock.FrameCount;
      timeWhenRestored = clock.TotalTime;
      r.window.minimized = false;
    }
    if (turn == 70) r.keyboard.Press(Escape);
  };
  run.Run();
  EXPECT_EQ(framesWhenMinimised, framesWhenRestored);
  EXPECT_EQ(timeWhenMinimised, timeWhenRestored);
  // The window is minimised on turn 10 and restored on turn 60, which makes 60 - 10 = 50 waiting
  // turns.
  EXPECT_EQ(run.window.waits, 50) << "each minimised turn waits for the window's messages instead of spinning";
  auto result = game.ReadResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->stage, 0);
}

// Throws as each listed stage is announced. The exception must not leave Run: it becomes the stage
// number in the result, and the launcher still starts.
TEST(RaceMain, FailureInAnyStageIsReportedWithThatStage) {
  for (int16_t stage : {1, 2, 3, 4, 5, 6, 99}) {
    SCOPED_TRACE(stage);
    GameFolder game;
    game.WriteRaceIni(game.DefaultRaceIni());
    HeadlessRace run(game);
    run.race->platform.onStage = [stage](int16_t now) {
      if (now == stage) throw std::runtime_error("injected");
    };
    // A failed race still answers 0 because it left a result. The tests see 1 only when there were
    // no usable settings to begin with.
    EXPECT_EQ(run.Run(), 0);
    auto result = game.ReadResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->stage, stage);
    // Practice: laps remain once LapCount is read; before that LapsLeft is 0.
    EXPECT_EQ(result->totalTime, stage == 1 ? 0 : -1);
    EXPECT_TRUE(run.window.cursorVisible);
    ExpectLauncherStarted(run);
  }
}

// Here the exception comes out of a running loop turn, not from the announcement of the stage, so
// it strikes with the race under way.
TEST(RaceMain, FailureDuringTheRaceLeavesStage99) {
  GameFolder game;
  auto ini = game.DefaultRaceIni();
  ini.lapCount = 0;
  game.WriteRaceIni(ini);
  HeadlessRace run(game);
  run.everyTurn = [](HeadlessRace&, long turn) {
    if (turn == 5) throw std::runtime_error("injected");
  };
  run.Run();
  auto result = game.ReadResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->stage, 99);
  EXPECT_NE(result->totalTime, -1);  // LapsLeft is 0
  ExpectLauncherStarted(run);
}

TEST(RaceMain, NoSettingsFileEndsWithoutResultOrLauncher) {
  // A null pointer stands for no file at all, then come an empty file and one of a single byte.
  // The cast is needed because a bare nullptr has a type of its own and the list would have no
  // common element type.
  for (const char* content : {static_cast<const char*>(nullptr), "", "D"}) {
    GameFolder game;
    if (content) game.WriteRaceIniText(content);
    HeadlessRace run(game);
    EXPECT_EQ(run.Run(), 1);
    // A file that was there must be gone as well: the race takes race.ini away even when it cannot
    // use it.
    EXPECT_FALSE(game.HasRaceIni());
    EXPECT_TRUE(run.starter.started.empty());
  }
}

TEST(RaceMain, BadSettingsFailInStage1) {
  struct Case {
    const char* name;
    // Takes the good settings text and gives back the damaged one. The edits find their place by
    // searching, and erase or replace throws if the text is not there, so a changed fixture fails
    // loudly instead of testing undamaged settings.
    std::function<std::string(std::string)> edit;
    // Whether the track path was accepted before the failure. It decides what the result's tail
    // holds: the path, or only a repeat of the best-time block.
    bool mapRead;
  };
  const Case cases[] = {
      {"missing key", [](std::string t) { return t.erase(t.find("Sens,"), t.find("\r\n", t.find("Sens,")) + 2 - t.find("Sens,")); }, true},
      {"KeyAcsel 300", [](std::string t) { return t.replace(t.find("KeyAcsel, 38"), 12, "KeyAcsel, 300"); }, true},
      {"bad stamp", [](std::string t) { return t.replace(0, 7, "Dravo, 9"); }, true},
      {"track path leaving the folder",
       [](std::string t) { return t.replace(t.find("\\Maps\\"), 6, "\\Maps\\..\\..\\"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    game.WriteRaceIni(game.DefaultRaceIni());
    auto text = game.RaceIniBytes();
    game.WriteRaceIniText(c.edit(std::string(text->begin(), text->end())));
    HeadlessRace run(game);
    EXPECT_EQ(run.Run(), 0);
    auto result = game.ReadResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->stage, 1);
    // The result replaces the settings text completely.
    const std::string tail(result->tail.begin(), result->tail.end());
    if (c.mapRead)
      EXPECT_EQ(tail, "\\maps\\test.race_map");
    else
      EXPECT_EQ(result->tail, std::vector<uint8_t>(result->bestBlock.begin(), result->bestBlock.end()));
    ExpectLauncherStarted(run);
  }
}

TEST(RaceMain, BrokenTracksFailInTheirStage) {
  struct Case {
    const char* name;
    std::function<void(GameFolder&)> damage;
    // The stage the result must carry, 3 or 7 in these rows. 7 is not among the stages that the
    // injected failures above go through.
    int16_t stage;
  };
  auto writeBytes = [](GameFolder& g, std::vector<uint8_t> bytes) { g.WriteFile("Maps/test.race_map", bytes); };
  const Case cases[] = {
      {"two arrow cells",
       [](GameFolder& g) {
         auto layout = testing::DefaultTrack();
         // The default track already has its arrow cell, so this one makes the second.
         layout.map[7][0] = '6';
         g.WriteTrack("test", layout);
       },
       7},
      {"no second-kind tree",
       [](GameFolder& g) {
         auto layout = testing::DefaultTrack();
         layout.trees.pop_back();
         g.WriteTrack("test", layout);
       },
       7},
      {"zero-length file", [&](GameFolder& g) { writeBytes(g, {}); }, 7},
      {"missing file", [](GameFolder& g) { g.RemoveFile("Maps/test.race_map"); }, 7},
      {"cut inside the grid",
       [&](GameFolder& g) {
         auto bytes = testing::MakeTrackFile(testing::DefaultTrack());
         bytes.resize(1000);
         writeBytes(g, bytes);
       },
       3},  // the two promised trees read as zeros: outside the grid
      {"more trees than held",
       [](GameFolder& g) {
         auto layout = testing::DefaultTrack();
         // The key doubles as the number of trees the file promises. The default track holds two,
         // so a key of 5 promises three that are not there.
         layout.trackKey = 5;
         g.WriteTrack("test", layout);
       },
       3},
      {"negative tree count",
       [](GameFolder& g) {
         auto layout = testing::DefaultTrack();
         // Unlike a count that is too high, a negative one does not fail in stage 3 but ends as 7,
         // like the track that lacks a tree kind.
         layout.trackKey = -1;
         g.WriteTrack("test", layout);
       },
       7},
      {"tree outside the grid",
       [](GameFolder& g) {
         auto layout = testing::DefaultTrack();
         // The default trees stay as they are, so only the added one can cause the failure.
         layout.trees.push_back({0, 5000, 10});
         g.WriteTrack("test", layout);
       },
       3},
      {"texture.ini missing", [](GameFolder& g) { g.RemoveFile("Texture/texture.ini"); }, 3},
      {"tree kind without triangles",
       [](GameFolder& g) { g.WriteFile("Texture/test/Tree2.ini", testing::MakeTreeShapeFile(0)); },
       7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    // Only the game folder is damaged. The settings are written afterwards and are good, so the
    // failure cannot come from them.
    c.damage(game);
    game.WriteRaceIni(game.DefaultRaceIni());
    HeadlessRace run(game);
    EXPECT_EQ(run.Run(), 0);
    auto result = game.ReadResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->stage, c.stage);
    ExpectLauncherStarted(run);
  }
}

TEST(RaceMain, AWindowThatCannotBeMadeFailsInStage2AndStartsTheLauncher) {
  GameFolder game;
  game.WriteRaceIni(game.DefaultRaceIni());
  HeadlessRace run(game);
  // The harness supplies a window of its own. Clearing the pointer is what makes the race call
  // makeWindow.
  run.race->platform.window = nullptr;
  run.race->platform.makeWindow = []() -> std::unique_ptr<platform::Window> {
    throw std::runtime_error("no display");
  };
  EXPECT_EQ(run.Run(), 0);
  auto result = game.ReadResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->stage, stage::Direct3D);
  // The settings were read before the window was asked for, and the default ones are for practice,
  // so laps remain and no time is reported.
  EXPECT_EQ(result->totalTime, -1);
  ExpectLauncherStarted(run);
}

TEST(RaceMain, AWindowMadeByTheRaceIsShownAndClosed) {
  GameFolder game;
  auto ini = game.DefaultRaceIni();
  ini.lapCount = 0;
  game.WriteRaceIni(ini);
  HeadlessRace run(game);
  // A plain view of the window whose ownership goes to the race. It is read after Run returns, so
  // the race has to keep the window, closed, for as long as run lives.
  platform::NullWindow* made = nullptr;
  run.race->platform.window = nullptr;
  run.race->platform.makeWindow = [&made]() -> std::unique_ptr<platform::Window> {
    auto w = std::make_unique<platform::NullWindow>();
    made = w.get();
    return w;
  };
  // Escape goes down as the racing stage is announced. With a lap count of 0 that alone ends the
  // race.
  run.race->platform.onStage = [&run](int16_t now) {
    if (now == stage::Racing) run.keyboard.Press(Escape);
  };
  EXPECT_EQ(run.Run(), 0);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->shown);
  EXPECT_TRUE(made->closed);
  EXPECT_TRUE(made->cursorVisible);
  EXPECT_GT(made->pumps, 0);
  auto result = game.ReadResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->stage, stage::Finished);
  ExpectLauncherStarted(run);
}

TEST(RaceMain, ASettingsFailureAfterTheLapCountReportsNoRaceTime) {
  // The launch stamp is the one setting read after LapCount.
  GameFolder game;
  game.WriteRaceIni(game.DefaultRaceIni());
  auto bytes = game.RaceIniBytes();
  std::string text(bytes->begin(), bytes->end());
  // Removes the first line together with its two-byte line end. The stamp stands first in the file
  // although it is read last.
  text.erase(0, text.find("\r\n") + 2);
  game.WriteRaceIniText(text);
  HeadlessRace run(game);
  EXPECT_EQ(run.Run(), 0);
  auto result = game.ReadResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->stage, stage::Settings);
  // The lap count was already read, so laps remain and the time is -1. A failure injected at the
  // start of the same stage reports 0 instead.
  EXPECT_EQ(result->totalTime, -1);
  ExpectLauncherStarted(run);
}

TEST(RaceMain, AResultThatCannotBeWrittenIsToldToThePlayerAndTheLauncherStillStarts) {
  GameFolder game;
  auto ini = game.DefaultRaceIni();
  ini.lapCount = 0;
  game.WriteRaceIni(ini);
  HeadlessRace run(game);
  run.everyTurn = [&game](HeadlessRace& r, long turn) {
    // By now the race has deleted race.ini, so a folder can take the name. It must exist before
    // Escape ends the race and the result is written. The inner folder keeps it from being empty,
    // so it cannot simply be removed to make way.
    if (turn == 3) {
      // A folder where the result file should go: writing it fails.
      std::filesystem::create_directories(game.Path("race.ini/x"));
      r.keyboard.Press(Escape);
    }
  };
  EXPECT_EQ(run.Run(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(game.Path("race.ini")));
  ExpectLauncherStarted(run);
  // The player hears of it before the launcher is back.
  ASSERT_EQ(run.told.size(), 1u);
  EXPECT_EQ(run.told[0].title, "The race result could not be saved");
  // The message must name the file and give the system's own reason, here the text for writing a
  // file over a folder.
  EXPECT_NE(run.told[0].text.find("race.ini: Is a directory."), std::string::npos) << run.told[0].text;
  EXPECT_EQ(run.told[0].launchersStartedBefore, 0u);
  EXPECT_FALSE(std::filesystem::exists(game.Path("race.ini.new"))) << "nothing half-made is left behind";
}

}  // namespace
}  // namespace dravo::race
