// trackgen: makes proven tracks from seeds into a game folder's Maps, and
// measures the generator's variety.
//   trackgen --game <folder> [--seed N] [--texture SET] [--size small|medium|large]
//            [--difficulty easy|medium|hard] [--buildings few|some|many] [--trees few|some|many]
//            [--name NAME] [--out FOLDER] [--tries N] [--force]
//   trackgen --game <folder> --variety N     (N seeds a texture set, sizes and difficulties in turn)
//   trackgen --game <folder> --sheet FILE.png [--seed N]
// Exit code 0 on success, 1 on a failure, 2 on bad use.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/system/files.h"
#include "shared/race_time.h"
#include "track_picture.h"
#include "track_proof.h"

namespace {

namespace fs = std::filesystem;
using namespace dravo;

int Usage() {
  std::fprintf(stderr,
               "usage: trackgen --game <folder> [--seed N] [--texture SET] [--size small|medium|large]\n"
               "                [--difficulty easy|medium|hard] [--buildings few|some|many] [--trees few|some|many]\n"
               "                [--name NAME] [--out FOLDER] [--tries N] [--force]\n"
               "       trackgen --game <folder> --variety N [choices]\n"
               "       trackgen --game <folder> --sheet FILE.png [--seed N] [choices]\n");
  return 2;
}

struct Spread {
  std::vector<double> values;
  void Add(double v) { values.push_back(v); }
  // Gives the least, middle and greatest value. Sorts a copy, since the method is const. With an
  // even count the upper of the two middle values is taken: 3, 9, 5, 7 gives "3 / 7 / 9". No
  // values give "-", as for lap times when no seed passed its proof.
  std::string Text(int decimals = 0) const {
    if (values.empty()) return "-";
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.*f / %.*f / %.*f", decimals, v.front(), decimals, v[v.size() / 2], decimals,
                  v.back());
    return buf;
  }
};

std::string Time(int32_t ticks) { return shared::TimeToText(ticks); }

void Report(const trackgen::ProvenTrack& t) {
  const auto& f = t.track.figures;
  // The cast matches %llu, as uint64_t is unsigned long on some platforms.
  std::printf("trackgen: \"%s\" from seed %llu (%d tried): %.0f cells a lap, %d curves, %d hairpins, %d checkpoints, "
              "%d houses, %d trees\n",
              t.track.source.name.c_str(), static_cast<unsigned long long>(t.seed), t.tried, f.lapCells, f.curves,
              f.hairpins, f.checkpoints, f.buildings, f.trees);
  std::printf("trackgen: newcomer lap %s; autopilot laps arrow %s, spider %s, vulcan %s\n",
              Time(t.proof.newcomerLap).c_str(), Time(t.proof.authorLaps[0]).c_str(),
              Time(t.proof.authorLaps[1]).c_str(), Time(t.proof.authorLaps[2]).c_str());
}

// Runs the same seeds, 1 to N, for every texture set and prints a row for each. The caller's
// texture, size and difficulty are overwritten; its buildings and trees stay. An exception from
// GenerateLayout ends the whole run with main's exit code 1, after the rows already printed.
int Variety(const fs::path& game, trackgen::Choices choices, int seeds) {
  std::printf("%-9s %5s %22s %24s %12s %12s %9s %9s\n", "texture", "proven", "lap cells min/med/max",
              "arrow lap s min/med/max", "curves", "checkpoints", "hairpins", "distinct");
  for (const auto& style : trackgen::TextureStyles) {
    choices.textureSet = std::string(style.set);
    Spread lap, time, curves, checks, hairpins;
    std::set<std::string> roads;
    int proven = 0;
    for (int s = 1; s <= seeds; ++s) {
      // Every size and difficulty in turn.
      choices.difficulty = static_cast<trackgen::Difficulty>(s % 3);
      // Nine seeds in a row cover the nine pairs: seed 5 is hard (5 % 3 = 2) and medium sized (5 /
      // 3 = 1).
      choices.size = static_cast<trackgen::TrackSize>((s / 3) % 3);
      trackgen::GeneratedTrack t = trackgen::GenerateLayout(static_cast<uint64_t>(s), choices);
      // Counted for every layout, proven or not: 19 different keys from 20 seeds print as 95%
      // distinct.
      roads.insert(trackgen::RoadKey(t.source));
      lap.Add(t.figures.lapCells);
      curves.Add(t.figures.curves);
      checks.Add(t.figures.checkpoints);
      hairpins.Add(t.figures.hairpins);
      const trackgen::Proof p = trackgen::ProveTrack(game, t);
      // A failed proof adds no lap time, so that column's figures can rest on fewer samples than
      // the others.
      if (!p.passed) continue;
      ++proven;
      time.Add(p.authorLaps[0] / 256.0);
    }
    std::printf("%-9s %2d/%-3d %22s %24s %12s %12s %9s %8.0f%%\n", choices.textureSet.c_str(), proven, seeds,
                lap.Text().c_str(), time.Text(1).c_str(), curves.Text().c_str(), checks.Text().c_str(),
                hairpins.Text().c_str(), 100.0 * static_cast<double>(roads.size()) / seeds);
    // Without a flush, piped output could hold the rows back until the end of a long run.
    std::fflush(stdout);
  }
  return 0;
}

