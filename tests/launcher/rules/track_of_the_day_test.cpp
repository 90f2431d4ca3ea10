// The track of the day: one generated track a date, the same for every
// player; always unlocked; older ones go unless the player holds a record on
// them, and no change of the machine's date takes anything earned.
#include "launcher/records/track_of_the_day_maker.h"

#include <gtest/gtest.h>

#include "launcher/records/records.h"
#include "launcher/shell/main_menu.h"
#include "launcher/support/launcher_fixture.h"
#include "shared/medals.h"

namespace dravo::launcher {
namespace {

namespace fs = std::filesystem;
namespace chr = std::chrono;
using testing::LauncherFolder;

constexpr chr::year_month_day Dec(unsigned d) { return chr::year_month_day{chr::year(2026), chr::December, chr::day(d)}; }

// A player's folder with the shipped alpine and the game's texture sets.
struct DayFolder {
  DayFolder() : app({"alpine"}) { fs::create_directory_symlink(fs::path(DRAVO_GAME_DIR) / "Texture", app.folder / "Texture"); }
  fs::path Maps() const { return app.folder / "Maps"; }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Maps())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Copies the files of track `from` as track `to` (the generator is not run again).
  void CopyTrack(const std::string& from, const std::string& to) const {
    for (const char* ext : {".race_map", ".jpg", ".medals"})
      fs::copy_file(Maps() / (from + ext), Maps() / (to + ext));
  }
  bool SetRecord(const std::string& track, int car, int32_t lap) const {
    std::string holder;
    return UpdateRecord(app.folder, "\\Maps\\" + track + ".race_map", car, lap, [] { return std::string("Ann"); },
                        holder)
        .rewritten;
  }
  LauncherFolder app;
};

TEST(TrackOfTheDay, NamesADateAndReadsItBack) {
  EXPECT_EQ(TrackOfTheDayName(Dec(18)), "day 2026-12-18");
  EXPECT_EQ(TrackOfTheDayName(chr::year_month_day{chr::year(2027), chr::March, chr::day(4)}), "day 2027-03-04");
  EXPECT_EQ(TrackOfTheDayDate("day 2026-12-18"), Dec(18));
  for (const char* other : {"alpine", "day 2026-13-01", "day 2026-02-30", "Day 2026-12-18", "day 2026-12-1",
                            "day 2026-12-18 ", "day 2026/12/18", "my day 2026-12-18", "day +026-12-18"})
    EXPECT_EQ(TrackOfTheDayDate(other), std::nullopt) << other;
}

TEST(TrackOfTheDay, IsUnlockedFromTheFirstStart) {
  EXPECT_EQ(TrackFreeFromLevel("day 2026-12-18"), 0);
  EXPECT_EQ(TrackFreeFromLevel("day 2026-12-32"), 4);
  EXPECT_EQ(TrackFreeFromLevel("lakeside"), 4);
}

TEST(TrackOfTheDay, ForAFixedDateIsTheSameTrackForEveryPlayer) {
  EXPECT_EQ(TrackOfTheDaySeed(Dec(18)), 20261218u);
  EXPECT_EQ(TrackOfTheDayChoices(Dec(18)), TrackOfTheDayChoices(Dec(18)));
  DayFolder ann, bob;
  const TrackOfTheDay a = PrepareTrackOfTheDay(ann.app.folder, Dec(18));
  const TrackOfTheDay b = PrepareTrackOfTheDay(bob.app.folder, Dec(18));
  ASSERT_EQ(a.error, "");
  EXPECT_TRUE(a.made);
  EXPECT_GE(a.tried, 1);
  EXPECT_EQ(a.name, "day 2026-12-18");
  const auto track = ann.app.Bytes(ann.Maps() / "day 2026-12-18.race_map");
  EXPECT_EQ(track, bob.app.Bytes(bob.Maps() / "day 2026-12-18.race_map"));
  // The day's track as every player gets it (a change here changes every
  // player's track of the day: make it on purpose).
  EXPECT_EQ(shared::TrackFingerprint(track), 2247711003u);
  EXPECT_EQ(ann.Files(), (std::vector<std::string>{"alpine.jpg", "alpine.race_map", "day 2026-12-18.jpg",
                                                   "day 2026-12-18.medals", "day 2026-12-18.race_map"}));
  // It has records and medal targets like a shipped track.
  for (int car = 1; car <= 3; ++car) {
    const auto record = ReadRecord(ann.app.folder, "\\Maps\\day 2026-12-18.race_map", car);
    const auto targets = ReadMedalTargets(ann.app.folder, "day 2026-12-18", car);
    ASSERT_TRUE(record && targets) << car;
    EXPECT_EQ(record->name, "Dravo Team");
    EXPECT_EQ(record->time, targets->Of(shared::Medal::Silver));
  }
  // A second start the same day makes nothing.
  const TrackOfTheDay again = PrepareTrackOfTheDay(ann.app.folder, Dec(18));
  EXPECT_FALSE(again.made);
  EXPECT_EQ(again.error, "");
}

TEST(TrackOfTheDay, OldTracksGoUnlessThePlayerHoldsARecordOnThem) {
  DayFolder f;
  ASSERT_EQ(PrepareTrackOfTheDay(f.app.folder, Dec(16)).error, "");
  f.CopyTrack("day 2026-12-16", "day 2026-12-15");  // yesterday's yesterday, a record of the player's
  f.CopyTrack("day 2026-12-16", "day 2026-12-14");  // a ghost candidate but no record
  ASSERT_TRUE(f.SetRecord("day 2026-12-15", 2, 1000));
  platform::WriteFileBytes(f.Maps() / "day 2026-12-15.spider.ghost", {1, 2, 3});
  platform::WriteFileBytes(f.Maps() / "day 2026-12-14.arrow.ghost.candidate", {1, 2, 3});
  f.CopyTrack("day 2026-12-16", "day 2026-12-13");  // targets file damaged: kept, nothing removed on a guess
  platform::WriteFileBytes(f.Maps() / "day 2026-12-13.medals", {'x'});

  const TrackOfTheDay day = PrepareTrackOfTheDay(f.app.folder, Dec(17));
  ASSERT_EQ(day.error, "");
  std::vector<std::string> removed = day.removed;
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<std::string>{"day 2026-12-14", "day 2026-12-16"}));
  EXPECT_EQ(f.Files(), (std::vector<std::string>{
                           "alpine.jpg", "alpine.race_map",
                           "day 2026-12-13.jpg", "day 2026-12-13.medals", "day 2026-12-13.race_map",
                           "day 2026-12-15.jpg", "day 2026-12-15.medals", "day 2026-12-15.race_map",
                           "day 2026-12-15.spider.ghost",
                           "day 2026-12-17.jpg", "day 2026-12-17.medals", "day 2026-12-17.race_map"}));
}

