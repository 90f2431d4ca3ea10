#include "launcher/shell/main_menu.h"
#include "launcher/shell/shared_tracks.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <system_error>
#include <thread>
#include <utility>

#include "launcher/records/ghosts.h"
#include "launcher/records/medals.h"
#include "launcher/records/records.h"
#include "launcher/records/shared_laps.h"
#include "launcher/records/track_of_the_day.h"
#include "launcher/shell/settings.h"
#include "platform/system/files.h"
#include "shared/launch_stamp.h"
#include "shared/race_ini.h"
#include "shared/race_result.h"
#include "shared/le_bytes.h"
#include "shared/record_slot.h"
#include "shared/settings_line.h"

namespace dravo::launcher {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view TrackExtension = ".race_map";

bool EndsWithIgnoringCase(const std::string& s, std::string_view tail) {
  if (s.size() < tail.size()) return false;
  return shared::LowerAscii(s.substr(s.size() - tail.size())) == tail;
}

double SecondsSinceMidnight(const LauncherPlatform& p) {
  if (p.secondsSinceMidnight) return p.secondsSinceMidnight();
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
}

// Seconds on the platform's monotonic clock.
double Seconds(platform::Clock& clock) {
  return static_cast<double>(clock.Counter()) / static_cast<double>(clock.Frequency());
}

}  // namespace

int TrackFreeFromLevel(const std::string& trackName) {
  if (TrackOfTheDayDate(trackName)) return 0;  // every player's, from the start
  const std::string name = shared::LowerAscii(trackName);
  for (int level = 0; level < static_cast<int>(LevelTasks.size()); ++level)
    if (name == LevelTasks[level].track) return level;
  return 4;
}

int CarFreeFromLevel(int car) {
  static constexpr std::array<int, 3> freeFrom = {0, 2, 3};
  return car >= 0 && car < 3 ? freeFrom[car] : 4;
}

std::pair<std::string, std::string> StageMessage(int16_t raceStage) {
  switch (raceStage) {
    case 1: return {"Error", "Configuratio"};
    case 2: return {"Error", "Intit Direct3D"};
    case 3: return {"Error", "Load texture"};
    case 5: return {"Error", "Load model"};
    case 6: return {"Error", "Init DirectSound"};
    case 7: return {"Error", "File track is corrupted"};
    default: {
      // The platform's number text: a space before a non-negative number.
      std::string number = raceStage < 0 ? std::to_string(raceStage) : " " + std::to_string(raceStage);
      return {"UNS Error" + number, ""};
    }
  }
}

MainMenu::MainMenu(LauncherState& state, const LauncherPlatform& platform, MenuSounds* sounds, MenuHost host)
    : state_(state), platform_(platform), sounds_(sounds), host_(std::move(host)) {}

void MainMenu::ListTracks() {
  tracks_.clear();
  auto maps = platform::ResolveGamePath(platform_.appFolder, "Maps");
  std::error_code ec;
  if (!maps || !fs::is_directory(*maps, ec)) return;
  for (const auto& entry : fs::directory_iterator(*maps, ec)) {
    const std::string file = entry.path().filename().string();
    if (entry.is_regular_file(ec) && file.size() > TrackExtension.size() &&
        EndsWithIgnoringCase(file, TrackExtension))
      tracks_.push_back(file.substr(0, file.size() - TrackExtension.size()));
  }
  std::sort(tracks_.begin(), tracks_.end(), [](const std::string& a, const std::string& b) {
    const std::string la = shared::LowerAscii(a), lb = shared::LowerAscii(b);
    return la != lb ? la < lb : a < b;
  });
}

