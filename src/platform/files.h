// The application folder and the game's way of naming files inside it:
// '\' or '/' separators, any letter case.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravo::platform {

// Folder of the running program.
std::filesystem::path ApplicationFolder();

// Resolves `relative` (written with '\' or '/', possibly starting with one,
// any letter case) below `root`. Existing entries are matched without regard
// to case; a missing last part keeps its spelling, so the result can name a
// file to be created. Refuses (nullopt) paths that would leave `root`: ".."
// parts, drive letters, and anything that is not a plain relative name.
std::optional<std::filesystem::path> ResolveGamePath(const std::filesystem::path& root,
                                                     std::string_view relative);

// Reads a whole file as bytes; nullopt when it cannot be opened.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path);
// Writes (replacing) a whole file; false on failure.
bool WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace dravo::platform
