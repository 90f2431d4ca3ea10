// Where no session bus runs, the programs point libdbus at an address that
// fails at once instead of letting it start a bus daemon from inside them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/system/session_bus.h"

namespace dravo::platform {
namespace {

namespace fs = std::filesystem;

// Keeps an unset variable (nullopt) apart from one set to an empty string, which the cases and the
// final restore both rely on.
std::optional<std::string> Get(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// The counterpart of Get: nullopt removes the variable, so a saved state can be put back exactly.
void Put(const char* name, const std::optional<std::string>& value) {
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}

TEST(SessionBus, OnlyAMachineWithoutASessionBusGetsTheAddressThatFailsAtOnce) {
  const fs::path runtimeWithBus = fs::temp_directory_path() / "dravo_session_bus_runtime";
  const fs::path runtimeWithout = fs::temp_directory_path() / "dravo_session_bus_empty";
  // The folder names are fixed, so remains of an interrupted run are cleared first; a stray "bus"
  // entry would spoil the case without one.
  fs::remove_all(runtimeWithBus);
  fs::remove_all(runtimeWithout);
  fs::create_directories(runtimeWithBus);
  fs::create_directories(runtimeWithout);
  std::ofstream(runtimeWithBus / "bus") << "";  // stands for the socket

  // /dev/null is not a directory, so no socket can exist below it and connecting fails
  // immediately.
  constexpr const char* kFailsAtOnce = "unix:path=/dev/null/no-session-bus";
  struct Case {
    const char* name;
    std::optional<std::string> address, runtime;
    // The address expected after the call; nullopt means the variable must still be unset.
    std::optional<std::string> after;
  };
  const Case cases[] = {
      {"a bus address is kept", "unix:path=/run/user/1000/bus", std::nullopt, "unix:path=/run/user/1000/bus"},
      {"a systemd session's bus is found by libdbus itself", std::nullopt, runtimeWithBus.string(), std::nullopt},
      {"no address and no runtime folder", std::nullopt, std::nullopt, kFailsAtOnce},
      {"a runtime folder without a bus", std::nullopt, runtimeWithout.string(), kFailsAtOnce},
      {"an empty address counts as none", "", std::nullopt, kFailsAtOnce},
  };
  // The environment belongs to the whole test process, so the original values are saved here and
  // put back after the loop for later tests.
  const auto savedAddress = Get("DBUS_SESSION_BUS_ADDRESS"), savedRuntime = Get("XDG_RUNTIME_DIR");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both variables are set anew for each case, because the call may have changed the address in
    // the case before.
    Put("DBUS_SESSION_BUS_ADDRESS", c.address);
    Put("XDG_RUNTIME_DIR", c.runtime);
    KeepTheSessionBusFromAutolaunching();
    EXPECT_EQ(Get("DBUS_SESSION_BUS_ADDRESS"), c.after);
  }
  Put("DBUS_SESSION_BUS_ADDRESS", savedAddress);
  Put("XDG_RUNTIME_DIR", savedRuntime);
  fs::remove_all(runtimeWithBus);
  fs::remove_all(runtimeWithout);
}

}  // namespace
}  // namespace dravo::platform
