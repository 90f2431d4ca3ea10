// While one of these lives, the process may not make any file larger than
// `bytes` (RLIMIT_FSIZE, its signal ignored): a write past it fails with
// "File too large", as a full quota refuses it. Stands in for a disk that
// takes no more, also for root, whom file permissions do not bind.
#pragma once
#include <signal.h>
#include <sys/resource.h>

namespace dravo::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old_;
    tiny.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &tiny);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit old_ {};
  void (*oldHandler_)(int) = nullptr;
};

}  // namespace dravo::testing
