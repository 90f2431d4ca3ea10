// Physics-private state between frames (latches, rates, car parameters, clock remainder).
#pragma once

namespace dravo::race {

struct PhysicsState {};

}  // namespace dravo::race
