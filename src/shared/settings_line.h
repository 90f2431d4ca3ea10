// The settings-line syntax shared by race.ini, Kesh.ini and the car
// description files: one "Key, value" per line, keys compared without regard
// to letter case, the first matching line wins. Also the plain number parser
// and the number forms the launcher prints into these files.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace dravo::shared {

// Removes spaces (only ' ') from both ends.
std::string_view TrimSpaces(std::string_view text);
// ASCII letters to lower case; other bytes unchanged.
std::string LowerAscii(std::string_view text);

// Splits file text into lines. CR LF, a lone LF and a lone CR all end a line;
// a last line without a line end still counts, an empty tail does not.
std::vector<std::string> SplitSettingLines(std::string_view text);

// If `line` (trimmed, lower-cased) is longer than the key plus one character
// and starts with the lower-cased key directly followed by ",", returns the
// rest of the lower-cased line after that prefix (not trimmed). Else nullopt.
std::optional<std::string> MatchSettingLine(std::string_view line, std::string_view key);

// The value of the first line matching `key`, or nullopt when none does.
std::optional<std::string> FindSettingValue(const std::vector<std::string>& lines,
                                            std::string_view key);
// Index of the first line matching `key`, or -1.
int FindSettingLine(const std::vector<std::string>& lines, std::string_view key);

// The plain number parser: leading spaces, optional sign, digits with an
// optional decimal point, optional exponent ("e" or "E", optional sign,
// digits). Stops at the first character that cannot continue the number; no
// digits reads as 0. A number too large for a double reads as +/-infinity.
double ParsePlainNumber(std::string_view text);

// Converts a parsed number to an integer type: nearest integer, ties to even;
// nullopt when the rounded value lies outside the type's range.
template <class T>
std::optional<T> ToIntegerType(double value) {
  static_assert(std::is_integral_v<T>);
  if (!std::isfinite(value)) return std::nullopt;
  double r = std::nearbyint(value);  // default rounding: to nearest, ties to even
  if (r < static_cast<double>(std::numeric_limits<T>::min()) ||
      r > static_cast<double>(std::numeric_limits<T>::max()))
    return std::nullopt;
  return static_cast<T>(r);
}
// To float32: nullopt when the value is beyond the float range.
std::optional<float> ToFloat32(double value);

// Output forms of the launcher's settings files.
// A whole number as the platform prints it behind "Key,": a space before a
// non-negative number (a minus sign instead for a negative one) and a space
// after it: 800 -> " 800 ", -1 -> "-1 ".
std::string PrintNumberField(int64_t value);
// The general number-to-text form used for fractional values: up to 15
// significant digits, exponent notation for very small or large numbers,
// printed like PrintNumberField (leading space when non-negative, trailing space).
std::string PrintGeneralNumberField(double value);

}  // namespace dravo::shared
