// A launcher on a scratch application folder: copies of the shipped tracks,
// a manual clock, a recording process starter, scripted dialogs and a sound
// device that counts what was played. One per test case.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "launcher/launcher.h"
#include "launcher/support/counting_sound.h"
#include "launcher/records/lap_proof.h"
#include "launcher/shell/dialogs.h"
#include "platform/system/clock.h"
#include "platform/system/files.h"
#include "platform/system/process.h"
#include "platform/sound/sound.h"
#include "shared/le_bytes.h"
#include "shared/record_slot.h"

namespace dravo::launcher::testing {

// Launches nothing: each request is noted in calls and answered with succeed. A request is
// recorded even when succeed is false, so a test can check what was attempted when starting fails.
class RecordingStarter final : public platform::ProcessStarter {
 public:
  struct Call {
    std::filesystem::path program;
    std::string argument;
  };
  bool Start(const std::filesystem::path& program, const std::string& argument) override {
    calls.push_back({program, argument});
    return succeed;
  }
  std::vector<Call> calls;
  bool succeed = true;
};

// platform holds pointers to the starter, clock and dialogs of this same object, and openUrl
// captures this, so a LauncherFolder must not be copied or moved and has to outlive the launcher
// that uses it.
class LauncherFolder {
 public:
  // `tracks`: names of shipped tracks to copy into Maps (with their pictures).
  explicit LauncherFolder(const std::vector<std::string>& tracks = {"alpine", "desert", "summer day",
                                                                     "frost and sun", "lakeside"}) {
    namespace fs = std::filesystem;
    // The test info is null outside a running test, so the folder can be created only from within
    // one.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterised tests have slashes in their names, which would otherwise turn into extra
    // folder levels.
    for (char& c : name)
      if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    // The process id keeps test programs that run at the same time apart.
    folder = fs::temp_directory_path() / ("dravo_launcher_" + std::to_string(::getpid())) / name;
    fs::remove_all(folder);
    fs::create_directories(folder / "Maps");
    const fs::path game = DRAVO_GAME_DIR;
    for (const std::string& t : tracks) {
      // A missing track throws and fails the test, while a missing picture is ignored through the
      // error code below.
      fs::copy_file(game / "Maps" / (t + ".race_map"), folder / "Maps" / (t + ".race_map"));
      std::error_code ec;
      fs::copy_file(game / "Maps" / (t + ".jpg"), folder / "Maps" / (t + ".jpg"), ec);
    }
    platform.appFolder = folder;
    platform.starter = &starter;
    platform.clock = &clock;
    platform.dialogs = &dialogs;
    // 45296.5 seconds is 12:34:56.5, from 43200 + 2040 + 56.5.
    platform.secondsSinceMidnight = [] { return 45296.5; };
    platform.proveLap = ProveLapHere;
    platform.openUrl = [this](const std::string& url) {
      urls.push_back(url);
      return true;
    };
  }
  ~LauncherFolder() {
    // With an error code remove_all does not throw on a file it cannot delete, which matters in a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  std::filesystem::path Track(const std::string& name) const { return folder / "Maps" / (name + ".race_map"); }
  std::vector<uint8_t> Bytes(const std::filesystem::path& file) const {
    // A file that cannot be read gives an empty vector, the same as an empty file.
    return platform::ReadFileBytes(file).value_or(std::vector<uint8_t>{});
  }
  int16_t TrackKey(const std::string& name) const { return shared::Le16(Bytes(Track(name)), 18); }

  // A result file as the race program writes it.
  void WriteResult(int16_t stage, int16_t carType, int32_t bestLap, int32_t totalTime,
                   const std::string& trackPath, const std::string& blockName = "BestTime",
                   std::optional<int16_t> key = std::nullopt) {
    std::vector<uint8_t> b;
    shared::PutLe16(b, static_cast<uint16_t>(stage));
    shared::PutLe16(b, static_cast<uint16_t>(carType));
    // Cuts 6 characters of folder prefix and the 9 of ".race_map": a path of 21 characters ending
    // in "alpine.race_map" leaves 21 - 15 = 6, "alpine". The path must have at least 15
    // characters.
    std::string track = trackPath.substr(6, trackPath.size() - 6 - 9);
    // An explicit key wins, which lets a test write a record that does not match its track.
    // Otherwise the track's own key is used, or 0 when there is no such track.
    const int16_t k = key ? *key : (std::filesystem::exists(Track(track)) ? TrackKey(track) : 0);
    auto slot = shared::EncodeRecordSlot(blockName, bestLap, k);
    b.insert(b.end(), slot.begin(), slot.end());
    shared::PutLe32(b, static_cast<uint32_t>(totalTime));
    // The path is written without a length or terminator, so it has to stay the last field.
    b.insert(b.end(), trackPath.begin(), trackPath.end());
    platform::WriteFileBytes(folder / "race.ini", b);
  }

  std::filesystem::path folder;
  LauncherPlatform platform;
  RecordingStarter starter;
  platform::ManualClock clock{1'000'000, 20'000};  // 20 ms per reading: waits end quickly
  ScriptedDialogs dialogs;
  std::vector<std::string> urls;
};

}  // namespace dravo::launcher::testing
