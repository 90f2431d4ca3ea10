/*
 * Holds an exclusive flock on a file in the folder through one descriptor, which stays open from a
 * successful TryTake until Release.
 */
#include "platform/system/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace dravo::platform {

bool FolderLock::TryTake(const std::filesystem::path& folder, std::chrono::milliseconds patience) {
  if (Held()) return true;
  const std::filesystem::path file = folder / FolderLockFileName;
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  const auto end = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return true;
    }
    // The time is checked after a failed try, so a patience of 0 still tries once; any other error
    // ends the loop at once.
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::close(fd);
  return false;
}

void FolderLock::Release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace dravo::platform
