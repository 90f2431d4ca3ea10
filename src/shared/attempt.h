// Steps that must each be tried even when an earlier one fails: releasing
// what was made, one piece after another, and loading that skips what is
// missing. A failing step's exception is swallowed.
#pragma once

namespace dravo::shared {

template <class Step>
void Attempt(Step&& step) {
  try {
    step();
  } catch (...) {
  }
}

}  // namespace dravo::shared
