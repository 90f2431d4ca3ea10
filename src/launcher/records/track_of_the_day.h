// The track of the day: one generated track per calendar date, the same for
// every player on that date (its seed is the date; no network), always
// unlocked, with its own records, ghosts and medals like any track. Made by
// the launcher at start into Maps/ when it is not there yet.
//
// This file: the names. Making the day's track and removing old ones:
// track_of_the_day_maker.h.
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravo::launcher {

// "day 2026-12-18".
std::string TrackOfTheDayName(std::chrono::year_month_day day);
// The date of a track of the day's name; nullopt for any other name.
std::optional<std::chrono::year_month_day> TrackOfTheDayDate(std::string_view trackName);

}  // namespace dravo::launcher
