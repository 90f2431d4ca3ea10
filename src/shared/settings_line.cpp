/*
 * Reads and writes the text of settings files: text is split into lines, a line is matched against
 * a key, and the rest of that line can go to the number parser. Both lookups rest on
 * MatchSettingLine, so they agree on which line wins. The parser gives a double for whatever text
 * it gets, and the conversion to float then refuses what does not fit. The print functions build
 * the padded number text that stands behind a key.
 */
#include "shared/settings_line.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace dravo::shared {

// The result is a view into `text` and must not outlive it; text made only of spaces gives an
// empty view.
std::string_view TrimSpaces(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::vector<std::string> SplitSettingLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\r' && c != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    // Skips the LF of a CR LF pair so that it does not end a second, empty line. Real blank lines
    // are kept: "a\r\n\nb" gives "a", "" and "b", so indexes still count the lines of the file.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::optional<std::string> MatchSettingLine(std::string_view line, std::string_view key) {
  std::string text = LowerAscii(TrimSpaces(line));
  // A key with nothing but spaces after its comma counts as no match, since trimming leaves just
  // "key,". A returned value is therefore never blank. For key "Width", the line "Width, 800"
  // gives " 800".
  if (text.size() <= key.size() + 1) return std::nullopt;
  // The comma must touch the key: "Width ,800" does not match, and a longer key that merely starts
  // with this one does not either.
  std::string prefix = LowerAscii(key) + ",";
  if (text.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  return text.substr(prefix.size());
}

int FindSettingLine(const std::vector<std::string>& lines, std::string_view key) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (MatchSettingLine(lines[i], key)) return static_cast<int>(i);
  return -1;
}

std::optional<std::string> FindSettingValue(const std::vector<std::string>& lines,
                                            std::string_view key) {
  for (const auto& line : lines)
    if (auto value = MatchSettingLine(line, key)) return value;
  return std::nullopt;
}

double ParsePlainNumber(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  auto digit = [&](size_t at) { return at < n && text[at] >= '0' && text[at] <= '9'; };
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Collect the longest prefix that forms a number: digits, point, digits, exponent.
  const size_t begin = i;
  bool anyDigit = false;
  while (digit(i)) ++i, anyDigit = true;
  if (i < n && text[i] == '.') {
    ++i;
    while (digit(i)) ++i, anyDigit = true;
  }
  // Digits on either side of the point are enough, so "5." and ".5" are numbers, while "-" and "."
  // return plain 0 here, before the sign is applied.
  if (!anyDigit) return 0.0;
  size_t end = i;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    // The exponent is taken only if a digit follows; otherwise `end` stays before the "e", and
    // "2e+" reads as 2.
    if (digit(j)) {
      while (digit(j)) ++j;
      end = j;
    }
  }
  // from_chars takes neither a leading '+' nor a leading '.', and is locale-free.
  std::string number(text.substr(begin, end - begin));
  if (number[0] == '.') number.insert(number.begin(), '0');
  size_t plusAt = number.find("e+");
  if (plusAt == std::string::npos) plusAt = number.find("E+");
  if (plusAt != std::string::npos) number.erase(plusAt + 1, 1);
  double value = 0;
  auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value,
                                   std::chars_format::general);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    // Too large for a double, or too small to be anything but zero: decide by
    // the decimal magnitude (position of the first significant digit + exponent).
    size_t e = number.find_first_of("eE");
    std::string_view mantissa = std::string_view(number).substr(0, e);
    long magnitude = 0;
    size_t point = mantissa.find('.');
    std::string_view whole = mantissa.substr(0, point);
    size_t firstNonZero = whole.find_first_not_of('0');
    if (firstNonZero != std::string_view::npos) {
      // Digits before the point from the first significant one on: 1e400 gives 1 + 400 = 401,
      // above 0, so infinity; 1e-400 gives 1 - 400 = -399, so zero.
      magnitude = static_cast<long>(whole.size() - firstNonZero);
    } else if (point != std::string_view::npos) {
      std::string_view fraction = mantissa.substr(point + 1);
      size_t nz = fraction.find_first_not_of('0');
      // Zeros right after the point count downwards, so 0.001 has magnitude -2. A mantissa of
      // zeros gets -100000, which even the largest capped exponent only brings to 0, so the result
      // stays zero.
      magnitude = nz == std::string_view::npos ? -100000 : -static_cast<long>(nz);
    }
    long exponent = 0;
    if (e != std::string::npos) {
      size_t j = e + 1;
      bool expNegative = j < number.size() && number[j] == '-';
      if (expNegative) ++j;
      // The cap keeps a long run of exponent digits from overflowing `exponent`.
      for (; j < number.size(); ++j) exponent = std::min(exponent * 10 + (number[j] - '0'), 100000L);
      if (expNegative) exponent = -exponent;
    }
    value = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc()) {
    value = 0;
  }
  return negative ? -value : value;
}

std::optional<float> ToFloat32(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  // Tested before the cast, because converting a double beyond the float range is undefined
  // behaviour.
  if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
  return static_cast<float>(value);
}

std::string PrintNumberField(int64_t value) {
  std::string digits = std::to_string(value);
  return (value >= 0 ? " " : "") + digits + " ";
}

std::string PrintGeneralNumberField(double value) {
  // Fifteen significant digits with sign, point and exponent take well under 64 characters. As an
  // example, 1e20 prints as "1E+20" and leaves as " 1E20 ".
  char text[64];
  std::snprintf(text, sizeof text, "%.15G", value);
  std::string out = text;
  // "0.5" rather than ".5", no "+" in exponents, two-digit exponent as printed.
  if (auto e = out.find("E+"); e != std::string::npos) out.erase(e + 1, 1);
  return (value >= 0 || std::isnan(value) ? " " : "") + out + " ";
}

}  // namespace dravo::shared
