// Driving the race with a game controller: SDL's virtual controller, read by
// the race's real controller code, drives the headless race. A controller
// input must give exactly what its keyboard key gives, and the keyboard must
// keep driving when the controller is pulled out.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/input/gamepad.h"
#include "race/core/keys.h"
#include "support/race_harness.h"
#include "support/virtual_controller.h"

namespace dravo::race {
namespace {

using testing::GameFolder;
using testing::HeadlessRace;
using testing::VirtualController;

// The default keys of the fixture's race.ini.
constexpr uint8_t Accelerate = 38, Brake = 40, Left = 37, Right = 39, GearUp = 65, Escape = 27, Yes = 89;
constexpr long SampleTurn = 300;

// What a player sees of the car after the sample turn.
struct CarSample {
  float x, z, heading, speed, steer;
  bool operator==(const CarSample&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CarSample& s) {
  return out << "x=" << s.x << " z=" << s.z << " heading=" << s.heading << " speed=" << s.speed
             << " steer=" << s.steer;
}

// A two-lap race on the fixture's track; with `withPad` the race reads the
// live controllers (SDL's virtual one in these tests) beside the keyboard.
struct TwoLapRace {
  explicit TwoLapRace(bool withPad) {
    auto ini = game.DefaultRaceIni();
    ini.lapCount = 2;
    game.WriteRaceIni(ini);
    run = std::make_unique<HeadlessRace>(game);
    if (withPad) {
      gamepad = platform::CreateSdlGamepad(game.Root());
      run->race->platform.gamepad = gamepad.get();
    }
  }
  GameFolder game;
  std::unique_ptr<HeadlessRace> run;
  std::unique_ptr<platform::Gamepad> gamepad;
};

// One controller input as a test holds it: a button, or an axis moved to a value.
struct PadHold {
  std::optional<SDL_GameControllerButton> button;
  std::optional<SDL_GameControllerAxis> axis;
  int value = 0;
  void Apply(VirtualController& pad, bool down) const {
    if (button) pad.Press(*button, down);
    if (axis) pad.Move(*axis, down ? value : 0);
  }
};

// A race of two laps: first gear and `keys` from the first turn (0 means
// none), and `hold` on `pad` when given; Escape then Y after the sample turn.
CarSample Drive(std::initializer_list<uint8_t> keys, VirtualController* pad = nullptr,
                std::optional<PadHold> hold = std::nullopt) {
  TwoLapRace race(pad != nullptr);
  CarSample sample{};
  race.run->everyTurn = [&](HeadlessRace& r, long turn) {
    if (turn == 1) {
      r.keyboard.Press(GearUp);
      for (uint8_t key : keys) r.keyboard.Press(key);
      if (pad && hold) hold->Apply(*pad, true);
    }
    if (turn == SampleTurn) {
      const CarState& car = r.race->car;
      sample = {car.PosX, car.PosZ, car.Heading, car.Speed, car.Steer};
      r.keyboard.ReleaseAll();
      if (pad && hold) hold->Apply(*pad, false);
      r.keyboard.Press(Escape);
    }
    if (turn > SampleTurn && !r.race->clock.RaceRunning) r.keyboard.Press(Yes);
  };
  race.run->Run();
  return sample;
}

struct SameAsKeyCase {
  const char* name;
  PadHold hold;
  std::initializer_list<uint8_t> keysBeside;  // held in both races
  uint8_t key;                                // the key the input stands for
};

TEST(RaceGamepad, EachControllerInputDrivesTheCarExactlyAsItsKey) {
  const SameAsKeyCase cases[] = {
      {"right trigger accelerates", {std::nullopt, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767}, {}, Accelerate},
      {"A accelerates", {SDL_CONTROLLER_BUTTON_A, std::nullopt, 0}, {}, Accelerate},
      {"stick left steers left", {std::nullopt, SDL_CONTROLLER_AXIS_LEFTX, -32768}, {Accelerate}, Left},
      {"D-pad right steers right", {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, std::nullopt, 0}, {Accelerate}, Right},
      {"left trigger brakes", {std::nullopt, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 20000}, {Accelerate}, Brake},
  };
  for (const auto& c : cases) {
    std::initializer_list<uint8_t> none{};
    VirtualController pad;
    const CarSample byPad = Drive(c.keysBeside, &pad, c.hold);
    const CarSample byKey = c.keysBeside.size() ? Drive({*c.keysBeside.begin(), c.key}) : Drive({c.key});
    const CarSample byNothing = Drive(c.keysBeside.size() ? c.keysBeside : none);
    EXPECT_EQ(byPad, byKey) << c.name;
    EXPECT_NE(byPad, byNothing) << c.name << ": the input did something";
  }
}

TEST(RaceGamepad, AStickInsideTheDeadZoneSteersNothingAndAControllerLeftAloneChangesNothing) {
  VirtualController pad;
  const CarSample keysOnly = Drive({Accelerate});
  EXPECT_EQ(Drive({Accelerate}, &pad, PadHold{std::nullopt, SDL_CONTROLLER_AXIS_LEFTX, -7000}), keysOnly);
  EXPECT_EQ(Drive({Accelerate}, &pad), keysOnly);
}

TEST(RaceGamepad, StartThenAEndsTheRaceAsEscapeThenY) {
  struct Ending {
    int16_t stage;
    int32_t totalTime;
    size_t launchers;
  };
  auto run = [](bool byPad) {
    VirtualController pad;
    TwoLapRace race(true);
    HeadlessRace& r = *race.run;
    bool asked = false;
    r.everyTurn = [&](HeadlessRace& h, long turn) {
      if (turn == 1) h.keyboard.Press(GearUp), h.keyboard.Press(Accelerate);
      if (turn == 50) {
        // A is held (accelerating) as the question comes: it must not answer.
        if (byPad) pad.Press(SDL_CONTROLLER_BUTTON_A), pad.Press(SDL_CONTROLLER_BUTTON_START);
        else h.keyboard.Press(Escape);
      }
      if (turn > 50 && !h.race->clock.RaceRunning && !asked) {
        asked = true;
        if (byPad) pad.Press(SDL_CONTROLLER_BUTTON_START, false);
        else h.keyboard.Release(Escape);
      }
      if (asked && turn == 80) {
        if (byPad) pad.Press(SDL_CONTROLLER_BUTTON_A, false);
      }
      if (asked && turn == 90) {
        if (byPad) pad.Press(SDL_CONTROLLER_BUTTON_A);
        else h.keyboard.Press(Yes);
      }
    };
    r.Run();
    auto result = race.game.ReadResult();
    EXPECT_TRUE(result);
    EXPECT_TRUE(asked);
    EXPECT_GE(r.window.pumps, 90) << "the held A did not answer the question";
    return Ending{result ? result->stage : int16_t(-1), result ? result->totalTime : 0, r.starter.started.size()};
  };
  const Ending byKeys = run(false), byPad = run(true);
  EXPECT_EQ(byPad.stage, byKeys.stage);
  EXPECT_EQ(byPad.totalTime, byKeys.totalTime);
  EXPECT_EQ(byPad.totalTime, -1) << "quit with laps left";
  EXPECT_EQ(byPad.launchers, 1u);
}

TEST(RaceGamepad, AControllerPulledOutMidRaceLeavesTheRaceRunningOnTheKeyboard) {
  VirtualController pad;
  TwoLapRace race(true);
  HeadlessRace& run = *race.run;
  platform::Gamepad* gamepad = race.gamepad.get();
  float speedAtPull = 0, speedLater = 0;
  bool connectedBefore = false, connectedAfter = true;
  run.everyTurn = [&](HeadlessRace& r, long turn) {
    if (turn == 1) r.keyboard.Press(GearUp), pad.Move(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    if (turn == 150) {
      connectedBefore = gamepad->Connected();
      speedAtPull = r.race->car.Speed;
      pad.PullOut();
      r.keyboard.Press(Accelerate);
    }
    if (turn == 152) connectedAfter = gamepad->Connected();
    if (turn == 400) {
      speedLater = r.race->car.Speed;
      r.keyboard.Press(Escape);
    }
    if (turn > 400 && !r.race->clock.RaceRunning) r.keyboard.Press(Yes);
  };
  run.Run();
  EXPECT_TRUE(connectedBefore);
  EXPECT_FALSE(connectedAfter);
  EXPECT_GT(speedAtPull, 0) << "the trigger drove";
  EXPECT_GT(speedLater, speedAtPull) << "the keyboard drove on";
  ASSERT_TRUE(race.game.ReadResult());
  EXPECT_EQ(run.starter.started.size(), 1u);
}

}  // namespace
}  // namespace dravo::race

namespace dravo::race {
namespace {

TEST(RaceGamepad, RestartNeedsBackHeldHalfASecondAndATapOfBackStaysTheScreenshot) {
  struct Case {
    const char* name;
    int32_t holdTicks;  // race ticks Back is held
    int restarts;
    bool screenshot;
  };
  const Case cases[] = {
      {"a tap", 40, 0, true},
      {"just short of half a second", 110, 0, true},
      {"half a second", 140, 1, false},
      {"two seconds: still one restart", 512, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualController pad;
    TwoLapRace race(true);
    int32_t heldFor = -1;  // race ticks since Back went down; -1 not yet, -2 let go
    race.run->everyTurn = [&](HeadlessRace& h, long turn) {
      Race& r = *h.race;
      if (turn == 1) h.keyboard.Press(GearUp), h.keyboard.Press(Accelerate);
      if (turn == 100) {
        pad.Press(SDL_CONTROLLER_BUTTON_BACK);
        heldFor = 0;
      } else if (heldFor >= 0) {
        heldFor += r.clock.Ticks;
        if (heldFor >= c.holdTicks) {
          pad.Press(SDL_CONTROLLER_BUTTON_BACK, false);
          heldFor = -2;
        }
      }
      if (turn == 700) h.keyboard.Press(Escape);
      if (turn > 700 && !r.clock.RaceRunning) h.keyboard.Press(Yes);
    };
    race.run->Run();
    EXPECT_EQ(race.run->race->restart.Restarts, c.restarts);
    EXPECT_EQ(std::filesystem::exists(race.game.Path("screen.bmp")), c.screenshot);
  }
}

}  // namespace
}  // namespace dravo::race
