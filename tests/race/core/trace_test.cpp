// The developer trace: which lines a race tells, and that telling them
// changes nothing in the race.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "race/core/race_main.h"
#include "race/core/trace.h"
#include "support/race_harness.h"

namespace dravo::race {
namespace {

using testing::GameFolder;
using testing::HeadlessRace;

constexpr uint8_t Escape = 27, Yes = 89, No = 78, Accelerate = 38, GearUp = 65;

struct Lines {
  std::vector<std::string> all;
  TraceSink Sink() {
    return [this](std::string_view line) { all.emplace_back(line); };
  }
  long Count(const std::string& line) const { return std::count(all.begin(), all.end(), line); }
  // Index of the first `line` at or after `from`, or -1.
  long Find(const std::string& line, long from = 0) const {
    for (long i = from; i < static_cast<long>(all.size()); ++i)
      if (all[static_cast<size_t>(i)] == line) return i;
    return -1;
  }
};

// A headless race of `laps` laps on the test track; with `traced`, its trace
// lines and the keys its polls see go to `lines`.
struct TracedRace {
  explicit TracedRace(int16_t laps, bool traced = true) : run(game), keys(run.keyboard, lines.Sink()) {
    game.WriteRaceIniWithLaps(laps);
    if (traced) {
      run.race->platform.trace = lines.Sink();
      run.race->platform.keyboard = &keys;
    }
  }
  GameFolder game;
  Lines lines;
  HeadlessRace run;
  TracingKeyboard keys;
};

// Escape at turn 20, "Y" once the question is up (Escape let go).
void QuitWithEscapeYes(HeadlessRace& run) {
  run.everyTurn = [](HeadlessRace& r, long turn) {
    if (turn == 1) r.keyboard.Press(GearUp), r.keyboard.Press(Accelerate);
    if (turn == 20) r.keyboard.Press(Escape);
    if (turn > 20 && !r.race->clock.RaceRunning) r.keyboard.Release(Escape), r.keyboard.Press(Yes);
  };
}

TEST(RaceTrace, AQuitRaceTellsStagesQuestionKeysAndShutdownInOrder) {
  TracedRace traced(3);
  const Lines& lines = traced.lines;
  QuitWithEscapeYes(traced.run);
  traced.run.Run();

  // Every milestone once and in this order; stage 3 is entered twice
  // (the track is loaded, then the world built from it). Escape's release is
  // not told: the question polls only Y and N.
  const std::vector<std::string> milestones = {
      "stage 1",      "stage 2",       "stage 3",       "stage 3",        "stage 4",
      "stage 5",      "stage 6",       "racing",        "key Up down",    "key A down",
      "key Esc down", "quit question", "key Y down",    "quit answer Y",  "finished",
      "result written", "launcher started"};
  long at = 0;
  for (const std::string& m : milestones) {
    const long found = lines.Find(m, at);
    ASSERT_GE(found, 0) << "missing or out of order: " << m;
    at = found + 1;
  }
  // Key lines only on changes, though the keys are polled every turn.
  for (const char* once : {"key Up down", "key A down", "key Esc down", "key Y down", "quit question", "racing"})
    EXPECT_EQ(lines.Count(once), 1) << once;
  EXPECT_EQ(lines.Count("key Esc up"), 0);
  EXPECT_EQ(lines.Count("key N down"), 0) << "N was never pressed";
  EXPECT_EQ(lines.Count("key Up up"), 0) << "Up was never let go";
}

TEST(RaceTrace, TracingChangesNothingInTheRace) {
  auto runOnce = [](bool traced, size_t* lineCount) {
    TracedRace race(2, traced);
    HeadlessRace& run = race.run;
    QuitWithEscapeYes(run);
    run.Run();
    if (lineCount) *lineCount = race.lines.all.size();
    auto result = race.game.ReadResult();
    return std::make_tuple(result ? result->bytes : std::vector<uint8_t>{}, run.keyboard.Polls(),
                           run.window.pumps, run.race->car.PosX, run.race->car.PosZ);
  };
  size_t traceLines = 0;
  const auto plain = runOnce(false, nullptr);
  const auto traced = runOnce(true, &traceLines);
  EXPECT_FALSE(std::get<0>(plain).empty());
  EXPECT_EQ(plain, traced);
  EXPECT_GT(traceLines, 10u);
}

TEST(RaceTrace, AFailingLauncherStartIsTold) {
  struct FailingStarter final : platform::ProcessStarter {
    bool Start(const std::filesystem::path&, const std::string&) override { return false; }
  } failing;
  GameFolder game;
  game.WriteRaceIniWithLaps(0);
  HeadlessRace run(game);
  Lines lines;
  run.race->platform.trace = lines.Sink();
  run.race->platform.starter = &failing;
  run.everyTurn = [](HeadlessRace& r, long turn) {
    if (turn == 5) r.keyboard.Press(Escape);
  };
  run.Run();
  EXPECT_EQ(lines.Count("launcher not started"), 1);
  EXPECT_EQ(lines.Count("launcher started"), 0);
  EXPECT_EQ(lines.Count("result written"), 1);
  EXPECT_EQ(lines.Count("quit question"), 0) << "no laps: Escape ends at once";
}

TEST(TracingKeyboard, TellsEachChangeAsThePollsSeeIt) {
  // One step: the key's state is set, then polled `polls` times.
  struct Step {
    uint8_t key;
    bool down;
    int polls;
    std::vector<std::string> told;
  };
  const Step steps[] = {
      {Escape, false, 2, {}},                // released from the start: nothing to tell
      {Escape, true, 3, {"key Esc down"}},   // held over several polls: told once
      {Yes, true, 1, {"key Y down"}},        // each key has its own state
      {Escape, false, 1, {"key Esc up"}},
      {No, true, 0, {}},                     // pressed and let go between two polls:
      {No, false, 1, {}},                    //   the race never saw it, nor does the trace
      {GearUp, true, 1, {"key A down"}},
      {200, true, 1, {"key vk200 down"}},    // a code without a short name
  };
  platform::ScriptedKeyboard inner;
  Lines lines;
  TracingKeyboard keys(inner, lines.Sink());
  for (const Step& s : steps) {
    SCOPED_TRACE(static_cast<int>(s.key));
    const size_t before = lines.all.size();
    inner.Set(s.key, s.down);
    for (int i = 0; i < s.polls; ++i) EXPECT_EQ(keys.IsDown(s.key), s.down);
    EXPECT_EQ(std::vector<std::string>(lines.all.begin() + static_cast<long>(before), lines.all.end()), s.told);
  }
}

TEST(TurnTracer, TellsSlowTurnsAndFocusChanges) {
  // One pump: the clock moves on `millis` before it, the focus probe answers `focus`.
  struct Pump {
    int64_t millis;
    bool focus;
    std::vector<std::string> told;
  };
  const Pump pumps[] = {
      {5000, true, {"keyboard focus in"}},  // the first pump has no turn before it
      {50, true, {}},
      {100, true, {}},  // the limit itself is not slow
      {101, true, {"frame 101 ms"}},
      {2500, false, {"frame 2500 ms", "keyboard focus out"}},
      {20, false, {}},
      {20, true, {"keyboard focus in"}},
  };
  platform::ManualClock clock(1'000'000);
  bool focus = false;
  Lines lines;
  TurnTracer turns(clock, lines.Sink(), [&] { return focus; });
  for (const Pump& p : pumps) {
    SCOPED_TRACE(p.millis);
    const size_t before = lines.all.size();
    clock.Advance(p.millis * 1000);
    focus = p.focus;
    turns.Pumped();
    EXPECT_EQ(std::vector<std::string>(lines.all.begin() + static_cast<long>(before), lines.all.end()), p.told);
  }
}

TEST(RaceTrace, TheRaceRoutineCallsTheTurnHookOncePerPump) {
  GameFolder game;
  game.WriteRaceIniWithLaps(3);
  HeadlessRace run(game);
  long hooked = 0, pumpsAtShutdown = -1;
  run.race->platform.afterPump = [&] { ++hooked; };
  run.race->platform.trace = [&](std::string_view line) {
    if (line == "finished") pumpsAtShutdown = run.window.pumps;
  };
  QuitWithEscapeYes(run);
  run.Run();
  EXPECT_GT(hooked, 20);
  EXPECT_EQ(hooked, pumpsAtShutdown) << "every turn of the loop and of the question, none before the loop";
}

}  // namespace
}  // namespace dravo::race
