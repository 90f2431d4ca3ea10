#include "launcher/e2e/whole_game.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace dravo::launcher::testing {

namespace fs = std::filesystem;

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const fs::path& log) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const std::string& e : extraEnv) {
    const size_t equals = e.find('=');
    const std::string key = e.substr(0, equals + 1);
    std::erase_if(env, [&](const std::string& x) { return x.rfind(key, 0) == 0; });
    if (equals + 1 < e.size()) env.push_back(e);
  }
  std::vector<char*> argv, envp;
  std::vector<std::string> a = args;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::vector<pid_t> ProgramsIn(const fs::path& folder) {
  std::vector<pid_t> pids;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    fs::path exe = fs::read_symlink(e.path() / "exe", ec);
    if (!ec && exe.parent_path() == folder) pids.push_back(std::stoi(name));
  }
  return pids;
}

bool ScratchDisplay::Start(const fs::path& log) {
  for (number_ = 40 + getpid() % 40;; ++number_) {
    if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(number_)) &&
        !fs::exists("/tmp/.X" + std::to_string(number_) + "-lock"))
      break;
  }
  pid_ = Spawn({"Xvfb", ":" + std::to_string(number_), "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {}, log);
  if (pid_ <= 0) return false;
  return WaitFor([&] { return fs::exists("/tmp/.X11-unix/X" + std::to_string(number_)); },
                 std::chrono::seconds(20));
}

ScratchDisplay::~ScratchDisplay() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

bool ScratchDisplay::Xdo(const std::string& args) const {
  const std::string cmd = Variable() + " xdotool " + args + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

}  // namespace dravo::launcher::testing
