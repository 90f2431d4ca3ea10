// autopilot --app <game folder> --track <name> --car <1..3> [--laps N] [--seed S]
//           [--ticks-per-frame T] [--manual] [--cornering F] [--braking F] [--newcomer] [--trace]
//           [--ghost]
// --manual drives with the manual gearbox; --cornering and --braking set the share of
// the tyres' grip the driver dares to use; --newcomer drives with a newcomer's
// handicaps (late reactions, taps, steering error, keeps to the road) and replaces
// every option given before it except the laps.
// Drives the laps with the headless driver and prints each lap time and the race time.
// --ghost leaves the best lap beside the track as a race does, as the ghost
// candidate Maps/<track>.<car>.ghost.candidate (the launcher would make it the
// track's ghost with the record; renamed to .ghost by hand it shows in a race
// whose record is that lap's time, e.g. startrace --record <ticks>).
// Exit code 0 when every lap was completed, 1 when the car did not make it, 2 on bad use.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "autopilot.h"
#include "race/core/ghost.h"

namespace {

std::string TimeText(int32_t ticks) {
  const int32_t seconds = ticks / 256;
  const int32_t hundredths = (ticks % 256) * 100 / 256;
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d.%02d", seconds / 60, seconds % 60, hundredths);
  return text;
}

constexpr const char* kCarNames[3] = {"arrow", "spider", "vulcan"};

int Usage() {
  std::fprintf(stderr,
               "usage: autopilot --app <game folder> --track <name> --car <1..3> [--laps N] "
               "[--seed S] [--ticks-per-frame T] [--manual] [--cornering F] [--braking F] [--newcomer] [--trace] "
               "[--ghost]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace dravo::race;
  std::string app, track;
  int car = 0;
  bool ghost = false;
  autopilot::Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (arg == "--app") app = value();
    else if (arg == "--track") track = value();
    else if (arg == "--car") car = std::atoi(value().c_str());
    else if (arg == "--laps") options.laps = std::atoi(value().c_str());
    else if (arg == "--seed") options.seed = std::strtoull(value().c_str(), nullptr, 10);
    else if (arg == "--ticks-per-frame") options.ticksPerFrame = std::atoi(value().c_str());
    else if (arg == "--cornering") options.cornering = std::strtof(value().c_str(), nullptr);
    else if (arg == "--braking") options.braking = std::strtof(value().c_str(), nullptr);
    else if (arg == "--manual") options.autoGear = false;
    else if (arg == "--newcomer") {
      const int laps = options.laps;
      options = dravo::race::autopilot::Newcomer();
      options.laps = laps;
    }
    else if (arg == "--trace") options.trace = true;
    else if (arg == "--ghost") ghost = true;
    else return Usage();
  }
  if (app.empty() || track.empty() || car < 1 || car > 3 || options.laps < 1 ||
      options.ticksPerFrame < 1 || options.ticksPerFrame > 32)
    return Usage();

  try {
    Race race;
    autopilot::LoadTrackForDriving(race, app, track);
    if (ghost) {
      race.platform.appFolder = app;
      race.settings.MapFileName = "\\maps\\" + track + ".race_map";
      race.settings.CarFileName = std::string("\\cars\\") + kCarNames[car - 1] + ".x";
      race.settings.CarType = static_cast<int16_t>(car);
      race.settings.Ghost = dravo::shared::GhostChoice::Off;  // record only
      LoadGhost(race);
    }
    const autopilot::Result r = autopilot::DriveLaps(race, static_cast<int16_t>(car), options);
    if (ghost) KeepGhostCandidate(race);
    std::printf("track %s car %d laps %d\n", track.c_str(), car, options.laps);
    for (size_t i = 0; i < r.lapTimes.size(); ++i)
      std::printf("lap %zu %d ticks %s\n", i + 1, r.lapTimes[i], TimeText(r.lapTimes[i]).c_str());
    if (!r.completed) {
      std::printf("not completed: %s\n", r.failure.c_str());
      return 1;
    }
    std::printf("race %d ticks %s crashes %d recoveries %d body %.3f\n", r.raceTime,
                TimeText(r.raceTime).c_str(), r.crashes, r.recoveries, r.maxBodyHeight);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "autopilot: %s\n", e.what());
    return 2;
  }
}
