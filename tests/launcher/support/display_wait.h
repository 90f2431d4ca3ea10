#pragma once

namespace dravo::test {

// True once the X display named by DISPLAY accepts a connection; tries for
// about ten seconds. A shared virtual display can refuse a connection for a
// moment while other test programs connect and leave, and Qt aborts on the
// first refusal.
bool DisplayAnswers();

}  // namespace dravo::test
