#include "race/core/keys.h"

namespace dravo::race {

bool KeyIsDown(Race& race, uint8_t code) {
  return race.platform.keyboard && race.platform.keyboard->IsDown(code);
}

}  // namespace dravo::race
