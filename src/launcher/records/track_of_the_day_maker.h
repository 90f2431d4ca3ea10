// Making the track of the day (see track_of_the_day.h) with the generator.
//
// Older tracks of the day are removed unless the player holds a record on
// them (a time under the track's design record). Nothing else is touched:
// progress and the medals book never depend on a track of the day, and a
// track with the player's record stays whatever the machine's date says.
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/records/track_of_the_day.h"
#include "track_generator.h"

namespace dravo::launcher {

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
