/*
 * Spawns a program in its own session with its path as argv[0], at most one argument and the
 * caller's environment.
 */
#include "platform/system/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace dravo::platform {

std::string ProgramFileName(const std::string& stem) {
#ifdef _WIN32
  return stem + ".exe";
#else
  return stem;
#endif
}

bool SystemProcessStarter::Start(const std::filesystem::path& program, const std::string& argument) {
  std::string exe = program.string();
  // These pointers lead into exe and arg, so both strings must stay alive and unchanged until
  // posix_spawn returns.
  std::vector<char*> argv;
  argv.push_back(exe.data());
  std::string arg = argument;
  if (!arg.empty()) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A session of its own, so the child lives on when we end.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, exe.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  return rc == 0;
}

}  // namespace dravo::platform
