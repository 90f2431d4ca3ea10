/*
 * Sets up, drives and clears away whole runs of the real programs on a private X server. The
 * scratch folder has to come first, because the install, the homes and the log all lie in it. Once
 * programs are spawned, the log and /proc carry the state: the helpers count text in the one and
 * look for executables in the other instead of keeping process ids. TearDown uses the same /proc
 * lookup to end what runs, then compares the installed tree with its first snapshot.
 */
#include "launcher/e2e/whole_game.h"

#include "platform/system/process.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

extern char** environ;

namespace dravo::launcher::testing {

namespace fs = std::filesystem;

Player ThePlayer() {
  Player player{getuid(), getgid(), false};
  if (geteuid() == 0) player = {65534, 65534, true};
  return player;
}

void GiveToPlayer(const fs::path& path, const Player& player) {
  if (!player.dropsRoot) return;
  std::error_code ec;
  auto give = [&](const fs::path& p) { (void)lchown(p.c_str(), player.uid, player.gid); };
  give(path);
  if (fs::is_directory(fs::symlink_status(path, ec)))
    for (const auto& e : fs::recursive_directory_iterator(path, ec)) give(e.path());
}

namespace {

// Visits the root first and a folder before its entries. Links are skipped because the callers'
// stat and chmod follow them and would reach files outside the tree.
void ForTree(const fs::path& root, const std::function<void(const fs::path&, bool folder)>& each) {
  std::error_code ec;
  each(root, true);
  for (const auto& e : fs::recursive_directory_iterator(root, ec)) {
    if (e.is_symlink(ec)) continue;
    each(e.path(), e.is_directory(ec));
  }
}

}  // namespace

void MakeShippedTree(const fs::path& root) {
  ForTree(root, [](const fs::path& p, bool folder) {
    if (geteuid() == 0) (void)lchown(p.c_str(), 0, 0);
    struct stat st {};
    if (stat(p.c_str(), &st) != 0) return;
    // Write bits go and read bits come for everyone: a 0640 file ends as 0444, while a 0700
    // program becomes 0544 here and 0555 on the next line.
    mode_t mode = (st.st_mode & 07777 & ~0222) | 0444;
    if (folder || (st.st_mode & 0111)) mode |= 0555;
    chmod(p.c_str(), mode);
  });
}

void MakeRemovable(const fs::path& root) {
  std::error_code ec;
  if (!fs::exists(root, ec)) return;
  ForTree(root, [](const fs::path& p, bool folder) {
    // Deleting a file needs write permission on its folder, not on the file, so files keep their
    // modes.
    if (folder) chmod(p.c_str(), 0755);
  });
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const fs::path& log,
            const Player* as) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const std::string& e : extraEnv) {
    const size_t equals = e.find('=');
    // The key keeps its '=', so "HOME=" replaces HOME but leaves a variable such as HOMEPAGE
    // alone.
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
  if (as && as->dropsRoot) {
    // fork and exec by hand: posix_spawn cannot change the user. The
    // program is looked up on the test's PATH, as posix_spawnp does.
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out < 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
      // The copies on 1 and 2 survive the exec, while `out` closes by its O_CLOEXEC. _exit ends
      // the child without running the test's exit handlers or writing its buffered output twice.
      if (dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(126);
      // Groups and gid go before the uid: once setuid has given up root, the other two calls would
      // be refused.
      if (setgroups(0, nullptr) != 0 || setgid(as->gid) != 0 || setuid(as->uid) != 0) _exit(126);
      execvpe(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(out);
    // A failed exec still gives a process id here and shows only as exit status 127; posix_spawnp
    // below can report it as -1.
    return pid;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

std::vector<std::string> PlayerEnv(const std::string& display, const fs::path& home) {
  return {display,
          "HOME=" + home.string(),
          "XDG_DATA_HOME=",
          "XDG_CONFIG_HOME=",
          "XDG_CACHE_HOME=",
          "XDG_RUNTIME_DIR=",
          "XAUTHORITY=",
          "USER=",
          "LOGNAME=",
          "DRAVO_TRACE=1",
          "ALSOFT_DRIVERS=null",
          "LIBGL_ALWAYS_SOFTWARE=1",
          "QT_QPA_PLATFORM=xcb",
          "SDL_AUDIODRIVER=dummy"};
}

bool GrabScreen(const std::string& display, const fs::path& png) {
  const std::string cmd = display + " import -window root '" + png.string() + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0 && fs::exists(png);
}

std::string ReadText(const fs::path& file) {
  // A file that does not exist yet reads as empty text, so polling can start before the log is
  // created.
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

std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(e.path(), root).string();
    const auto perms = static_cast<int>(fs::symlink_status(e.path()).permissions());
    // Links are tested first because is_regular_file follows them. Modes are written in decimal: a
    // 0444 file starts with "292 " and a 0555 folder is "365 /".
    if (e.is_symlink()) entries[name] = "-> " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file()) entries[name] = std::to_string(perms) + " " + ReadText(e.path());
    else entries[name] = std::to_string(perms) + " /";
  }
  return entries;
}

fs::path InstallGameFolder(const fs::path& root) {
  const fs::path game = DRAVO_GAME_DIR;
  const fs::path programs = root / "usr/lib/dravo", shipped = root / "usr/share/dravo";
  fs::create_directories(programs);
  fs::create_directories(shipped / "Maps");
  // A program absent from the build is left out, but a missing data folder throws. Copying onto an
  // existing file throws too, so the target folders must start without these files.
  for (const char* program : {"Dravo", "race", "te"})
    if (fs::exists(game / program)) fs::copy_file(game / program, programs / program);
  for (const char* folder : {"Cars", "Texture", "Sound"})
    fs::copy(game / folder, shipped / folder, fs::copy_options::recursive);
  for (const auto& e : fs::directory_iterator(game / "Maps")) {
    const std::string extension = e.path().extension().string();
    if (e.is_regular_file() && (extension == ".race_map" || extension == ".jpg"))
      fs::copy_file(e.path(), shipped / "Maps" / e.path().filename());
  }
  MakeShippedTree(root / "usr");
  return programs;
}

std::vector<pid_t> ProgramsIn(const fs::path& folder) {
  std::vector<pid_t> pids;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // The link cannot be read for a process that has just ended or that the test may not inspect;
    // such entries are passed over.
    fs::path exe = fs::read_symlink(e.path() / "exe", ec);
    if (!ec && exe.parent_path() == folder) pids.push_back(std::stoi(name));
  }
  return pids;
}

bool ScratchDisplay::Start(const fs::path& log, const std::string& screen) {
  // Xvfb picks a free display number itself and writes it to our pipe once
  // it takes connections: two tests starting servers at once never meet.
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // The read end closes before the write end moves to 3: it may itself be descriptor 3, and
  // closing it afterwards would shut Xvfb's pipe.
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 3);
  std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // If the test kept its own write end, the read below would never see the pipe close when Xvfb
  // dies.
  close(pipeFds[1]);
  if (rc != 0) {
    pid_ = -1;
    close(pipeFds[0]);
    return false;
  }
  // The number ends with a new line; the pipe closes early if Xvfb fails.
  std::string text;
  char c = 0;
  while (read(pipeFds[0], &c, 1) == 1 && c != '\n') text += c;
  close(pipeFds[0]);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  number_ = std::stoi(text);
  return true;
}

