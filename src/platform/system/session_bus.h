// The desktop's session bus, which SDL and Qt both reach through libdbus.
#pragma once

namespace dravo::platform {

// Where no session bus runs (no DBUS_SESSION_BUS_ADDRESS, no
// $XDG_RUNTIME_DIR/bus), libdbus would start one itself ("autolaunch"): it
// forks from inside our program, whose other threads may hold locks the
// child then waits for (the launcher's sound thread has hung there), and
// leaves a bus daemon behind after the game has ended. The programs have no
// use for a bus nobody else runs, so this points libdbus at an address that
// fails at once. Call it first thing in main, before any thread starts; it
// changes nothing where a session bus is found.
void KeepTheSessionBusFromAutolaunching();

}  // namespace dravo::platform