TEST(TrackOfTheDay, ChangingTheMachinesDateTakesNothingEarned) {
  DayFolder f;
  ASSERT_EQ(PrepareTrackOfTheDay(f.app.folder, Dec(18)).error, "");
  f.CopyTrack("day 2026-12-18", "day 2026-12-25");  // as if made a week ahead (no record)
  ASSERT_TRUE(f.SetRecord("day 2026-12-18", 1, 1000));
  const auto withRecord = f.app.Bytes(f.Maps() / "day 2026-12-18.race_map");
  // A week ahead and back again: the track with the record is never made anew.
  EXPECT_TRUE(PrepareTrackOfTheDay(f.app.folder, Dec(25)).removed.empty());
  const TrackOfTheDay back = PrepareTrackOfTheDay(f.app.folder, Dec(18));
  EXPECT_FALSE(back.made);
  EXPECT_EQ(back.removed, std::vector<std::string>{"day 2026-12-25"});
  EXPECT_EQ(f.app.Bytes(f.Maps() / "day 2026-12-18.race_map"), withRecord);
  EXPECT_EQ(ReadRecord(f.app.folder, "\\Maps\\day 2026-12-18.race_map", 1)->name, "Ann");
}

TEST(TrackOfTheDay, TheMenuListsItUnlockedAtTheFirstLevel) {
  DayFolder f;
  f.app.platform.prepareTrackOfTheDay = [](const fs::path& app) { return PrepareTrackOfTheDay(app, Dec(18)).error; };
  LauncherState state;
  MainMenu menu(state, f.app.platform, nullptr, MenuHost{});
  menu.Load();
  EXPECT_EQ(menu.tracks(), (std::vector<std::string>{"alpine", "day 2026-12-18"}));
  menu.SelectTrack(1);
  EXPECT_EQ(menu.view().labTrack, "day 2026-12-18");
  EXPECT_FALSE(menu.view().picLocked);
  EXPECT_FALSE(menu.view().medalTargets.empty());
}

}  // namespace
}  // namespace dravo::launcher