// Twelve tracks' menu pictures, four across, over the texture sets in turn.
int Sheet(const fs::path& game, trackgen::Choices choices, uint64_t seed, const fs::path& file) {
  constexpr int kW = 256, kH = 192, kAcross = 4, kDown = 3;
  datagen::Image sheet(kW * kAcross, kH * kDown);
  for (int k = 0; k < kAcross * kDown; ++k) {
    choices.textureSet = std::string(trackgen::TextureStyles[static_cast<size_t>(k) % trackgen::TextureStyles.size()].set);
    choices.difficulty = static_cast<trackgen::Difficulty>(k % 3);
    // Track 5 is hard and medium sized; tracks 9 to 11 repeat the small size of 0 to 2.
    choices.size = static_cast<trackgen::TrackSize>((k / 3) % 3);
    int tried = 0;
    // Start seeds lie 1000 apart, so with seed 1 track 3 starts from 3001. The limit of 20 is
    // fixed here; --tries has no effect on a sheet.
    auto t = trackgen::GenerateProvenTrack(game, seed + static_cast<uint64_t>(k) * 1000, choices, 20, &tried);
    if (!t) {
      std::fprintf(stderr, "trackgen: no track from seed %llu after %d tries\n",
                   static_cast<unsigned long long>(seed + k * 1000), tried);
      // One missing track abandons the whole sheet, and no file is written.
      return 1;
    }
    Report(*t);
    const datagen::Image pic = datagen::TrackPicture(t->track.source);
    // Copies the picture into its slot: track 6 goes to column 2, row 1, at pixel (512, 192).
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) sheet.At((k % kAcross) * kW + x, (k / kAcross) * kH + y) = pic.At(x, y);
  }
  const auto png = sheet.Png();
  if (auto written = platform::WriteFileAtomically(file, png); !written) {
    std::fprintf(stderr, "trackgen: %s: %s\n", file.string().c_str(), written.Reason().c_str());
    return 1;
  }
  std::printf("trackgen: wrote %s\n", file.string().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path game, out, sheet;
  uint64_t seed = 1;
  int tries = 20, variety = 0;
  bool force = false;
  std::string name;
  trackgen::Choices choices;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      // The one option without a value, so it must be handled before the check for a following
      // argument.
      if (arg == "--force") {
        force = true;
        continue;
      }
      // Catches a last option with its value missing. An unknown option followed by something gets
      // past here and ends in the final else.
      if (i + 1 >= argc) return Usage();
      const std::string value = argv[++i];
      if (arg == "--game") game = value;
      else if (arg == "--out") out = value;
      else if (arg == "--sheet") sheet = value;
      else if (arg == "--seed") seed = std::stoull(value);
      else if (arg == "--tries") tries = std::stoi(value);
      else if (arg == "--variety") variety = std::stoi(value);
      else if (arg == "--name") name = value;
      else if (arg == "--texture") choices.textureSet = value;
      else if (arg == "--size") {
        auto v = trackgen::SizeNamed(value);
        if (!v) return Usage();
        choices.size = *v;
      } else if (arg == "--difficulty") {
        auto v = trackgen::DifficultyNamed(value);
        if (!v) return Usage();
        choices.difficulty = *v;
      } else if (arg == "--buildings" || arg == "--trees") {
        auto v = trackgen::AmountNamed(value);
        if (!v) return Usage();
        (arg == "--trees" ? choices.trees : choices.buildings) = *v;
      } else {
        return Usage();
      }
    }
  } catch (const std::exception&) {
    // std::stoull and std::stoi throw on text that is no number or is out of range; that counts as
    // bad use.
    return Usage();
  }
  if (game.empty() || tries < 1) return Usage();
  try {
    // A positive --variety wins over --sheet, and both ignore --name, --out and --force. Zero or
    // less falls through to the next mode.
    if (variety > 0) return Variety(game, choices, variety);
    if (!sheet.empty()) return Sheet(game, choices, seed, sheet);
    const auto started = std::chrono::steady_clock::now();
    int tried = 0;
    auto t = trackgen::GenerateProvenTrack(game, seed, choices, tries, &tried);
    // The time covers generation and proof, not the writing below.
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (!t) {
      std::fprintf(stderr, "trackgen: no track passed its proof in %d tries from seed %llu\n", tried,
                   static_cast<unsigned long long>(seed));
      return 1;
    }
    Report(*t);
    if (name.empty()) name = t->track.source.name;
    const fs::path maps = out.empty() ? game / "Maps" : out;
    fs::create_directories(maps);
    // Checked only now because the default name comes from the generated track.
    if (!force && fs::exists(maps / (name + ".race_map"))) {
      std::fprintf(stderr, "trackgen: %s already has a track \"%s\" (--name gives another, --force replaces it)\n",
                   maps.string().c_str(), name.c_str());
      return 1;
    }
    // An empty string means success.
    if (const std::string error = trackgen::WriteProvenTrack(maps, name, *t); !error.empty()) {
      std::fprintf(stderr, "trackgen: %s\n", error.c_str());
      return 1;
    }
    std::printf("trackgen: wrote \"%s\" into %s in %.0f ms\n", name.c_str(), maps.string().c_str(), ms);
  } catch (const std::exception& e) {
    // Exceptions from the three modes, create_directories included, end here as exit code 1 rather
    // than the 2 of bad arguments.
    std::fprintf(stderr, "trackgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
