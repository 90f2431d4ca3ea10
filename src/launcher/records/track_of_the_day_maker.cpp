/*
 * Derives a seed and generator choices from a date, makes that date's track when its file is
 * missing, and then clears out the tracks of other dates. The date is the sole input to the seed
 * and the choices, so the same date asks the generator for the same thing. A failure to make the
 * track is reported in the result and does not stop the clearing.
 */
#include "launcher/records/track_of_the_day_maker.h"

#include <time.h>

#include <system_error>

#include "launcher/records/medals.h"
#include "launcher/records/records.h"
#include "shared/splitmix.h"
#include "track_proof.h"

namespace dravo::launcher {
namespace {

namespace fs = std::filesystem;
namespace chr = std::chrono;

// A track the player set a record on: some car's time is under the design
// record (the silver target its medals file keeps). Without readable targets
// the track is kept: nothing is removed on a guess.
bool HoldsPlayersRecord(const fs::path& app, const std::string& track) {
  for (int car = 1; car <= 3; ++car) {
    const auto targets = ReadMedalTargets(app, track, car);
    if (!targets) return true;
    const auto record = ReadRecord(app, "\\Maps\\" + track + ".race_map", car);
    // An unreadable record keeps the track too; it takes three readable times at or above their
    // silver targets to let it go.
    if (!record) return true;
    if (record->time < targets->Of(shared::Medal::Silver)) return true;
  }
  return false;
}

// Every file of a track in Maps/: "<name>." followed by anything (the track,
// its picture, medal targets, ghosts and ghost candidates).
void RemoveTrackFiles(const fs::path& maps, const std::string& name) {
  // The dot ends the name, so a track whose name merely starts with this one is not matched.
  const std::string prefix = name + ".";
  std::error_code ec;
  // Collected first, so that nothing is deleted from the folder while it is being walked.
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(maps, ec))
    if (e.path().filename().string().rfind(prefix, 0) == 0) files.push_back(e.path());
  for (const fs::path& f : files) fs::remove(f, ec);
}

}  // namespace

uint64_t TrackOfTheDaySeed(chr::year_month_day day) {
  // The date's digits read as one number: 2026-12-18 gives 20261218, so no two dates of four-digit
  // years share a seed.
  return static_cast<uint64_t>(static_cast<int>(day.year())) * 10000 + static_cast<unsigned>(day.month()) * 100 +
         static_cast<unsigned>(day.day());
}

trackgen::Choices TrackOfTheDayChoices(chr::year_month_day day) {
  uint64_t state = TrackOfTheDaySeed(day);
  // One mixed number supplies all three choices through different divisions. With h = 75,
  // difficulty is 75 / 8 = 9, % 3 = 0, and size is 75 / 32 = 2, % 3 = 2.
  const uint64_t h = shared::SplitMix64Next(state);
  trackgen::Choices c;
  c.textureSet = std::string(trackgen::TextureStyles[h % trackgen::TextureStyles.size()].set);
  c.difficulty = static_cast<trackgen::Difficulty>((h / 8) % 3);
  c.size = static_cast<trackgen::TrackSize>((h / 32) % 3);
  return c;
}

TrackOfTheDay PrepareTrackOfTheDay(const fs::path& app, chr::year_month_day today) {
  TrackOfTheDay out;
  out.name = TrackOfTheDayName(today);
  const fs::path maps = app / "Maps";
  std::error_code ec;
  if (!fs::exists(maps / (out.name + ".race_map"), ec)) {
    try {
      auto t = trackgen::GenerateProvenTrack(app, TrackOfTheDaySeed(today), TrackOfTheDayChoices(today), 20, &out.tried);
      if (!t) out.error = "no track passed its test drive";
      else if (std::string why = trackgen::WriteProvenTrack(maps, out.name, *t); !why.empty()) out.error = why;
      else out.made = true;
    } catch (const std::exception& e) {
      // Caught here so that the clearing below still runs.
      out.error = e.what();
    }
  }
  std::vector<std::string> others;
  for (const auto& e : fs::directory_iterator(maps, ec)) {
    if (e.path().extension() != ".race_map") continue;
    const std::string name = e.path().stem().string();
    // Any date but today's counts, later ones included.
    if (name != out.name && TrackOfTheDayDate(name)) others.push_back(name);
  }
  for (const std::string& name : others) {
    if (HoldsPlayersRecord(app, name)) continue;
    RemoveTrackFiles(maps, name);
    out.removed.push_back(name);
  }
  return out;
}

chr::year_month_day LocalToday() {
  const time_t now = chr::system_clock::to_time_t(chr::system_clock::now());
  tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0.
  return chr::year_month_day{chr::year(local.tm_year + 1900), chr::month(static_cast<unsigned>(local.tm_mon + 1)),
                             chr::day(static_cast<unsigned>(local.tm_mday))};
}

}  // namespace dravo::launcher
