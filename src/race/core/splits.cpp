/*
 * Turns the moment a checkpoint or the line is reached into a signed difference from a reference
 * lap, then traces it and passes it to the dashboard. Both entry points ask SplitReference afresh
 * on each call and hand a found difference to Show, which formats the text once for trace and
 * panel. Without a reference no difference is shown, though the checkpoint or lap is still traced.
 */
#include "race/core/splits.h"

#include <cstdlib>

#include "race/core/ghost.h"
#include "race/core/trace.h"
#include "race/dashboard/panel.h"
#include "shared/race_time.h"

namespace dravo::race {

namespace {

// The split number N of "split N": the checkpoints taken so far in this lap,
// and the line after the last of them.
int SplitNumber(const Race& race) {
  const CheckpointList& list = race.track.checkpoints;
  return list.CheckCount - list.ChecksLeft;
}

void Show(Race& race, int number, int32_t diff, const std::string& lapTime, int32_t ticks) {
  const std::string text = SplitText(diff);
  Trace(race, "split " + std::to_string(number) + " " + text);
  ShowSplit(race, lapTime, text, diff < 0, ticks);
}

}  // namespace

std::string SplitText(int32_t diffTicks) {
  const int64_t magnitude = std::llabs(int64_t{diffTicks});
  // Adding 128, half the divisor, rounds to the nearest hundredth: 107 ticks give 10828 / 256 =
  // 42, so "+0.42".
  const int64_t hundredths = (magnitude * 100 + 128) / 256;
  std::string text = diffTicks < 0 ? "-" : "+";
  text += std::to_string(hundredths / 100) + ".";
  const int64_t rest = hundredths % 100;
  if (rest < 10) text += "0";
  text += std::to_string(rest);
  return text;
}

void SplitAtCheckpoint(Race& race, size_t index) {
  Trace(race, "checkpoint " + std::to_string(SplitNumber(race)));
  const int64_t step = GhostLapStep(race);
  const shared::GhostLap* reference = SplitReference(race);
  if (step < 0 || !reference) return;
  // A reference lap with no entry for this checkpoint shows nothing.
  for (const shared::GhostCheckpoint& c : reference->checkpoints) {
    if (c.checkpoint != index) continue;
    Show(race, SplitNumber(race), static_cast<int32_t>(step - int64_t{c.step}), "", SplitShownTicks);
    return;
  }
}

void SplitAtLine(Race& race, int32_t lapTime) {
  const shared::GhostLap* reference = SplitReference(race);
  const std::string lapText = shared::TimeToText(lapTime);
  Trace(race, "lap " + lapText);
  // With three checkpoints the line is split 4.
  const int number = race.track.checkpoints.CheckCount + 1;
  if (!reference) {
    ShowSplit(race, lapText, "", false, LineSplitShownTicks);
    return;
  }
  Show(race, number, lapTime - reference->lapTime, lapText, LineSplitShownTicks);
}

}  // namespace dravo::race
