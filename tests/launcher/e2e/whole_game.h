// Helpers of the whole-game tests: starting the real programs with an
// environment of our own, an X server of our own, reading their trace.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace dravo::launcher::testing {

// Starts `args` (looked up on PATH when not a path) with the test's
// environment plus `extraEnv` ("NAME=value" each, replacing an inherited
// value; "NAME=" alone removes it); standard output and error are appended to
// `log`. The process id, or -1.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            const std::filesystem::path& log);

std::string ReadText(const std::filesystem::path& file);
int Count(const std::string& text, const std::string& what);

// Every process whose program lies in `folder`.
std::vector<pid_t> ProgramsIn(const std::filesystem::path& folder);

// Polls `done` every 50 ms until it is true or `timeout` has passed.
template <class F>
bool WaitFor(F done, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// An Xvfb of our own at the race's default screen size, on a free display
// number; stopped when destroyed.
class ScratchDisplay {
 public:
  // False when it did not come up; `log` takes its output.
  bool Start(const std::filesystem::path& log);
  ~ScratchDisplay();
  int number() const { return number_; }
  // "DISPLAY=:N".
  std::string Variable() const { return "DISPLAY=:" + std::to_string(number_); }
  // Runs xdotool with `args` on this display; true when it succeeded.
  bool Xdo(const std::string& args) const;

 private:
  int number_ = 0;
  pid_t pid_ = -1;
};

}  // namespace dravo::launcher::testing
