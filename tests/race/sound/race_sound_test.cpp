/*
 * Checks the race sound functions against a fake sound device that writes its loads, buffer calls
 * and releases into one shared log, so both the values and their order can be compared. The
 * fixture builds a temporary folder of stub wav files and hands the race a factory for the fake
 * device, which SoundInit uses to create the buffers. A test usually notes the log size as a mark,
 * calls the functions under test and compares what was added after the mark. Where the log cannot
 * tell two buffers apart, the buffers' own state is read instead.
 */
#include "race/sound/race_sound.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "race/dashboard/panel.h"

namespace dravo::race {
namespace {

namespace fs = std::filesystem;

// A sound device for tests: every buffer call is logged as "<file>.<call>(<value>)",
// in order, into one shared log. Loading needs the file to exist.
using Log = std::vector<std::string>;

// Keeps the last volume, frequency and play state for direct checks besides logging them. Pan is
// only logged, so Pan() stays 0 whatever was set.
class RecordingBuffer : public sound::Buffer {
 public:
  RecordingBuffer(std::string name, std::shared_ptr<Log> log) : name_(std::move(name)), log_(std::move(log)) {}
  // Logging the destruction makes the release order visible; the shared pointer keeps the log
  // alive for this last entry.
  ~RecordingBuffer() override { Note("Release", 0); }
  void SetVolume(int v) override { volume_ = v, Note("SetVolume", v); }
  void SetFrequency(int hz) override { frequency_ = hz, Note("SetFrequency", hz); }
  void SetPan(int pan) override { Note("SetPan", pan); }
  // The flag is logged as a number: Play(1) is a loop, Play(0) a single run.
  void Play(bool looping) override { playing_ = true, looping_ = looping, Note("Play", looping); }
  void Stop() override { playing_ = false, Note("Stop", 0); }
  bool IsPlaying() override { return playing_; }
  int Volume() const override { return volume_; }
  int Frequency() const override { return frequency_; }
  int FileFrequency() const override { return 22050; }
  int Pan() const override { return 0; }
  bool Looping() const override { return looping_; }

 private:
  void Note(const char* call, int value) { log_->push_back(name_ + "." + call + "(" + std::to_string(value) + ")"); }
  std::string name_;
  std::shared_ptr<Log> log_;
  int volume_ = 0, frequency_ = 0;
  bool playing_ = false, looping_ = false;
};

class RecordingSoundDevice : public sound::Device {
 public:
  explicit RecordingSoundDevice(std::shared_ptr<Log> log) : log_(std::move(log)) {}
  // Buffers do not refer to the device, so only this entry's place in the log shows whether it
  // went after them.
  ~RecordingSoundDevice() override { log_->push_back("device.Release"); }
  std::unique_ptr<sound::Buffer> LoadWav(const fs::path& file) override {
    if (!fs::exists(file)) throw std::runtime_error("no file " + file.string());
    log_->push_back("load " + file.filename().string());
    return std::make_unique<RecordingBuffer>(file.stem().string(), log_);
  }

 private:
  std::shared_ptr<Log> log_;
};

class RaceSound : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name in the path keeps tests that run side by side out of each other's files, and
    // clearing the folder first drops leftovers of an aborted run.
    app_ = fs::temp_directory_path() /
           ("dravo_sound_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(app_);
    fs::create_directories(app_ / "Sound");
    // Stored in other letter cases than the game asks for.
    for (const char* name : {"MCAR1.wav", "mcar2.wav", "Start.wav", "Break.wav", "grnd.wav", "gear.wav",
                             "check.wav", "round.wav", "crush.wav", "record.wav"})
      std::ofstream(app_ / "Sound" / name) << "RIFF";
    race_.platform.appFolder = app_;
    // The factory holds its own reference to the log, so the devices of repeated SoundInit calls
    // in one test all write to the same log.
    race_.platform.makeSound = [log = log_] { return std::make_unique<RecordingSoundDevice>(log); };
    race_.settings.CarType = 2;
    race_.settings.SoundVol = 100;
  }
  void TearDown() override {
    // Some tests have already released the sound or had SoundInit throw, so SoundRelease must
    // accept an empty or half-built state.
    SoundRelease(race_);
    fs::remove_all(app_);
  }
  // Log entries from `from` on that start with `prefix`.
  Log Entries(size_t from = 0, const std::string& prefix = "") const {
    Log out;
    // rfind with position 0 can match only at the start, which makes it a prefix test; an empty
    // prefix lets every entry through.
    for (size_t i = from; i < log_->size(); ++i)
      if ((*log_)[i].rfind(prefix, 0) == 0) out.push_back((*log_)[i]);
    return out;
  }

