// Proving a generated track before it is offered: the newcomer model must
// finish a lap without getting stuck, and the good autopilot's laps with each
// car set the track's records and medal targets. A candidate that fails is
// replaced by the next seed.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shared/medals.h"
#include "track_generator.h"

namespace dravo::trackgen {

struct Proof {
  bool passed = false;
  std::string failure;                // why not, in words ("the newcomer got stuck")
  int32_t newcomerLap = 0;            // ticks
  std::array<int32_t, 3> authorLaps{};  // ticks, by car type - 1
  int64_t ticks = 0;                  // physics steps simulated in all
};

// A generated track ready to be written: the file with its records, the menu
// picture and the medal targets.
struct ProvenTrack {
  GeneratedTrack track;  // with records set
  Proof proof;
  std::vector<uint8_t> file;     // Maps/<name>.race_map
  std::vector<uint8_t> picture;  // Maps/<name>.jpg
  std::string medals;            // Maps/<name>.medals
  uint64_t seed = 0;             // the seed that passed
  int tried = 0;                 // candidates generated, the passing one included
};

// The record each car's slot gets: the silver medal's target of its author
// lap (a lap a practised player beats).
int32_t DesignRecord(int32_t authorLap);

// Drives `track` (its texture set's tree shapes and fog from `gameFolder`'s
// Texture folder) and, when it passes, sets its records. Nothing is written
// to `gameFolder`: the drives read a copy of the track in a folder of their
// own under the system's temporary folder.
Proof ProveTrack(const std::filesystem::path& gameFolder, GeneratedTrack& track);

// Generates from `seed` on, one seed after another, until a candidate passes
// its proof or `maxTries` have failed (nullopt then, `tried` telling how many).
std::optional<ProvenTrack> GenerateProvenTrack(const std::filesystem::path& gameFolder, uint64_t seed,
                                               const Choices& choices, int maxTries = 20, int* tried = nullptr);

// Writes the track's three files into `mapsFolder` under `name` (each safely:
// a new file renamed into place). Empty, or why not.
std::string WriteProvenTrack(const std::filesystem::path& mapsFolder, const std::string& name, const ProvenTrack& t);

}  // namespace dravo::trackgen
