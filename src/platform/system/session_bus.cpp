#include "platform/system/session_bus.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace dravo::platform {

void KeepTheSessionBusFromAutolaunching() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return;
  // libdbus finds the per-user bus of a systemd session by itself.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec)) return;
  }
  // A path below a file can never be a socket: the connection fails at once.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus", 1);
}

}  // namespace dravo::platform
