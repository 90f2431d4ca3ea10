/*
 * Mixes sound into a scratch buffer that is thrown away, paced by the steady clock on a thread of
 * its own. Run measures the time since its last pass and renders that many stereo frames;
 * resting_, under mutex_, makes it sleep until Wake or a stop request.
 */
#include "platform/sound/sound_silent_output.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace dravo::sound {

SilentOutput::SilentOutput(int sampleRate, std::function<void(float*, int)> render)
    : sampleRate_(sampleRate), render_(std::move(render)), thread_([this](std::stop_token stop) { Run(stop); }) {}

SilentOutput::~SilentOutput() {
  thread_.request_stop();
  thread_.join();
}

void SilentOutput::Rest() {
  std::lock_guard lock(mutex_);
  resting_ = true;
}

void SilentOutput::Wake() {
  {
    std::lock_guard lock(mutex_);
    resting_ = false;
  }
  changed_.notify_all();
}

void SilentOutput::Run(std::stop_token stop) {
  std::vector<float> scratch;
  auto last = std::chrono::steady_clock::now();
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    if (resting_) {
      changed_.wait(lock, stop, [this] { return !resting_; });
      last = std::chrono::steady_clock::now();  // the time rested passes unmixed
      continue;
    }
    // The predicate stays false, so Wake does not cut the pause short; a stop request does. 20 ms
    // at 8000 Hz gives 160 frames.
    changed_.wait_for(lock, stop, std::chrono::milliseconds(20), [] { return false; });
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - last).count();
    last = now;
    // After a long stall (a suspended machine) skip ahead rather than catch up.
    const int frames = static_cast<int>(std::min(seconds, 0.25) * sampleRate_);
    scratch.resize(static_cast<size_t>(frames) * 2);
    // Unlocked while mixing, so Rest and Wake never wait for render_.
    lock.unlock();
    if (frames > 0) render_(scratch.data(), frames);
    lock.lock();
  }
}

}  // namespace dravo::sound