ScratchDisplay::~ScratchDisplay() {
  // The guard matters: kill with -1 would signal every process the test may signal. waitpid then
  // reaps the server.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

bool ProgramRunning(const fs::path& programs, const std::string& name) {
  for (pid_t pid : ProgramsIn(programs)) {
    std::error_code ec;
    if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).filename() == name && !ec) return true;
  }
  return false;
}

bool QuitTheRace(const ScratchDisplay& display, const fs::path& programs) {
  const std::string race = platform::ProgramFileName("race");
  // A turn can last about 5.3 seconds (0.4 + 0.5 + 0.4 + 3 + 1) besides xdotool's own time, so 20
  // turns allow some 106. With no race running, no key is sent.
  for (int attempt = 0; attempt < 20 && ProgramRunning(programs, race); ++attempt) {
    display.Hold("Escape", std::chrono::milliseconds(400));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    display.Hold("y", std::chrono::milliseconds(400));
    if (!WaitFor([&] { return !ProgramRunning(programs, race); }, std::chrono::seconds(3)))
      std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  return !ProgramRunning(programs, race);
}

bool AnswerDialog(const ScratchDisplay& display, const fs::path& log, const std::vector<std::string>& keys,
                  const std::string& next) {
  // Counted before the first key, so an earlier `next` line does not pass for the answer. Eight
  // rounds of 20 seconds wait 160 at most.
  const int before = Count(ReadText(log), next);
  for (int attempt = 0; attempt < 8; ++attempt) {
    for (const std::string& k : keys) display.Xdo(k);
    if (WaitFor([&] { return Count(ReadText(log), next) > before; }, std::chrono::seconds(20))) return true;
  }
  return false;
}

bool ScratchDisplay::Hold(const std::string& key, std::chrono::milliseconds how) const {
  const bool down = Xdo("keydown " + key);
  std::this_thread::sleep_for(how);
  // keyup stands left of && so that it is sent even when keydown failed; otherwise the key could
  // stay pressed.
  return Xdo("keyup " + key) && down;
}

bool HoldUntilSeen(const ScratchDisplay& display, const std::string& key, const std::filesystem::path& log,
                   const std::string& seen, std::chrono::milliseconds timeout) {
  const int before = Count(ReadText(log), seen);
  const bool down = display.Xdo("keydown " + key);
  const bool saw = WaitFor([&] { return Count(ReadText(log), seen) > before; }, timeout);
  return display.Xdo("keyup " + key) && down && saw;
}

bool ScratchDisplay::Xdo(const std::string& args) const {
  const std::string cmd = Variable() + " xdotool " + args + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

void WholeGameTest::MakeScratch(const std::string& kind, const std::vector<std::string>& tools) {
  std::string check = "true", names;
  for (size_t i = 0; i < tools.size(); ++i) {
    check += " && command -v " + tools[i] + " >/dev/null";
    if (i > 0) names += i + 1 == tools.size() ? " and " : ", ";
    names += tools[i];
  }
  // GTEST_SKIP returns from this method, so root_ stays empty and TearDown has nothing to delete.
  if (std::system(check.c_str()) != 0) GTEST_SKIP() << "needs " << names;
  root_ = fs::temp_directory_path() / ("dravo_" + kind + "_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  MakeRemovable(root_);
  fs::remove_all(root_);
  fs::create_directories(root_);
  // Sets 0755 outright, whatever the umask left, so that a player other than the owner can pass
  // through.
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  log_ = root_ / "programs.log";
}

fs::path WholeGameTest::InstallGame() {
  const fs::path programs = InstallGameFolder(root_);
  installed_ = root_ / "usr";
  // Taken once the modes are final and before the caller can start a program from the tree.
  shipped_ = Snapshot(installed_);
  WatchPrograms(programs);
  return programs;
}

fs::path WholeGameTest::Home(const std::string& name) {
  const fs::path home = root_ / name;
  fs::create_directories(home);
  GiveToPlayer(home, player_);
  return home;
}

void WholeGameTest::WatchPrograms(const fs::path& programs) {
  // /proc shows executables by their resolved paths, so a folder reached through a link would
  // never match.
  const fs::path folder = fs::weakly_canonical(programs);
  if (std::find(watched_.begin(), watched_.end(), folder) == watched_.end()) watched_.push_back(folder);
}

void WholeGameTest::TearDown() {
  for (int round = 0; round < 2; ++round)
    for (const fs::path& programs : watched_)
      for (pid_t pid : ProgramsIn(programs)) kill(pid, round == 0 ? SIGTERM : SIGKILL);
  // Waiting comes before the comparison, since a program still running could change the tree after
  // it was read.
  if (!IsSkipped() && !watched_.empty()) {
    const auto allEnded = [&] {
      return std::all_of(watched_.begin(), watched_.end(), [](const fs::path& p) { return ProgramsIn(p).empty(); });
    };
    WaitFor(allEnded, std::chrono::seconds(30));
    if (!installed_.empty()) {
      // Comparing inside EXPECT_TRUE keeps the bytes of whole files out of the failure message.
      EXPECT_TRUE(Snapshot(installed_) == shipped_) << "the installed tree changed";
    }
  }
  if (root_.empty()) return;
  // Has to follow the snapshot, because it turns folder modes from 0555 to 0755, which would count
  // as a change.
  MakeRemovable(root_);
  if (!HasFailure()) fs::remove_all(root_);
  else std::fprintf(stderr, "programs' output:\n%s\n", ReadText(log_).c_str());
}

// `count` is the total since the log began, not since this call.
bool WholeGameTest::WaitForLog(const std::string& what, int count, std::chrono::milliseconds timeout) const {
  return WaitFor([&] { return Count(ReadText(log_), what) >= count; }, timeout);
}

}  // namespace dravo::launcher::testing
