// The main menu's rules: the nine tiles, track and car choice with their
// locks, the task of each level, the race start and the return from a race.
// No window here: the Qt menu (shell/main_menu_window.h) forwards its events
// to MainMenu and redraws from MenuView; tests drive MainMenu directly.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "launcher/launcher.h"
#include "launcher/records/medals.h"
#include "launcher/shell/dialogs.h"
#include "launcher/widgets/menu_sounds.h"

namespace dravo::launcher {

inline constexpr int TileCount = 9;
inline constexpr const char* Unavailable = "Недоступно";
// The maker's web page, opened by the link at the bottom of the menu.
inline constexpr const char* MakerWebAddress = "https://dravo.example.org/";

struct TileHint {
  const char* line1;
  const char* line2;
};
inline constexpr std::array<TileHint, TileCount> TileHints = {{
    {"Race and set", "new lap record"},
    {"Race and win", "next bonus"},
    {"Graphics, sound and", "control settings"},
    {"About us", ""},
    {"Are you sure?", ""},
    {"Choose track", ""},
    {"Choose track", ""},
    {"Choose car", ""},
    {"Choose car", ""},
}};

// The progress level from which a track (by lower-case name) or car is free.
int TrackFreeFromLevel(const std::string& trackName);
int CarFreeFromLevel(int car);

struct LevelTask {
  int car;            // 0..2
  const char* track;  // as listed in Maps
  int laps;
};
// Tasks of levels 0..3; level 4 has none.
inline constexpr std::array<LevelTask, 4> LevelTasks = {{
    {0, "alpine", 2},
    {0, "desert", 3},
    {1, "summer day", 4},
    {2, "frost and sun", 5},
}};

// Second line of the "Good race," message by the level before the raise.
inline constexpr std::array<const char*, 4> ProgressMessages = {
    "new track available", "new track & car available", "new track & car available", "BIG BONUSE: TRACK EDIT"};

// The start-up failure message for a race stage other than 0.
std::pair<std::string, std::string> StageMessage(int16_t raceStage);

// One medal target of the shown track and car, as the menu lists it.
struct MedalTarget {
  shared::Medal medal = shared::Medal::None;
  std::string title;    // "Gold"
  std::string time;     // time text
  bool earned = false;  // this medal or a better one is the player's
  bool operator==(const MedalTarget&) const = default;
};

// What the menu window shows; redrawn from after every call into MainMenu.
struct MenuView {
  std::string labTrack, labCar, labRecVal, labRecName;
  // The shown track and car's medal targets, best first; empty when the pair
  // has none (no targets file, a damaged one, or one for another version of
  // the track).
  std::vector<MedalTarget> medalTargets;
  std::string labMedal;       // the best medal earned on the pair ("Your medal: Gold", "No medal yet")
  std::string labMedalCount;  // medals earned on every pair ("Medals: 3")
  std::array<std::string, 2> labMsg;
  std::filesystem::path trackPicture;  // Maps/<track>.jpg, empty when missing
  bool picLocked = false;              // the lock banner over the track picture
  bool carLocked = false;              // the preview's banner
  bool labEditorVisible = false;
  // The shown track and car's replays the menu offers to watch (R, L; the
  // controller's X, Y), and the imported lap to race against ("Imported
  // ghost: Anna 0:41.20"; empty when the pair has none).
  bool watchRecordLap = false;
  bool watchLastRace = false;
  std::string labImported;
  bool enabled = true;  // false while a race result is processed
  int16_t focusedTile = -1;
  std::array<bool, TileCount> selected{};
};

// What the menu asks of its window. Every member may be left empty.
struct MenuHost {
  std::function<void(int tile)> giveFocus;  // keyboard focus to the tile
  // The car the preview shows: selectedCar 0..2, mesh path without extension.
  std::function<void(int car, const std::filesystem::path& meshBase, bool locked)> showCar;
  std::function<void()> closePreview;  // before a race starts or the launcher quits
  std::function<void()> endLauncher;   // the launcher ends after this call returns
  // The view changed in the middle of a call that goes on to show a dialog:
  // redraw now, so the player sees the menu as it is behind the dialog.
  std::function<void()> viewChanged;
  // Kesh.ini has been read into the state: the options' controls take it
  // (while the menu is not yet loaded, so silently).
  std::function<void()> settingsLoaded;
};

class MainMenu {
 public:
  MainMenu(LauncherState& state, const LauncherPlatform& platform, MenuSounds* sounds, MenuHost host);

  // The load handler's part after the windows exist: reads Kesh.ini, lists
  // the tracks, shows the first track and car. Sets menuLoaded last.
  void Load();
  // The first activation of the window: focus on tile 0, then the result of
  // the race that has just ended.
  void Activate();

  // Tile events.
  void TileFocused(int tile);  // the tile got the keyboard focus: hint lines
  void TileClicked(int tile);  // activation
  void TileHovered(int tile);  // FocusTile
  void TileKey(int tile, int virtualKey);
  // The two links at the bottom.
  void WebLinkClicked();
  void EditorClicked();
  // Ctrl+I: a track file chosen by the player is imported (ImportTrack).
  void ImportClicked();
  // Imports a sent track file (shared_tracks.h ImportTrackFile: the player
  // is told why a file is refused and asked on a clash); an imported track
  // joins the list and is shown.
  void ImportTrack(const std::filesystem::path& file);

  void SelectTrack(int index);
  void SelectCar(int index);  // any index from -1 to 3: car (index + 3) mod 3
  int FindTrack(const std::string& name) const;  // last match, any letter case; -1 when none
  void SetTaskMode(bool on);
  void FocusTile(int index);
  void ShowTrackRecord();  // also the replays to watch and the imported lap
  void ShowMedals();  // the shown pair's targets and medal, and the count
  void LaunchRace();
  // Starts the race program to play the shown track and car's record lap or
  // last race, when the menu offers it (nothing otherwise).
  void WatchReplay(shared::ReplayToWatch which);
  void ReadRaceResult();

  const MenuView& view() const { return view_; }
  const std::vector<std::string>& tracks() const { return tracks_; }  // names, alphabetical
  const bool& menuLoaded() const { return menuLoaded_; }
  bool ended() const { return ended_; }

 private:
  std::string ShownTrack() const;
  bool TrackLocked() const;
  bool CarLocked() const;
  void Message(const std::string& a, const std::string& b);
  void HandleRaceResult(const std::filesystem::path& file);
  // Keeps the medal a best lap of `lap` ticks earns on the track and car
  // (1..3), when it is better than the one the player has.
  void EarnMedal(const std::string& track, int car, int32_t lap);
  void SaveSettingsOrSayWhy();
  void Changed();
  void End();
  void CloseForExit();
  // Writes race.ini (a race to drive, or a replay to watch) and starts the race program.
  void StartRace(shared::ReplayToWatch replay);
  void ListTracks();

  LauncherState& state_;
  const LauncherPlatform& platform_;
  MenuSounds* sounds_;
  MenuHost host_;
  MenuView view_;
  std::vector<std::string> tracks_;
  MedalBook medals_;
  bool medalsWritable_ = true;                // false while a damaged medals file could not be moved aside
  std::array<std::string, 2> medalsMessage_;  // told at the first activation, when not empty
  std::array<std::string, 2> dayMessage_;     // the track of the day could not be made: told then too
  bool menuLoaded_ = false;
  bool ended_ = false;
};

}  // namespace dravo::launcher