void MainMenu::Load() {
  LoadSettings(state_, platform_.appFolder);
  // The options' controls take their values before the menu counts as
  // loaded, so setting them makes no sound.
  if (host_.settingsLoaded) host_.settingsLoaded();
  if (platform_.prepareTrackOfTheDay) {
    const std::string error = platform_.prepareTrackOfTheDay(platform_.appFolder);
    if (!error.empty()) dayMessage_ = {"No track of the day:", error};
  }
  ListTracks();
  MedalBookLoad medals = LoadMedalBook(platform_.appFolder);
  medals_ = std::move(medals.book);
  medalsWritable_ = medals.mayWrite;
  if (!medals.message[0].empty()) medalsMessage_ = medals.message;  // a message not yet told stays
  view_.focusedTile = -1;
  SelectTrack(0);
  SelectCar(0);
  SetTaskMode(false);
  menuLoaded_ = true;
}

void MainMenu::Activate() {
  if (view_.focusedTile != -1) return;
  FocusTile(0);
  // A damaged medals file, told before the race result may earn a new medal.
  if (!medalsMessage_[0].empty())
    Message(std::exchange(medalsMessage_[0], ""), std::exchange(medalsMessage_[1], ""));
  if (!dayMessage_[0].empty()) Message(std::exchange(dayMessage_[0], ""), std::exchange(dayMessage_[1], ""));
  ReadRaceResult();
  if (ended_) return;
  if (state_.progressLevel == 4) view_.labEditorVisible = true;
}

std::string MainMenu::ShownTrack() const {
  if (state_.selectedTrack < 0 || state_.selectedTrack >= static_cast<int>(tracks_.size())) return {};
  return tracks_[static_cast<size_t>(state_.selectedTrack)];
}

bool MainMenu::TrackLocked() const {
  // With no track to show there is nothing to race.
  if (tracks_.empty()) return true;
  return TrackFreeFromLevel(ShownTrack()) > state_.progressLevel;
}

bool MainMenu::CarLocked() const { return CarFreeFromLevel(state_.selectedCar) > state_.progressLevel; }

void MainMenu::SelectTrack(int index) {
  state_.selectedTrack = static_cast<int16_t>(index);
  const std::string name = ShownTrack();
  view_.labTrack = name;
  view_.trackPicture.clear();
  if (!name.empty()) {
    auto picture = platform::ResolveGamePath(platform_.appFolder, "Maps\\" + name + ".jpg");
    std::error_code ec;
    if (picture && fs::is_regular_file(*picture, ec)) view_.trackPicture = *picture;
  }
  ShowTrackRecord();
  ShowMedals();
  view_.picLocked = TrackLocked();
}

void MainMenu::SelectCar(int index) {
  state_.selectedCar = static_cast<int16_t>(((index % 3) + 3) % 3);
  state_.carName = CarNames[static_cast<size_t>(state_.selectedCar)];
  view_.carLocked = CarLocked();
  view_.labCar = state_.carName;
  if (host_.showCar) host_.showCar(state_.selectedCar, platform_.appFolder / "Cars" / state_.carName, view_.carLocked);
  ShowTrackRecord();
  ShowMedals();
}

void MainMenu::ShowTrackRecord() {
  const std::string name = ShownTrack();
  auto record = name.empty() ? std::nullopt
                             : ReadRecord(platform_.appFolder, "\\Maps\\" + name + ".race_map", state_.selectedCar + 1);
  const int car = state_.selectedCar + 1;
  view_.watchRecordLap = !name.empty() && HasRecordLapReplay(platform_.appFolder, name, car);
  view_.watchLastRace = !name.empty() && LastRaceWasOn(platform_.appFolder, name, car);
  const auto imported = name.empty() ? std::nullopt : ImportedLapOf(platform_.appFolder, name, car);
  view_.labImported = imported ? "Imported ghost: " + imported->holder + " " + TimeToText(imported->lapTime) : "";
  if (!record) {
    view_.labRecName = "by ";
    view_.labRecVal = "";
    return;
  }
  view_.labRecName = "by " + record->name;
  view_.labRecVal = TimeToText(record->time);
}

