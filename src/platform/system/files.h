// The application folder and the game's way of naming files inside it:
// '\' or '/' separators, any letter case.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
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

// The largest file ReadFileBytes reads unless told otherwise.
inline constexpr uint64_t MaxReadBytes = 64u << 20;

// Reads a whole file as bytes; nullopt when it cannot be opened or read, or
// is larger than `maxBytes` (told by its size before anything is read).
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path,
                                                  uint64_t maxBytes = MaxReadBytes);
// Writes (replacing) a whole file; false on failure.
bool WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// What a write came to: success, or the system's reason for the failure, in
// words a player can be shown ("No space left on device", "Permission denied").
struct WriteResult {
  std::error_code error;
  bool ok() const { return !error; }
  explicit operator bool() const { return ok(); }
  std::string Reason() const { return error ? error.message() : std::string(); }
};

// Replaces a whole file so that it is never seen half written: the bytes go
// into a temporary file in the same folder, "<name>.<unique>.new" (or
// ".<unique>.new" for a name near the file system's limit), made afresh
// under a name no other writer, in this process or another, ever uses; it is
// flushed to the disk and renamed over `path` (then the folder entry is
// flushed too). A crash or a full disk leaves either the old file or the new
// one, never a mix; two writers at once each leave a whole file, the last
// rename's. On any failure the old file is untouched and the temporary file
// removed.
WriteResult WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// WriteFileAtomically for a file that must not exist yet: the temporary file
// is given its name only when nothing has that name (checked and done in one
// step by the system, so a writer in another process cannot slip in between).
// When `path` exists, fails with "File exists" (std::errc::file_exists) and
// leaves it and its folder as they were. For a file someone sent, put beside
// the player's own files, that may never replace one of them.
WriteResult WriteNewFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// Takes the disk space for a later WriteReservedFileAtomically of up to
// `size` bytes now: "<name>.new" beside `path` is made (replacing a leftover)
// and filled with `size` zero bytes flushed to the disk. `path` itself is not
// touched. On failure nothing is left behind.
WriteResult ReserveFileSpace(const std::filesystem::path& path, size_t size);

// WriteFileAtomically through the space ReserveFileSpace took: the bytes are
// written over the reserved "<name>.new" in place (blocks already on the disk,
// so a disk that has filled up since still takes them), the file is cut to
// their length, flushed and renamed over `path`. Without a reservation (or
// one too small, or not a plain file of ours) it is WriteFileAtomically.
WriteResult WriteReservedFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// Renames the file `from` over `to` (same folder or file system) and flushes
// the folder entry to the disk, so the new name outlives a crash.
WriteResult RenameOver(const std::filesystem::path& from, const std::filesystem::path& to);

// Overwrites `bytes.size()` bytes of an existing file at `offset` in place
// (the file keeps its length and every other byte) and flushes them to the
// disk. Fails when the file cannot be opened or is shorter than
// offset + size, or when writing or flushing fails.
WriteResult OverwriteFileBytes(const std::filesystem::path& path, uint64_t offset, const std::vector<uint8_t>& bytes);

}  // namespace dravo::platform
