// Dashboard slots, shown values and the dial.
#pragma once

namespace dravo::race {

struct PanelState {};

}  // namespace dravo::race
