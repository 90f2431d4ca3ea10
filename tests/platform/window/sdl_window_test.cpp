// The race window over SDL when the display cannot be reached: SDL would fall
// back to its screenless "offscreen" driver, where a race runs unseen and can
// never be quit (no keyboard). The window refuses that unless the driver was
// asked for by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/window/window.h"

namespace dravo::platform {
namespace {

// Sets (or, with nullopt, unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SdlWindow, AnUnreachableDisplayIsAFailureUnlessAScreenlessDriverIsAskedFor) {
  struct Case {
    const char* name;
    std::optional<std::string> videoDriver;
    bool made;
  };
  const Case cases[] = {
      {"no driver named: no silent fallback", std::nullopt, false},
      {"offscreen asked for (as the picture tests do)", "offscreen", true},
  };
  // No X server answers on this display, and no Wayland compositor is found.
  ScopedEnv display("DISPLAY", ":987");
  ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv driver("SDL_VIDEODRIVER", c.videoDriver);
    std::unique_ptr<Window> window;
    std::string error;
    try {
      window = CreateSdlWindow("race");
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
    EXPECT_EQ(window != nullptr, c.made) << error;
    if (!c.made) {
      EXPECT_NE(error.find("no display"), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace dravo::platform
