#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/system/process.h"

namespace dravo::platform {
namespace {

namespace fs = std::filesystem;

struct ScratchFolder {
  fs::path path;
  ScratchFolder() {
    char name[] = "/tmp/dravo_process_XXXXXX";
    path = mkdtemp(name);
  }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// A program that waits until the test lets it go (the file "go" appears),
// then writes its argument count, its argument and its session into "out".
fs::path WriteWaitingProgram(const fs::path& dir) {
  const fs::path script = dir / "child";
  std::ofstream(script) << "#!/bin/sh\n"
                           "cd \"$(dirname \"$0\")\"\n"
                           "i=0\n"
                           "while [ ! -e go ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
                           "sid=$(cut -d' ' -f6 /proc/$$/stat)\n"
                           "printf '%s|%s|%s|%s' \"$#\" \"$1\" \"$$\" \"$sid\" > out.tmp\n"
                           "mv out.tmp out\n";
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

// Waits (up to half a minute) for the child's answer.
std::string AwaitOutput(const fs::path& dir) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists(dir / "out") && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::ifstream in(dir / "out");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  for (std::string part; std::getline(in, part, '|');) parts.push_back(part);
  return parts;
}

TEST(ProcessStart, ReturnsAtOnceAndTheChildRunsOn) {
  struct Case {
    std::string argument, count;
  };
  for (const Case& c : {Case{"-x 'two words'", "1"}, Case{"", "0"}}) {
    SCOPED_TRACE(c.argument);
    ScratchFolder dir;
    const fs::path program = WriteWaitingProgram(dir.path);
    SystemProcessStarter starter;
    ASSERT_TRUE(starter.Start(program, c.argument));
    // The child is still waiting for us, so Start did not wait for it.
    EXPECT_FALSE(fs::exists(dir.path / "out"));
    std::ofstream(dir.path / "go");
    const auto answer = Split(AwaitOutput(dir.path));
    ASSERT_EQ(answer.size(), 4u);
    EXPECT_EQ(answer[0], c.count);
    EXPECT_EQ(answer[1], c.argument);  // one argument, passed verbatim
    EXPECT_EQ(answer[3], answer[2]);   // leads a session of its own
  }
}

TEST(ProcessStart, ChildOutlivesTheProgramThatStartedIt) {
  ScratchFolder dir;
  const fs::path program = WriteWaitingProgram(dir.path);
  const pid_t parent = fork();
  ASSERT_GE(parent, 0);
  if (parent == 0) {
    SystemProcessStarter starter;
    _exit(starter.Start(program, "orphan") ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(parent, &status, 0), parent);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // The starter has ended; its child is let go only now.
  std::ofstream(dir.path / "go");
  const auto answer = Split(AwaitOutput(dir.path));
  ASSERT_EQ(answer.size(), 4u);
  EXPECT_EQ(answer[1], "orphan");
}

TEST(ProcessStart, ReportsAProgramThatCannotStart) {
  ScratchFolder dir;
  std::ofstream(dir.path / "plain") << "#!/bin/sh\nexit 0\n";  // not executable
  fs::permissions(dir.path / "plain", fs::perms::owner_read | fs::perms::owner_write);
  SystemProcessStarter starter;
  EXPECT_FALSE(starter.Start(dir.path / "missing", ""));
  EXPECT_FALSE(starter.Start(dir.path / "plain", ""));
  EXPECT_FALSE(starter.Start(dir.path, ""));  // a folder
}

TEST(ProcessStart, ProgramFileName) { EXPECT_EQ(ProgramFileName("race"), "race"); }

}  // namespace
}  // namespace dravo::platform
