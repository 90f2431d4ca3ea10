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

// Replaces a whole file so that it is never seen half written: the bytes go
// into "<name>.new" in the same folder, are flushed to the disk, and that file
// is renamed over `path` (then the folder entry is flushed too). A crash or a
// full disk leaves either the old file or the new one, never a mix. False on
// any failure; the old file is then untouched and the temporary file removed.
// A file left at "<name>.new" by an earlier crash is replaced.
bool WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// Overwrites `bytes.size()` bytes of an existing file at `offset` in place
// (the file keeps its length and every other byte) and flushes them to the
// disk. False when the file cannot be opened or is shorter than
// offset + size, or when writing or flushing fails.
bool OverwriteFileBytes(const std::filesystem::path& path, uint64_t offset, const std::vector<uint8_t>& bytes);

}  // namespace dravo::platform
