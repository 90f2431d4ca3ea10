// "New from generator": a generated track, proven drivable, opened in the
// editor as a document like any other.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "track_document.h"
#include "track_generator.h"

namespace dravo::editor {

struct GeneratedDocument {
  std::optional<TrackDocument> doc;  // nullopt when no candidate passed (message says why)
  std::string name;                  // the generated name; empty when Maps/ already has a track of that name
  std::string message;               // what was made, in a line for the message bar
};

// Generates from `seed` on with `choices`, proving each candidate with the
// autopilots and the texture sets of `app`; takes the next seed when one
// fails, up to 20.
GeneratedDocument NewGeneratedTrack(const std::filesystem::path& app, uint64_t seed, const trackgen::Choices& choices);

}  // namespace dravo::editor
