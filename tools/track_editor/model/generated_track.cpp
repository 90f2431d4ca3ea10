/*
 * Asks the generator for a track that has passed its test drive and turns the bytes of its file
 * into a document with ParseTrackFile, the reader that LoadTrack uses too. Failures, exceptions
 * included, come back as an empty doc with the reason in the message.
 */
#include "generated_track.h"

#include "shared/race_time.h"
#include "track_proof.h"

namespace dravo::editor {

GeneratedDocument NewGeneratedTrack(const std::filesystem::path& app, uint64_t seed, const trackgen::Choices& choices) {
  GeneratedDocument out;
  int tried = 0;
  std::optional<trackgen::ProvenTrack> t;
  try {
    t = trackgen::GenerateProvenTrack(app, seed, choices, 20, &tried);
  } catch (const std::exception& e) {
    out.message = std::string("The generator failed: ") + e.what();
    return out;
  }
  if (!t) {
    out.message = "No track from seed " + std::to_string(seed) + " on passed its test drive (" +
                  std::to_string(tried) + " tried).";
    return out;
  }
  std::string error;
  out.doc = ParseTrackFile(t->file, &error);
  if (!out.doc) {
    out.message = "The generated track could not be read: " + error;
    return out;
  }
  const std::string& name = t->track.source.name;
  std::error_code ec;
  const auto path = TrackFilePath(app, name);
  // A name that gives no path counts as taken too, so the document is then handed over without a
  // name.
  const bool taken = !path || std::filesystem::exists(*path, ec);
  out.name = taken ? "" : name;
  const auto& f = t->track.figures;
  char figures[160];
  std::snprintf(figures, sizeof figures, "%.0f cells a lap, %d curves, %d checkpoints; autopilot lap %s.", f.lapCells,
                f.curves, f.checkpoints, shared::TimeToText(t->proof.authorLaps[0]).c_str());
  // Seeds are tried upwards: asked for seed 5 and proven at seed 7, the message says that seeds 5
  // to 6 failed.
  out.message = "Generated \"" + name + "\" from seed " + std::to_string(t->seed) +
                (t->seed != seed ? " (seeds " + std::to_string(seed) + " to " + std::to_string(t->seed - 1) +
                                       " failed their test drive)"
                                 : std::string()) +
                ": " + figures + (taken ? " A track of that name exists: save it under another." : "");
  return out;
}

}  // namespace dravo::editor
