// One running game per player's folder. The launcher holds the folder's lock
// for its whole life and hands it to the race it starts (it lets go just
// before the start); the race holds it in turn and lets go just before it
// starts the launcher again. A second launcher started meanwhile (a player
// who clicks the menu entry twice) finds the lock held and ends, so two
// programs never make the folder or write its files at once.
//
// The lock is an advisory lock (flock) on the file "dravo.lock" in the
// folder; the system drops it when its holder ends, however it ends, so a
// crash never leaves the game locked out. The file descriptor is not
// inherited by started programs.
#pragma once
#include <chrono>
#include <filesystem>

namespace dravo::platform {

inline constexpr const char* FolderLockFileName = "dravo.lock";

class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock() { Release(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock of `folder` (which must exist), trying again until
  // `patience` has passed; false when another program holds it or the lock
  // file cannot be made. Taking a lock already held by this object is true.
  bool TryTake(const std::filesystem::path& folder,
               std::chrono::milliseconds patience = std::chrono::milliseconds(0));
  // Lets go (nothing when not held).
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace dravo::platform
