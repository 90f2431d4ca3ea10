// Starting another program of the application folder without waiting for it.
#pragma once
#include <filesystem>
#include <string>

namespace dravo::platform {

class ProcessStarter {
 public:
  virtual ~ProcessStarter() = default;
  // Starts `program` with a single argument string (may be empty) and returns
  // at once; the child outlives the caller. False when it could not start.
  virtual bool Start(const std::filesystem::path& program, const std::string& argument) = 0;
};

class SystemProcessStarter final : public ProcessStarter {
 public:
  bool Start(const std::filesystem::path& program, const std::string& argument) override;
};

// Name of a program of ours on this platform: "race" -> "race" ("race.exe" on Windows).
std::string ProgramFileName(const std::string& stem);

}  // namespace dravo::platform
