/*
 * Test-drives a generated track in a throwaway game folder and, if it can be lapped, packs it for
 * writing. A candidate is compiled without records, then one newcomer lap and an autopilot drive
 * per car are run on it. The car laps give the records, which go back into the track's source, so
 * it is compiled a second time for the final file. The search moves to the next seed after each
 * failed proof, and the writer puts the finished bytes on disk.
 */
#include "track_proof.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <system_error>

#include "autopilot.h"
#include "medal_times.h"
#include "platform/system/files.h"
#include "track_picture.h"

namespace dravo::trackgen {
namespace {

namespace fs = std::filesystem;
namespace ap = race::autopilot;

// A lap the newcomer takes longer than this is a lap it got lost on.
constexpr int32_t kNewcomerLapLimit = 3 * 60 * 256;

// A game folder of its own for the drives: Maps/ with the candidate, and the
// real Texture folder linked in. Removed with the object.
class ScratchFolder {
 public:
  explicit ScratchFolder(const fs::path& gameFolder) {
    // mkdtemp overwrites the X's in place, so it needs a writable buffer that then holds the real
    // path.
    std::string pattern = (fs::temp_directory_path() / "dravo-trackgen-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "temporary folder");
    path_ = pattern;
    fs::create_directory(path_ / "Maps");
    const auto texture = platform::ResolveGamePath(gameFolder, "Texture");
    // The link target is made absolute because a relative one would be resolved from the scratch
    // folder, not the working directory.
    fs::create_directory_symlink(fs::absolute(texture ? *texture : gameFolder / "Texture"), path_ / "Texture");
  }
  ~ScratchFolder() {
    std::error_code ec;
    // remove_all deletes the Texture link itself without following it, so the real textures stay.
    // The error_code form keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::vector<uint8_t> Picture(const datagen::TrackSource& t) { return datagen::TrackPicture(t).Jpg(); }

}  // namespace

int32_t DesignRecord(int32_t authorLap) {
  const auto times = shared::MedalTimesFor(authorLap);
  return times ? times->Of(shared::Medal::Silver) : authorLap;
}

// The scratch folder is declared before the futures, so it is destroyed after them, even when an
// exception unwinds.
Proof ProveTrack(const fs::path& gameFolder, GeneratedTrack& track) {
  Proof proof;
  ScratchFolder scratch(gameFolder);
  const std::string name = "candidate";
  const auto bytes = datagen::CompileTrack(track.source, {});
  if (auto written = platform::WriteFileAtomically(scratch.path() / "Maps" / (name + ".race_map"), bytes); !written) {
    proof.failure = "cannot write the candidate: " + written.Reason();
    return proof;
  }
  // The three cars' drives go on beside the newcomer's: a proof is four
  // independent races, and a candidate that fails usually fails them all.
  std::array<std::future<medals::AuthorDrive>, 3> authors;
  // Cars 2 and 3 start at once on their own threads. Car 1 is deferred: it runs on this thread
  // when its get() is called, so a newcomer failure costs no drive for it.
  for (int car = 1; car <= 3; ++car)
    authors[static_cast<size_t>(car - 1)] = std::async(car == 1 ? std::launch::deferred : std::launch::async,
                                                       [&scratch, &name, car] {
                                                         return medals::DriveAuthorLaps(scratch.path(), name, car);
                                                       });
  // Futures already read by get() are no longer valid, and wait() on the deferred one would start
  // its drive, so both are skipped.
  auto finish = [&](std::string why) {
    for (auto& a : authors)
      // The scratch folder outlives every drive begun (the deferred one never is).
      if (a.valid() && a.wait_for(std::chrono::seconds(0)) != std::future_status::deferred) a.wait();
    proof.failure = std::move(why);
    return proof;
  };
  {
    race::Race race;
    ap::LoadTrackForDriving(race, scratch.path(), name);
    ap::Options newcomer = ap::Newcomer(track.seed);
    newcomer.laps = 1;
    newcomer.maxTicksPerLap = kNewcomerLapLimit;
    const ap::Result r = ap::DriveLaps(race, 1, newcomer);
    proof.ticks += r.ticks;
    if (!r.completed || r.lapTimes.empty())
      return finish("the newcomer did not finish a lap: " + (r.failure.empty() ? "too slow" : r.failure));
    // A completed lap still fails here if it needed a recovery or left the field.
    if (r.recoveries > 0 || r.leftField) return finish("the newcomer got stuck");
    proof.newcomerLap = r.lapTimes.front();
  }
  for (int car = 1; car <= 3; ++car) {
    const medals::AuthorDrive drive = authors[static_cast<size_t>(car - 1)].get();
    proof.ticks += drive.result.ticks;
    // Requiring medal times here means the records below never fall back to the plain author lap.
    if (!drive.bestLap || !shared::MedalTimesFor(*drive.bestLap))
      return finish(std::string("the autopilot could not lap it with the ") +
                    std::string(shared::MedalCarNames[static_cast<size_t>(car - 1)]));
    proof.authorLaps[static_cast<size_t>(car - 1)] = *drive.bestLap;
  }
  // Set only once all three cars have passed, so a failed candidate keeps its records untouched.
  for (size_t car = 0; car < 3; ++car) track.source.records[car] = {"Dravo Team", DesignRecord(proof.authorLaps[car])};
  proof.passed = true;
  return proof;
}

std::optional<ProvenTrack> GenerateProvenTrack(const fs::path& gameFolder, uint64_t seed, const Choices& choices,
                                               int maxTries, int* tried) {
  for (int k = 0; k < maxTries; ++k) {
    // Set before the attempt, so it also counts a failing one; with maxTries at zero it is left
    // alone.
    if (tried) *tried = k + 1;
    ProvenTrack out;
    // Starting from seed 40 with two failures, the third try has k = 2 and gives seed 42, tried 3.
    out.seed = seed + static_cast<uint64_t>(k);
    out.tried = k + 1;
    out.track = GenerateLayout(out.seed, choices);
    out.proof = ProveTrack(gameFolder, out.track);
    if (!out.proof.passed) continue;
    out.file = datagen::CompileTrack(out.track.source, {});
    out.picture = Picture(out.track.source);
    shared::TrackMedalTargets targets;
    // Taken from the final bytes, records included, so the targets belong to the file that gets
    // written.
    targets.track = shared::TrackFingerprint(out.file);
    for (size_t car = 0; car < 3; ++car) targets.cars[car] = shared::MedalTimesFor(out.proof.authorLaps[car]);
    out.medals = shared::FormatMedalTargets(targets, out.track.source.name);
    return out;
  }
  return std::nullopt;
}

std::string WriteProvenTrack(const fs::path& mapsFolder, const std::string& name, const ProvenTrack& t) {
  std::string medals = t.medals;
  if (name != t.track.source.name) {
    // The targets file names its track in its first comment.
    if (auto targets = shared::ParseMedalTargets(medals)) medals = shared::FormatMedalTargets(*targets, name);
  }
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
      {name + ".race_map", t.file},
      {name + ".jpg", t.picture},
      {name + std::string(shared::MedalTargetsExtension), std::vector<uint8_t>(medals.begin(), medals.end())},
  };
  // Stops at the first failure; files written before it stay in the folder.
  for (const auto& [file, bytes] : files)
    if (auto written = platform::WriteFileAtomically(mapsFolder / file, bytes); !written)
      return file + ": " + written.Reason();
  return {};
}

}  // namespace dravo::trackgen
