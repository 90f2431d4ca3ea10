// What the control tests share: a menu context whose sounds count how often
// they were started (each sound ends at once, so every request is heard).
#pragma once
#include <QApplication>
#include <QWidget>
#include <memory>

#include "launcher/support/counting_sound.h"
#include "launcher/widgets/menu_sounds.h"
#include "platform/sound/sound_test_wav.h"

namespace dravo::launcher::testing {

// Sounds loaded (the files only need to exist for the counting device) and
// the menu marked loaded, as after the main menu's start.
struct MenuContext {
  sound::testing::TempFolder app;
  MenuSounds sounds;
  bool loaded = true;
  ControlContext context;
  MenuContext() {
    std::filesystem::create_directories(app.path / "Sound");
    for (const char* name : {"Click.wav", "Move.wav"}) {
      sound::testing::WriteWav(app.path / "Sound" / name, 1, 16, 22050, std::vector<double>(100, 0.0));
    }
    sounds.Init(std::make_unique<CountingDevice>(), app.path);
    context.sounds = &sounds;
    context.menuLoaded = &loaded;
  }
  int clicks() const { return static_cast<CountingBuffer*>(sounds.click())->plays; }
  int moves() const { return static_cast<CountingBuffer*>(sounds.move())->plays; }
};

// A shown top-level window that has the keyboard focus, as the menu's.
inline void ShowActive(QWidget& window) {
  window.show();
  QApplication::setActiveWindow(&window);
  QApplication::processEvents();
}

}  // namespace dravo::launcher::testing
