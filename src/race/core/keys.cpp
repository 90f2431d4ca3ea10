#include "race/core/keys.h"

namespace dravo::race {

int16_t KeyIsDown(Race& race, uint8_t code) {
  return race.platform.keyboard && race.platform.keyboard->IsDown(code) ? True16 : int16_t{0};
}

}  // namespace dravo::race
