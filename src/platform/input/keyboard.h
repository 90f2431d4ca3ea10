// Level-triggered keyboard polling by Windows virtual-key code (the codes the
// settings files store). Callers that want one action per press keep a latch.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

namespace dravo::platform {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  virtual bool IsDown(uint8_t vk) = 0;
};

// A keyboard driven by code: tests and tools press and release keys, or hand
// in a script that is asked before each poll.
class ScriptedKeyboard final : public Keyboard {
 public:
  bool IsDown(uint8_t vk) override {
    ++polls_;
    if (onPoll_) onPoll_(*this);
    return down_[vk];
  }
  void Press(uint8_t vk) { down_[vk] = true; }
  void Release(uint8_t vk) { down_[vk] = false; }
  void Set(uint8_t vk, bool down) { down_[vk] = down; }
  void ReleaseAll() { down_.fill(false); }
  // Called before every IsDown; may press or release keys.
  void SetScript(std::function<void(ScriptedKeyboard&)> onPoll) { onPoll_ = std::move(onPoll); }
  uint64_t Polls() const { return polls_; }

 private:
  std::array<bool, 256> down_{};
  std::function<void(ScriptedKeyboard&)> onPoll_;
  uint64_t polls_ = 0;
};

}  // namespace dravo::platform
