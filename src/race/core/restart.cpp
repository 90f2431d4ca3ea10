#include "race/core/restart.h"

#include "race/core/ghost.h"
#include "race/core/replay_recorder.h"
#include "race/core/trace.h"
#include "race/dashboard/panel.h"
#include "race/physics/physics.h"

namespace dravo::race {

void RestartRace(Race& race) {
  Trace(race, "restart");
  ++race.restart.Restarts;
  RaceClock& clock = race.clock;
  const bool taskRace = race.settings.LapCount >= 0;
  GhostRestart(race, taskRace);
  ReplayRestart(race, taskRace);
  if (taskRace) {
    clock.LapsLeft = race.settings.LapCount;
    clock.BestLapTime = kTimeCap;
  }
  clock.LapTime = 0;
  clock.TotalTime = 0;
  clock.Ticks = 0;

  CheckpointList& checkpoints = race.track.checkpoints;
  for (Checkpoint& cp : checkpoints.items) cp.Active = true;
  checkpoints.ChecksLeft = checkpoints.CheckCount;

  PlaceCarAtStart(race);

  // The dashboard as at the start: blank gear, the time at 0:00 and the
  // target of a fresh lap; no split, no screenshot waiting for a held key
  // that was the restart.
  PanelInit(race);
  HideSplit(race);
  race.graphics.ScreenshotPending = false;
  ShowTarget(race);
  clock.TimingStarted = true;
  ShowTime(race);
  clock.TimingStarted = false;
  ShowSpeed(race);
}

}  // namespace dravo::race
