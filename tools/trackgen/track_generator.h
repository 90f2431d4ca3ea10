// The track generator: from a seed and a few choices, a whole track the race
// accepts: a closed road loop three cells wide with half cells on its
// diagonals, the start/finish cell facing the way to drive, checkpoint gates
// spread along the lap, houses and trees off the road, a fenced field, a fog
// level and a name. Records are left at zero: the proof (track_proof.h)
// drives the track and sets them.
//
// The same seed and choices give the same track on every machine: the layout
// uses integer random draws and plain float arithmetic only (no library
// trigonometry), so no libm difference can move a cell.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "track.h"

namespace dravo::trackgen {

enum class Difficulty : int { Easy = 0, Medium = 1, Hard = 2 };
enum class TrackSize : int { Small = 0, Medium = 1, Large = 2 };

// How much of something: trees, houses.
enum class Amount : int { Few = 0, Some = 1, Many = 2 };

struct Choices {
  std::string textureSet = "summer";  // a folder of Texture/ (the shipped sets: see TextureStyles)
  TrackSize size = TrackSize::Medium;
  Difficulty difficulty = Difficulty::Medium;
  Amount buildings = Amount::Some;
  Amount trees = Amount::Some;
  bool operator==(const Choices&) const = default;
};

// The shipped texture sets with the fog their own tracks use, in the order
// the editor and the tool list them.
struct TextureStyle {
  std::string_view set;
  int16_t fog;
};
inline constexpr std::array<TextureStyle, 6> TextureStyles = {{
    {"alpine", 5},
    {"autumn", 12},
    {"desert", 4},
    {"frost", 20},
    {"lakeside", 2},
    {"summer", 1},
}};

// Names of the choices as the tool and the editor take them ("easy", "small",
// "few"); nullopt for anything else.
std::optional<Difficulty> DifficultyNamed(std::string_view name);
std::optional<TrackSize> SizeNamed(std::string_view name);
std::optional<Amount> AmountNamed(std::string_view name);
std::string_view NameOf(Difficulty d);
std::string_view NameOf(TrackSize s);
std::string_view NameOf(Amount a);

// What the layout is made of, for the variety figures and the tool's report.
struct LayoutFigures {
  double lapCells = 0;   // length of the road's centre line, cells
  int curves = 0;        // bends of the loop (each quarter turn one)
  int hairpins = 0;      // two bends in the same turning direction closer than a road apart
  int checkpoints = 0;
  int buildings = 0;     // house blocks
  int trees = 0;
};

struct GeneratedTrack {
  datagen::TrackSource source;  // records empty: set by the proof
  LayoutFigures figures;
  uint64_t seed = 0;
};

// One candidate layout for `seed`. Always returns a layout the race's rules
// accept (ValidateTrack passes); whether it drives well is the proof's to
// say. Throws std::invalid_argument for a texture set the generator does not
// know.
GeneratedTrack GenerateLayout(uint64_t seed, const Choices& choices);

// The track's name for a seed: two words ("maple ridge"), lower case like
// the shipped tracks'.
std::string TrackNameFor(uint64_t seed);

// A text key of the road alone (the cells that are road, half road,
// checkpoint or start), equal for two layouts exactly when their roads are.
std::string RoadKey(const datagen::TrackSource& track);

}  // namespace dravo::trackgen