  fs::path app_;
  std::shared_ptr<Log> log_ = std::make_shared<Log>();
  Race race_;
};

TEST_F(RaceSound, InitLoadsTheFilesInOrderAndSetsStartValuesInOrder) {
  SoundInit(race_);
  EXPECT_EQ(Entries(0, "load"),
            (Log{"load mcar2.wav", "load Start.wav", "load Break.wav", "load grnd.wav", "load gear.wav",
                 "load check.wav", "load round.wav", "load crush.wav", "load crush.wav", "load record.wav"}));
  // The first ten entries are the loads checked above, so index 10 is the first start value.
  EXPECT_EQ(Entries(10), (Log{"mcar2.SetVolume(-1002)", "Start.SetVolume(-2)", "Break.SetVolume(-5000)",
                              "mcar2.SetFrequency(12000)", "grnd.SetVolume(-10000)", "gear.SetVolume(-2)",
                              "check.SetVolume(-602)", "check.SetFrequency(6000)", "round.SetVolume(-2)",
                              "record.SetVolume(-2)"}));
}

TEST_F(RaceSound, StartVolumesFollowTheLimitedLoudnessSetting) {
  // Settings 150 and -5 must give the same volumes as 100 and 0, which pins the limits. The
  // volumes fit one scale applied to base levels 0, -1000 and -600: at setting 50 it is about
  // 0.8518, so 10000 * 0.8518 - 10000 = -1482 and 9000 * 0.8518 - 10000 = -2334.
  struct Case {
    float soundVol;
    int engine, full, checkpoint;
  } cases[] = {{0, -10000, -10000, -10000},  {50, -2334, -1482, -1993}, {100, -1002, -2, -602},
               {150, -1002, -2, -602},        {-5, -10000, -10000, -10000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.soundVol);
    race_.settings.SoundVol = c.soundVol;
    SoundInit(race_);
    auto& s = race_.sound;
    EXPECT_EQ(s.EngineVoice->Volume(), c.engine);
    for (auto* b : {s.Start.get(), s.Gear.get(), s.Lap.get(), s.Record.get()}) EXPECT_EQ(b->Volume(), c.full);
    EXPECT_EQ(s.Checkpoint->Volume(), c.checkpoint);
    EXPECT_EQ(s.Screech->Volume(), -5000);  // independent of the setting
    EXPECT_EQ(s.Rumble->Volume(), -10000);
    // Every per-frame volume is silent at k = 0.
    ScreechSound(race_, 0);
    // With a scale of 0 the distance above -10000 vanishes, so even the loudest level, 0, ends at
    // -10000.
    if (c.soundVol <= 0) {
      EXPECT_EQ(s.Screech->Volume(), -10000);
    }
    SoundRelease(race_);
  }
}

TEST_F(RaceSound, StartPlaysTheLoopsAndShowsTheGear) {
  SoundInit(race_);
  // SoundStart also writes the gear into the panel's text quads, so the panel is set up first.
  PanelInit(race_);
  race_.car.Gear = -1;
  const size_t mark = log_->size();
  SoundStart(race_);
  EXPECT_EQ(Entries(mark), (Log{"Start.Play(0)", "mcar2.Play(1)", "Break.Play(1)", "grnd.Play(1)", "gear.Play(0)"}));
  // The gear slot shows the reverse sign.
  EXPECT_FLOAT_EQ(race_.panel.TextQuads[2].v, 0.27f);
  EXPECT_FLOAT_EQ(race_.panel.TextQuads[2].u, 0.06f);
}

TEST_F(RaceSound, LoopingVoicesFollowTheLevelsWithNearestTiesToEven) {
  SoundInit(race_);
  const size_t mark = log_->size();
  race_.car.EngineSpeed = 0.15f;
  // 0.15 * 40000 + 100 = 6100 Hz, handed over as a finished frequency; EngineSound scales only the
  // volume.
  EngineSound(race_, -800, static_cast<int32_t>(race_.car.EngineSpeed * 40000 + 100));
  RumbleSound(race_, -10000);
  // Replaces the scale SoundInit worked out; one half turns odd levels into exact ties for the
  // rounding.
  race_.sound.VolumeScale = 0.5f;
  ScreechSound(race_, -9999);  // -9999.5 -> -10000
  ScreechSound(race_, -9997);  // -9998.5 -> -9998
  // The volume is scaled, (-2000 + 10000) * 0.5 - 10000 = -6000, but the frequency follows the raw
  // level: both rumble calls fit level + 22000, giving 12000 and 20000.
  RumbleSound(race_, -2000);
  EXPECT_EQ(Entries(mark), (Log{"mcar2.SetVolume(-802)", "mcar2.SetFrequency(6100)", "grnd.SetVolume(-10000)",
                                "grnd.SetFrequency(12000)", "Break.SetVolume(-10000)", "Break.SetVolume(-9998)",
                                "grnd.SetVolume(-6000)", "grnd.SetFrequency(20000)"}));
}

TEST_F(RaceSound, CrashesAlternateStartingWithTheSecondBuffer) {
  SoundInit(race_);
  // At scale 1 a buffer's volume equals the level passed in, so the volume tells which crash it
  // played.
  race_.sound.VolumeScale = 1.0f;
  CrashSound(race_, -3000);
  CrashSound(race_, -500);
  CrashSound(race_, -100);
  // The calls go to B, A, B: the third replaces -3000 with -100 in B, while A keeps -500 from the
  // second.
  EXPECT_EQ(race_.sound.CrashB->Volume(), -100);
  EXPECT_EQ(race_.sound.CrashA->Volume(), -500);
  EXPECT_EQ(race_.sound.CrashIndex, 1);
  // Both buffers come from the same file, so their log names match: check the buffers' own state.
  EXPECT_TRUE(race_.sound.CrashA->IsPlaying());
  EXPECT_FALSE(race_.sound.CrashA->Looping());
}

TEST_F(RaceSound, EventSoundsPlayOnceAndStopTouchesOnlyTheLoops) {
  SoundInit(race_);
  SoundStart(race_);
  size_t mark = log_->size();
  CheckpointSound(race_);
  LapSound(race_);
  RecordSound(race_);
  EXPECT_EQ(Entries(mark), (Log{"check.Play(0)", "round.Play(0)", "record.Play(0)"}));
  mark = log_->size();
  SoundStop(race_);
  EXPECT_EQ(Entries(mark), (Log{"mcar2.Stop(0)", "Break.Stop(0)", "grnd.Stop(0)"}));
  mark = log_->size();
  SoundRelease(race_);
  // Buffers go in the order they were loaded, and the device goes last.
  EXPECT_EQ(Entries(mark), (Log{"mcar2.Release(0)", "Start.Release(0)", "Break.Release(0)", "grnd.Release(0)",
                                "gear.Release(0)", "check.Release(0)", "round.Release(0)", "crush.Release(0)",
                                "crush.Release(0)", "record.Release(0)", "device.Release"}));
}

TEST_F(RaceSound, MissingFileFailsAndShutdownSkipsBuffersNeverCreated) {
  // round.wav is seventh in the load order, so the buffers before it exist when SoundInit throws
  // and the later ones stay empty.
  fs::remove(app_ / "Sound" / "round.wav");
  EXPECT_THROW(SoundInit(race_), std::runtime_error);
  EXPECT_TRUE(race_.sound.Gear);
  EXPECT_FALSE(race_.sound.Lap);
  const size_t mark = log_->size();
  // Both calls must cope with the half-built state, and the device must still be released exactly
  // once.
  SoundStop(race_);
  SoundRelease(race_);
  EXPECT_EQ(Entries(mark, "device"), Log{"device.Release"});
  EXPECT_FALSE(race_.sound.EngineVoice);
  // A car type with no engine file fails the same way.
  race_.settings.CarType = 3;
  // round.wav is missing here too, but the engine file is loaded first and the fixture has none
  // for type 3.
  EXPECT_THROW(SoundInit(race_), std::runtime_error);
}

TEST_F(RaceSound, NoDeviceFactoryIsAFailure) {
  race_.platform.makeSound = nullptr;
  // Having no factory must surface as the same exception type as a missing file.
  EXPECT_THROW(SoundInit(race_), std::runtime_error);
}

}  // namespace
}  // namespace dravo::race
