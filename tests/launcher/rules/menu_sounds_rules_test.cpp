/*
 * Checks how MenuSounds loads, plays, sets the volume of and closes the click and move sounds of
 * the menu. Each MenuSounds test calls Init with a device and a folder first, and Close, where
 * used, leaves both sounds null. The null device serves where a sound should go on until it is
 * stopped; CountingDevice hands out buffers that count their starts and that a test can end by
 * hand. Close takes its time from a clock passed in, so the tests measure its wait with simulated
 * clocks and without real delay.
 */
#include <gtest/gtest.h>

#include "launcher/widgets/menu_sounds.h"
#include "platform/sound/sound_test_wav.h"

namespace dravo::launcher {
namespace {

using sound::testing::Sine;
using sound::testing::TempFolder;
using sound::testing::WriteWav;

// The steps are far from even: from 0 to 1 the level rises by 4189, from 5 to 10 by only 1482. A
// slider of -1 is held at the lowest position and gives the same level as 0.
TEST(MenuVolume, SliderStepsGiveTheLevelsOfTheVolumeCurve) {
  struct Case {
    int slider, level;
  };
  const Case cases[] = {{0, -9000}, {1, -4811}, {5, -1486}, {10, -4}, {-1, -9000}};
  for (const Case& c : cases) EXPECT_EQ(MenuVolumeLevel(c.slider), c.level) << "slider " << c.slider;
}

// An application folder with both menu sounds (file names in another case,
// as a Windows copy of the game might have them).
struct SoundFolder {
  TempFolder folder;
  // Either file can be left out, to test a folder in which a sound is missing.
  SoundFolder(bool click = true, bool move = true) {
    std::filesystem::create_directories(folder.path / "sound");
    if (click) WriteWav(folder.path / "sound" / "CLICK.WAV", 1, 16, 22050, Sine(800, 22050, 2205));
    if (move) WriteWav(folder.path / "sound" / "move.wav", 1, 16, 22050, Sine(400, 22050, 2205));
  }
};

TEST(MenuSounds, VolumeSliderSetsClickAndMoveBelowTheLevel) {
  struct Case {
    int slider, click, move;
  };
  // The click lies 200 below the level of the volume curve and the move sound 1000 below it. At
  // slider 5 the curve gives -1486, so the click gets -1686 and the move sound -2486.
  const Case cases[] = {{0, -9200, -10000}, {1, -5011, -5811}, {5, -1686, -2486}, {10, -204, -1004}};
  SoundFolder app;
  MenuSounds sounds;
  sounds.Init(sound::CreateNullDevice(), app.folder.path);
  // Asserted, as the loop below uses both pointers.
  ASSERT_NE(sounds.click(), nullptr);
  ASSERT_NE(sounds.move(), nullptr);
  for (const Case& c : cases) {
    sounds.SetVolume(c.slider);
    EXPECT_EQ(sounds.click()->Volume(), c.click) << "slider " << c.slider;
    EXPECT_EQ(sounds.move()->Volume(), c.move) << "slider " << c.slider;
  }
}

// A buffer that counts how often it was started (the null device keeps a
// one-shot "playing" until it is stopped).
class CountingBuffer final : public sound::Buffer {
 public:
  int plays = 0;
  // Set by Play() and cleared only by Stop() or by a test, so a sound lasts exactly as long as the
  // test wants.
  bool playing = false;
  void SetVolume(int v) override { volume = v; }
  void SetFrequency(int) override {}
  void SetPan(int) override {}
  void Play(bool) override {
    ++plays;
    playing = true;
  }
  void Stop() override { playing = false; }
  bool IsPlaying() override { return playing; }
  int Volume() const override { return volume; }
  int Frequency() const override { return 22050; }
  int FileFrequency() const override { return 22050; }
  int Pan() const override { return 0; }
  bool Looping() const override { return false; }
  int volume = 0;
};

class CountingDevice final : public sound::Device {
 public:
  std::unique_ptr<sound::Buffer> LoadWav(const std::filesystem::path&) override {
    // A new buffer for each call, whatever the path, so click and move are counted apart.
    return std::make_unique<CountingBuffer>();
  }
  void Rest() override { ++rests; }
  int rests = 0;
};

TEST(MenuSounds, ASoundStillPlayingIsNotStartedAgain) {
  SoundFolder app;
  MenuSounds sounds;
  sounds.Init(std::make_unique<CountingDevice>(), app.folder.path);
  // The cast holds because CountingDevice creates no other kind of buffer. MenuSounds still owns
  // it, so the pointer must not be used after Close().
  auto* click = static_cast<CountingBuffer*>(sounds.click());
  auto* move = static_cast<CountingBuffer*>(sounds.move());
  sounds.PlayClick();
  sounds.PlayClick();
  sounds.PlayMove();
  // The second PlayClick() found the click playing and did nothing. The move sound started
  // meanwhile, so one sound does not block the other.
  EXPECT_EQ(click->plays, 1);
  EXPECT_EQ(move->plays, 1);
  click->Stop();  // the click has ended
  sounds.PlayClick();
  EXPECT_EQ(click->plays, 2);
  EXPECT_FALSE(move->Looping());
}

TEST(MenuSounds, TheDeviceRestsOnlyWhileNeitherSoundPlays) {
  SoundFolder app;
  MenuSounds sounds;
  auto device = std::make_unique<CountingDevice>();
  // Taken before the device is moved into MenuSounds, as the unique_ptr is empty afterwards.
  CountingDevice* d = device.get();
  sounds.Init(std::move(device), app.folder.path);
  auto* click = static_cast<CountingBuffer*>(sounds.click());
  auto* move = static_cast<CountingBuffer*>(sounds.move());
  struct Case {
    bool clickPlays, movePlays, rests;
  };
  const Case cases[] = {{true, false, false}, {false, true, false}, {true, true, false}, {false, false, true}};
  for (const Case& c : cases) {
    // Sets the flags directly and skips Play(), to reach each of the four combinations without
    // going through the sound calls.
    click->playing = c.clickPlays;
    move->playing = c.movePlays;
    // Only the difference is checked, so rests from earlier cases or from Init() do not matter.
    const int before = d->rests;
    sounds.RestIfQuiet();
    EXPECT_EQ(d->rests - before, c.rests ? 1 : 0) << "click " << c.clickPlays << ", move " << c.movePlays;
  }
}

TEST(MenuSounds, WithoutDeviceOrFilesEverythingIsSilentAndSafe) {
  struct Case {
    const char* what;
    bool device, clickFile, moveFile;
  };
  const Case cases[] = {
      {"no sound device", false, true, true},
      {"no sound files", true, false, false},
      {"only the move sound", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoundFolder app(c.clickFile, c.moveFile);
    MenuSounds sounds;
    sounds.Init(c.device ? sound::CreateNullDevice() : nullptr, app.folder.path);
    // A sound exists only with both a device and its own file, and a missing click does not stop
    // the move sound from loading.
    EXPECT_EQ(sounds.click() != nullptr, c.device && c.clickFile);
    EXPECT_EQ(sounds.move() != nullptr, c.device && c.moveFile);
    // Nothing is expected of these calls but that they return when one or both sounds are null.
    sounds.PlayClick();
    sounds.PlayMove();
    sounds.SetVolume(5);
    platform::ManualClock clock(1000, 10);
    sounds.Close(clock);
    EXPECT_EQ(sounds.click(), nullptr);
    EXPECT_EQ(sounds.move(), nullptr);
  }
}

TEST(MenuSounds, ClosingWithNoClickPlayingReturnsAtOnce) {
  SoundFolder app;
  MenuSounds sounds;
  sounds.Init(sound::CreateNullDevice(), app.folder.path);
  sounds.PlayMove();  // the move sound is not waited for
  platform::ManualClock clock(1000, 10);
  sounds.Close(clock);
  EXPECT_LE(clock.Now(), 20);  // read the start time and nothing more
  EXPECT_EQ(sounds.click(), nullptr);
}

TEST(MenuSounds, ClosingDuringALongClickWaitsAboutOneSecondAtMost) {
  SoundFolder app;
  MenuSounds sounds;
  sounds.Init(sound::CreateNullDevice(), app.folder.path);
  sounds.PlayClick();  // on the null device it plays until stopped
  platform::ManualClock clock(1000, 50);  // each look at the clock is 50 ms later
  sounds.Close(clock);
  // The clock runs at 1000 counts a second, so the wait has to pass the full second. The upper
  // bound leaves three more looks of 50 ms.
  EXPECT_GT(clock.Now(), 1000);
  EXPECT_LE(clock.Now(), 1150);
  EXPECT_EQ(sounds.click(), nullptr);
  EXPECT_EQ(sounds.move(), nullptr);
}

TEST(MenuSounds, ClosingWaitsForTheClickToEnd) {
  SoundFolder app;
  MenuSounds sounds;
  sounds.Init(std::make_unique<CountingDevice>(), app.folder.path);
  sounds.PlayClick();
  auto* click = static_cast<CountingBuffer*>(sounds.click());
  // The click ends 300 ms into the wait.
  class EndingClock final : public platform::Clock {
   public:
    CountingBuffer* click;
    int64_t now = 0;
    int64_t Counter() override {
      // Every read moves the time on by 100, so the third read reaches 300 and stops the click.
      // Later reads call Stop() again, so the buffer must outlive the last read.
      now += 100;
      if (now >= 300) click->Stop();
      return now;
    }
    int64_t Frequency() override { return 1000; }
  } clock;
  // Must be set before Close(), whose reads of the clock use the pointer.
  clock.click = click;
  sounds.Close(clock);
  EXPECT_GE(clock.now, 300);
  // Well below the limit of about one second, so it was the end of the click that finished the
  // wait.
  EXPECT_LT(clock.now, 600);
}

}  // namespace
}  // namespace dravo::launcher
