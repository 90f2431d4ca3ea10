// The track of the day: one generated track per calendar date, the same for
// every player on that date (its seed is the date; no network), always
// unlocked, with its own records, ghosts and medals like any track. Made by
// the launcher at start into Maps/ when it is not there yet.
//
// Older tracks of the day are removed unless the player holds a record on
// them (a time under the track's design record). Nothing else is touched:
// progress and the medals book never depend on a track of the day, and a
// track with the player's record stays whatever the machine's date says.
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "track_generator.h"

namespace dravo::launcher {

// "day 2026-12-18".
std::string TrackOfTheDayName(std::chrono::year_month_day day);
// The date of a track of the day's name; nullopt for any other name.
std::optional<std::chrono::year_month_day> TrackOfTheDayDate(std::string_view trackName);

// What the generator is asked for on a date: the seed and the choices
// (texture set, size and difficulty taken from the date too).
uint64_t TrackOfTheDaySeed(std::chrono::year_month_day day);
trackgen::Choices TrackOfTheDayChoices(std::chrono::year_month_day day);

struct TrackOfTheDay {
  std::string name;                  // the day's track, in Maps/ unless `error` is set
  bool made = false;                 // generated now (it was not there)
  int tried = 0;                     // candidates generated to find it
  std::vector<std::string> removed;  // older tracks of the day removed (their names)
  std::string error;                 // why the day's track could not be made, in plain words
};

// Makes the day's track in `appFolder`/Maps when missing, then removes the
// files of older (or later) tracks of the day that hold no record of the
// player. The caller holds the folder's lock.
TrackOfTheDay PrepareTrackOfTheDay(const std::filesystem::path& appFolder, std::chrono::year_month_day today);

// The machine's local date.
std::chrono::year_month_day LocalToday();

}  // namespace dravo::launcher