void MainMenu::ShowMedals() {
  const std::string name = ShownTrack();
  const int car = state_.selectedCar + 1;
  view_.medalTargets.clear();
  view_.labMedal.clear();
  view_.labMedalCount = "Medals: " + std::to_string(medals_.Count());
  const auto targets = name.empty() ? std::nullopt : ReadMedalTargets(platform_.appFolder, name, car);
  if (!targets) return;
  const shared::Medal best = medals_.Best(name, car);
  for (const shared::MedalRule& rule : shared::MedalRules)
    view_.medalTargets.push_back(
        {rule.medal, std::string(rule.title), TimeToText(targets->Of(rule.medal)), best >= rule.medal});
  const shared::MedalRule* earned = shared::RuleOf(best);
  view_.labMedal = earned ? "Your medal: " + std::string(earned->title) : "No medal yet";
}

int MainMenu::FindTrack(const std::string& name) const {
  int index = -1;
  const std::string wanted = shared::LowerAscii(name);
  for (size_t i = 0; i < tracks_.size(); ++i)
    if (shared::LowerAscii(tracks_[i]) == wanted) index = static_cast<int>(i);
  return index;
}

void MainMenu::SetTaskMode(bool on) {
  if (!on) {
    state_.taskMode = false;
    return;
  }
  if (state_.progressLevel >= 0 && state_.progressLevel < 4) {
    const LevelTask& task = LevelTasks[static_cast<size_t>(state_.progressLevel)];
    SelectCar(task.car);
    const int index = FindTrack(task.track);
    if (index < 0) {
      // The level's track is not installed: there is no task to race.
      state_.taskMode = false;
      return;
    }
    SelectTrack(index);
    state_.taskMode = true;
    return;
  }
  const bool cleared = platform_.dialogs && platform_.dialogs->ShowBonus();
  if (cleared) state_.progressLevel = 0;
  view_.labEditorVisible = true;
  if (state_.progressLevel == 0) {
    view_.labEditorVisible = false;
    const int alpine = FindTrack("alpine");
    if (alpine >= 0) SelectTrack(alpine);
    SelectCar(0);
    SaveSettingsOrSayWhy();
  }
  SetTaskMode(false);
}

void MainMenu::FocusTile(int index) {
  if (index < 0 || index >= TileCount) return;
  if (host_.giveFocus) host_.giveFocus(index);
  TileFocused(index);
  if (index == view_.focusedTile) return;
  if (sounds_) sounds_->PlayMove();
  for (int i = 0; i < TileCount; ++i) view_.selected[static_cast<size_t>(i)] = i == index;
  view_.focusedTile = static_cast<int16_t>(index);
}

void MainMenu::TileFocused(int tile) {
  if (tile < 0 || tile >= TileCount) return;
  view_.labMsg[0] = TileHints[static_cast<size_t>(tile)].line1;
  view_.labMsg[1] = TileHints[static_cast<size_t>(tile)].line2;
}

void MainMenu::TileHovered(int tile) { FocusTile(tile); }

void MainMenu::TileKey(int /*tile*/, int virtualKey) {
  // Always relative to the highlighted tile, whichever tile reported the key.
  const int f = view_.focusedTile;
  switch (virtualKey) {
    case 37:  // Left
    case 38:  // Up
      FocusTile((f + 8 + TileCount) % TileCount);
      break;
    case 39:  // Right
    case 40:  // Down
    case 9:   // Tab
      FocusTile((f + 1 + TileCount) % TileCount);
      break;
    case 13:  // Enter
    case 32:  // Space
      if (f >= 0) TileClicked(f);
      break;
    case 'R':
      WatchReplay(shared::ReplayToWatch::Record);
      break;
    case 'L':
      WatchReplay(shared::ReplayToWatch::Last);
      break;
    default:
      break;
  }
}

