// A headless driver: plans a lap through every checkpoint from the track grid
// and drives it by pressing the player's keys on a scripted keyboard, with a
// manual clock. Proves that a track can be lapped and measures lap times.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/keyboard.h"
#include "race/core/race.h"

namespace dravo::race::autopilot {

// The keys the autopilot plays on: a player's default layout (arrows, Space,
// A / Z, C).
namespace key {
constexpr uint8_t Accelerate = 38, Brake = 40, Left = 37, Right = 39, HandBrake = 32,
                  GearUp = 65, GearDown = 90, Camera = 67, Escape = 27;
}
// Writes those keys into the race settings.
void UseDrivingKeys(RaceSettings& settings);

struct Options {
  int laps = 3;
  int ticksPerFrame = 4;       // about 64 frames a second
  float sens = 0.0026f;        // steering sensitivity: the options screen's highest
  uint64_t seed = 1;           // for the physics' random disturbances
  int32_t maxTicksPerLap = kTimeCap;  // a lap the race clock can still show
  bool autoGear = true;        // false: the driver works a manual gearbox
  float cornering = 0.7f;      // share of the tyres' sideways grip used in bends
  float braking = 0.17f;       // share of the grip used to slow down (0.22 is the most)
  bool trace = false;          // print progress to stderr

  // A person's handicaps; all off for the good driver (see Newcomer()).
  int reactionTicks = 0;       // acts on what the car did this many ticks ago
  int tapTicks = 0;            // driving keys change only every this many ticks, so a
                               // press lasts one or more whole taps (0: any frame)
  float steerNoise = 0.0f;     // error in the wanted steering, up to this share of full
                               // lock, drawn anew with every tap
  uint64_t noiseSeed = 1;      // for that error: the same seed drives the same race
  bool keepToTarmac = false;   // follows the road instead of cutting corners over grass
};

// A newcomer at the keyboard: about 0.2 s to react, keys in taps of about
// 0.1 s, steering a little off, keeps to the road and takes bends more
// carefully than the good driver.
Options Newcomer(uint64_t noiseSeed = 1);

struct Result {
  bool completed = false;
  std::vector<int32_t> lapTimes;  // ticks, as the race counts them
  int32_t raceTime = 0;           // ticks from the first gear to the last line
  int64_t ticks = 0;              // simulated ticks in all
  bool leftField = false;         // the car's reference point ever stood on an outside cell
  int32_t crashes = 0;            // crash sounds started
  int32_t recoveries = 0;         // times it had to back out of a jam
  int64_t grassTicks = 0;         // ticks with the car's reference point off the tarmac
  int64_t slowTicks = 0;          // ticks crawling (below a tenth of a good cornering speed)
  float maxBodyHeight = 0;        // highest PosY seen at the end of a frame
  std::string failure;            // why it did not finish
};

struct Cell {
  int x = 0, z = 0;  // column, row
  bool operator==(const Cell&) const = default;
};

// Reads Maps/<track>.race_map of a game folder (".race_map" may be omitted)
// and prepares the track as the race does before the physics starts: grid
// finished with outside cells, tree positions in cells, corner posts added.
// Throws when the file is missing or unreadable.
void LoadTrackForDriving(Race& race, const std::filesystem::path& gameFolder,
                         const std::string& track);

// The start/finish cell the car starts on (the last one in scan order).
Cell StartCell(const TrackGrid& grid);

// One lap as a chain of neighbouring cells: from the start cell through every
// checkpoint cell to the start/finish cell again. Empty when some checkpoint
// or the finish cannot be reached.
// `grassCost` is what a grass cell costs against 1 for a road cell: the
// default lets the route cut a corner over grass where that is much shorter.
std::vector<Cell> PlanLap(const TrackData& track, float grassCost = 2.5f);

class Driver;

// The driver on its own, for a race run by someone else (a whole RaceMain in a
// test harness, say): made once the track is built and the physics set up,
// then asked once per loop turn to set the keys, which it reads from the
// race's settings. Shifts itself with a manual gearbox too.
class Pilot {
 public:
  Pilot(Race& race, const Options& options = {});
  ~Pilot();
  Pilot(const Pilot&) = delete;
  Pilot& operator=(const Pilot&) = delete;

  bool HasRoute() const { return driver_ != nullptr; }
  void Decide(platform::ScriptedKeyboard& keys);
  int32_t Recoveries() const;

 private:
  std::unique_ptr<Driver> driver_;
};

// Drives the prepared `race.track` with car type 1..3 until `laps` laps are
// done or the time runs out. Uses its own keyboard and clock and leaves the
// race's platform seams as they were.
Result DriveLaps(Race& race, int16_t carType, const Options& options = {});

}  // namespace dravo::race::autopilot
