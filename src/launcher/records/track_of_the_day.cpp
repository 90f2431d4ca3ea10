/*
 * Turns a calendar date into a track name and back: both functions share one prefix and a fixed
 * ten-character date, so a name written for a year from 0 to 9999 reads back as the same date.
 */
#include "launcher/records/track_of_the_day.h"

#include <cstdio>

namespace dravo::launcher {
namespace {

namespace chr = std::chrono;

constexpr std::string_view kPrefix = "day ";

}  // namespace

std::string TrackOfTheDayName(chr::year_month_day day) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                static_cast<unsigned>(day.day()));
  return std::string(kPrefix) + text;
}

std::optional<chr::year_month_day> TrackOfTheDayDate(std::string_view name) {
  if (name.size() != kPrefix.size() + 10 || name.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  const std::string_view date = name.substr(kPrefix.size());
  // Each place is checked before number() subtracts '0' from it: dashes at 4 and 7, digits
  // elsewhere.
  for (size_t k = 0; k < date.size(); ++k) {
    const bool dash = k == 4 || k == 7;
    if (dash ? date[k] != '-' : (date[k] < '0' || date[k] > '9')) return std::nullopt;
  }
  auto number = [&](size_t at, size_t n) {
    int v = 0;
    for (size_t k = at; k < at + n; ++k) v = v * 10 + (date[k] - '0');
    return v;
  };
  const chr::year_month_day day{chr::year(number(0, 4)), chr::month(static_cast<unsigned>(number(5, 2))),
                                chr::day(static_cast<unsigned>(number(8, 2)))};
  // Digits alone can spell a day that does not exist, such as 2026-02-30.
  if (!day.ok()) return std::nullopt;
  return day;
}

}  // namespace dravo::launcher