void MainMenu::TileClicked(int tile) {
  if (!view_.enabled || ended_) return;
  if (sounds_) sounds_->PlayClick();
  const int n = static_cast<int>(tracks_.size());
  switch (tile) {
    case 0:
      SetTaskMode(false);
      LaunchRace();
      break;
    case 1: {
      const bool hasTask = state_.progressLevel < 4;
      SetTaskMode(true);
      if (!state_.taskMode) {
        // Below level 4 that means the task's track is missing from Maps.
        if (hasTask) Message(Unavailable, "");
        break;
      }
      // The task's track and car are on the menu behind the dialog.
      Changed();
      const int level = state_.progressLevel;
      const std::string task = "Laps: " + std::to_string(level + 2) + ", time to beat: " +
                               TimeToText(state_.controlTimes[static_cast<size_t>(level)]);
      const bool start = platform_.dialogs ? platform_.dialogs->ShowTask(view_.labTrack, view_.labCar, task) : true;
      state_.taskMode = start;
      if (state_.taskMode) LaunchRace();
      break;
    }
    case 2:
      if (platform_.dialogs) platform_.dialogs->ShowOptions();
      break;
    case 3:
      if (platform_.dialogs) platform_.dialogs->ShowAbout();
      break;
    case 4:
      CloseForExit();
      End();
      break;
    case 5:
      if (n > 0) SelectTrack((state_.selectedTrack - 1 + n) % n);
      SetTaskMode(false);
      break;
    case 6:
      if (n > 0) SelectTrack((state_.selectedTrack + 1 + n) % n);
      SetTaskMode(false);
      break;
    case 7:
      SelectCar(state_.selectedCar - 1);
      SetTaskMode(false);
      break;
    case 8:
      SelectCar(state_.selectedCar + 1);
      SetTaskMode(false);
      break;
    default:
      break;
  }
}

void MainMenu::Changed() {
  if (host_.viewChanged) host_.viewChanged();
}

void MainMenu::Message(const std::string& a, const std::string& b) {
  Changed();
  if (platform_.dialogs) platform_.dialogs->ShowMessage(a, b);
}

void MainMenu::End() {
  ended_ = true;
  if (host_.endLauncher) host_.endLauncher();
}

void MainMenu::CloseForExit() {
  if (host_.closePreview) host_.closePreview();
  if (sounds_ && platform_.clock) sounds_->Close(*platform_.clock);
}

void MainMenu::LaunchRace() {
  if (TrackLocked() || CarLocked()) {
    Message(Unavailable, "");
    return;
  }
  StartRace(shared::ReplayToWatch::None);
}

void MainMenu::WatchReplay(shared::ReplayToWatch which) {
  if (!view_.enabled || ended_) return;
  const bool offered = which == shared::ReplayToWatch::Record  ? view_.watchRecordLap
                       : which == shared::ReplayToWatch::Last ? view_.watchLastRace
                                                              : false;
  if (!offered) return;
  if (sounds_) sounds_->PlayClick();
  StartRace(which);
}

void MainMenu::StartRace(shared::ReplayToWatch replay) {
  const int second = shared::SecondsOfDay(std::chrono::system_clock::now());
  if (auto written = WriteRaceSettings(state_, platform_.appFolder, ShownTrack(), second, replay); !written) {
    Message("The race was not started:", "race.ini: " + written.Reason());
    return;
  }
  const fs::path race = platform_.Programs() / platform::ProgramFileName("race");
  CloseForExit();
  if (platform_.folderLock) platform_.folderLock->Release();  // the race's now
  if (!platform_.starter || !platform_.starter->Start(race, "")) {
    // Nobody will read the settings: take them back, so that the next start
    // does not mistake them for a race result.
    if (auto ini = platform::ResolveGamePath(platform_.appFolder, shared::RaceIniFileName)) {
      std::error_code ec;
      fs::remove(*ini, ec);
    }
    Message("Cannot start the race", race.filename().string());
  }
  End();
}

