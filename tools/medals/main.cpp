// medals: writes the medal targets of every track of data/tracks into the
// game folder, Maps/<track>.medals, from the good autopilot's laps on the
// compiled track (so datagen runs first). A file is written only when its
// bytes change. Prints each car's author lap and targets.
//   medals --game <game folder> --data <data folder>
// Exit code 0 when every file was written (a car the autopilot could not lap
// gets no targets, and a warning), 1 on a failure, 2 on bad use.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common.h"
#include "medal_times.h"
#include "shared/race_time.h"
#include "track.h"

namespace {

namespace fs = std::filesystem;
using namespace dravo;

int Usage() {
  std::fprintf(stderr, "usage: medals --game <game folder> --data <data folder>\n");
  return 2;
}

std::vector<std::string> TrackNames(const fs::path& data) {
  std::vector<fs::path> sources;
  for (const auto& e : fs::directory_iterator(data / "tracks"))
    if (e.path().extension() == ".track") sources.push_back(e.path());
  std::sort(sources.begin(), sources.end());
  std::vector<std::string> names;
  for (const fs::path& p : sources) {
    std::ifstream in(p, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) throw std::runtime_error("cannot read " + p.string());
    names.push_back(datagen::ParseTrack(text, p.filename().string()).name);
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path game, data;
  for (int i = 1; i < argc; ++i) {
    if (i + 1 >= argc) return Usage();
    if (!std::strcmp(argv[i], "--game"))
      game = argv[++i];
    else if (!std::strcmp(argv[i], "--data"))
      data = argv[++i];
    else
      return Usage();
  }
  if (game.empty() || data.empty()) return Usage();

  try {
    const std::vector<std::string> tracks = TrackNames(data);
    // Every track and car is driven on its own: side by side on the machine's cores.
    std::vector<std::array<medals::AuthorDrive, 3>> drives(tracks.size());
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto worker = [&] {
      for (size_t job; (job = next++) < tracks.size() * 3;) {
        try {
          drives[job / 3][job % 3] =
              medals::DriveAuthorLaps(game, tracks[job / 3], static_cast<int>(job % 3) + 1);
        } catch (...) {
          std::lock_guard<std::mutex> lock(failureMutex);
          if (!failure) failure = std::current_exception();
        }
      }
    };
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> pool;
    for (unsigned i = 1; i < threads; ++i) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);

    datagen::OutputDir out(game);
    for (size_t t = 0; t < tracks.size(); ++t) {
      const shared::TrackMedalTargets targets = medals::TargetsFromDrives(game, tracks[t], drives[t]);
      for (size_t car = 0; car < 3; ++car) {
        const auto& drive = drives[t][car];
        if (!targets.cars[car]) {
          std::fprintf(stderr, "medals: warning: %s with the %s has no medals: %s\n", tracks[t].c_str(),
                       std::string(shared::MedalCarNames[car]).c_str(),
                       drive.bestLap ? "its lap is too slow for the time cap" : drive.result.failure.c_str());
          continue;
        }
        const auto& times = *targets.cars[car];
        std::printf("medals: %-14s %-7s best lap %6d", tracks[t].c_str(),
                    std::string(shared::MedalCarNames[car]).c_str(), *drive.bestLap);
        for (size_t i = 0; i < shared::MedalRules.size(); ++i)
          std::printf("  %s %s", std::string(shared::MedalRules[i].name).c_str(),
                      shared::TimeToText(times.target[i]).c_str());
        std::printf("\n");
      }
      const std::string text = shared::FormatMedalTargets(targets, tracks[t]);
      out.Write("Maps/" + tracks[t] + std::string(shared::MedalTargetsExtension),
                datagen::Bytes(text.begin(), text.end()));
    }
    std::printf("medals: %zu tracks, %d files written, %d unchanged\n", tracks.size(), out.written(),
                out.unchanged());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "medals: %s\n", e.what());
    return 1;
  }
  return 0;
}
