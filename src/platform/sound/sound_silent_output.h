// The silent stand-in for a missing sound output, shared by the sound
// devices: a thread that mixes into nothing in real time, so that sounds
// advance and end as they would on a card. While resting it sleeps until
// woken. Rest and Wake may come from any thread.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace dravo::sound {

// The rate at which a device without sound output mixes its silence: low,
// since nobody hears it (both sound devices' stand-ins).
inline constexpr int IdleMixRate = 8000;

class SilentOutput {
 public:
  // `render(out, frames)` mixes `frames` interleaved stereo frames at
  // `sampleRate`; it is called on the stand-in's own thread.
  SilentOutput(int sampleRate, std::function<void(float*, int)> render);
  ~SilentOutput();  // stops and joins the thread
  SilentOutput(const SilentOutput&) = delete;
  SilentOutput& operator=(const SilentOutput&) = delete;

  void Rest();
  void Wake();

 private:
  void Run(std::stop_token stop);

  const int sampleRate_;
  const std::function<void(float*, int)> render_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  bool resting_ = false;  // guarded by mutex_
  std::jthread thread_;   // last: starts once the rest is in place
};

}  // namespace dravo::sound