void MainMenu::WebLinkClicked() {
  if (platform_.openUrl) platform_.openUrl(MakerWebAddress);
}

void MainMenu::ImportClicked() {
  if (!view_.enabled || !platform_.dialogs) return;
  const auto file = platform_.dialogs->ChooseTrackFile();
  Changed();
  if (file) ImportTrack(*file);
}

void MainMenu::ImportTrack(const fs::path& file) {
  if (!view_.enabled || !platform_.dialogs) return;
  Changed();
  const std::string name = ImportTrackFile(platform_.appFolder, file, *platform_.dialogs, platform_.proveLap);
  if (name.empty()) {
    // Nothing new to list; a lap imported for the shown pair shows.
    ShowTrackRecord();
    Changed();
    return;
  }
  ListTracks();
  if (const int index = FindTrack(name); index >= 0) SelectTrack(index);
  Changed();
}

void MainMenu::EditorClicked() {
  const fs::path editor = platform_.Programs() / platform::ProgramFileName("te");
  std::error_code ec;
  if (!fs::is_regular_file(editor, ec)) {
    Message("Track editor", "is not installed");
    return;
  }
  // Seconds since midnight as a single-precision number, written as the
  // general number text with its leading space.
  char number[32];
  std::snprintf(number, sizeof number, " %.7g", static_cast<double>(static_cast<float>(SecondsSinceMidnight(platform_))));
  if (!platform_.starter || !platform_.starter->Start(editor, number)) Message("Track editor", "could not be started");
}

void MainMenu::SaveSettingsOrSayWhy() {
  if (auto saved = SaveSettings(state_, platform_.appFolder); !saved)
    Message("Cannot save Kesh.ini:", saved.Reason());
}

void MainMenu::EarnMedal(const std::string& track, int car, int32_t lap) {
  const auto targets = ReadMedalTargets(platform_.appFolder, track, car);
  if (!targets) return;
  const shared::Medal medal = shared::MedalForLap(*targets, lap);
  if (medal <= medals_.Best(track, car)) return;  // never a worse one, nor the same again
  if (!medalsWritable_) {
    Message("The medal was not saved:", "the medals file is damaged");
    return;
  }
  // Shown only once it is on the disk: a medal the next start would not know is no medal.
  MedalBook earned = medals_;
  if (!earned.Earn(track, car, medal)) return;
  if (auto written = SaveMedalBook(earned, platform_.appFolder); !written) {
    Message("The medal was not saved:", written.Reason());
    return;
  }
  medals_ = std::move(earned);
}

