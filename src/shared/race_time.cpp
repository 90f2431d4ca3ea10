#include "shared/race_time.h"

namespace dravo::shared {

std::string TimeToText(int32_t time) {
  const int32_t s = time / 256;  // truncated toward zero
  const int32_t minutes = s / 60;
  const int32_t seconds = s % 60;
  const int32_t hundredths = static_cast<int32_t>((static_cast<uint32_t>(time) & 0xFFu) * 100u / 256u);
  // The last two digits of (n + 100), as the time text always shows two.
  auto twoDigits = [](int32_t n) {
    const int32_t v = ((n + 100) % 100 + 100) % 100;
    return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
  };
  return std::to_string(minutes) + ":" + twoDigits(seconds) + "." + twoDigits(hundredths);
}

}  // namespace dravo::shared