void MainMenu::ReadRaceResult() {
  auto file = platform::ResolveGamePath(platform_.appFolder, shared::RaceIniFileName);
  if (!file) return;
  // Without a result (or with the empty file of an earlier start) nothing
  // follows, so the menu answers at once.
  std::error_code ec;
  const auto size = fs::file_size(*file, ec);
  if (ec || size == 0) return;

  // From here until the result is handled the menu takes no input: a race
  // started now would write its settings where the result lies, and they
  // would be taken for it (or deleted with it).
  view_.enabled = false;
  Changed();
  // A short pause with the window's events running, so the menu is drawn
  // before the first dialog appears.
  if (platform_.clock) {
    const double t0 = Seconds(*platform_.clock);
    while (std::fabs(Seconds(*platform_.clock) - t0) <= 0.2) {
      if (platform_.pumpEvents) platform_.pumpEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  HandleRaceResult(*file);
  if (ended_) return;
  view_.enabled = true;
  Changed();
  // Disabling the tiles took the keyboard focus from the highlighted one,
  // and no dialog may have come to hand it back.
  if (host_.giveFocus && view_.focusedTile >= 0) host_.giveFocus(view_.focusedTile);
}

void MainMenu::HandleRaceResult(const fs::path& file) {
  auto bytes = platform::ReadFileBytes(file);
  // The result is consumed before any dialog: a crash or a forced end while
  // a dialog is up does not repeat it.
  std::error_code ec;
  fs::remove(file, ec);
  if (!bytes || bytes->size() < 2) return;
  const std::vector<uint8_t>& b = *bytes;
  const std::string trackPath(b.begin() + std::min(b.size(), shared::RaceResultHeaderSize), b.end());
  // The raced track file's key; the record step needs the file inside Maps,
  // without it the rest of the result still counts.
  const std::optional<int16_t> trackKey = ReadTrackKey(platform_.appFolder, trackPath);
  // A test drive's result, left by a race whose editor never came back:
  // its laps count for nothing and it ends with no dialog (race_result.h).
  if (shared::IsTestDriveResult(b, trackKey.value_or(0))) return;
  const int16_t stage = shared::Le16(b, 0);
  if (stage != 0) {
    auto [line1, line2] = StageMessage(stage);
    Message(line1, line2);
    CloseForExit();
    End();
    return;
  }
  if (b.size() < 24) return;
  const int16_t carType = shared::Le16(b, 2);
  shared::RecordSlot block{};
  std::copy_n(b.begin() + 4, 16, block.begin());
  const int32_t totalTime = shared::Le32(b, 20);

  if (trackKey) {
    std::string name;
    int32_t bestLap = 0;
    shared::DecodeRecordSlot(block, *trackKey, name, bestLap);
    if (name != shared::RaceResultBlockName) {  // damaged or foreign: ignored, and so is its ghost
      SettleGhostCandidate(platform_.appFolder, trackPath, carType, *trackKey, std::nullopt);
      return;
    }
    if (carType >= 1 && carType <= 3) {
      auto update = UpdateRecord(
          platform_.appFolder, trackPath, carType, bestLap,
          [this] { return platform_.dialogs ? platform_.dialogs->AskRecordName() : std::string("Player"); },
          state_.recordHolder);
      // The race's ghost candidate goes with the record: kept with it, removed without it.
      SettleGhostCandidate(platform_.appFolder, trackPath, carType, *trackKey,
                           update.rewritten ? std::optional<int32_t>(bestLap) : std::nullopt);
      if (update.failedWrite) Message("The new record was not saved:", update.failedWrite->Reason());
      // The medal goes to the track as the menu lists it.
      const std::string file(*shared::FileDirectlyInMaps(trackPath));
      if (EndsWithIgnoringCase(file, TrackExtension)) {
        const std::string raced = file.substr(0, file.size() - TrackExtension.size());
        const int index = FindTrack(raced);
        EarnMedal(index >= 0 ? tracks_[static_cast<size_t>(index)] : raced, carType, bestLap);
      }
    }
  }

  if (totalTime > 0) {
    const int level = state_.progressLevel;
    if (level >= 0 && level < 4) {
      const int32_t control = state_.controlTimes[static_cast<size_t>(level)];
      if (platform_.dialogs) platform_.dialogs->ShowRaceResult(TimeToText(totalTime), TimeToText(control));
      if (totalTime < control) {
        Message("Good race,", ProgressMessages[static_cast<size_t>(level)]);
        state_.progressLevel = static_cast<int16_t>(level + 1);
      }
    } else if (platform_.dialogs) {
      // No task at the last level: the time alone.
      platform_.dialogs->ShowRaceResult(TimeToText(totalTime), "");
    }
  }

  // Back to the raced track and car: "\Maps\" + name + ".race_map".
  if (trackPath.size() > 6 + TrackExtension.size()) {
    const std::string name = trackPath.substr(6, trackPath.size() - 6 - TrackExtension.size());
    const int index = FindTrack(name);
    if (index >= 0) SelectTrack(index);
  }
  if (carType >= 1 && carType <= 3) SelectCar(carType - 1);
  SaveSettingsOrSayWhy();
}

}  // namespace dravo::launcher
