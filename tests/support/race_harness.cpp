#include "support/race_harness.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

#include "platform/gfx/gfx.h"
#include "platform/sound/sound.h"
#include "race/core/race_main.h"
#include "shared/launch_stamp.h"
#include "shared/le_bytes.h"

namespace dravo::testing {

namespace fs = std::filesystem;

namespace {

using shared::Le16;
using shared::Le32;
using shared::PutFloat32;
using shared::PutLe16;
using shared::PutLe32;

// Turns a hex digit into its cell code, so 'c' gives 12. Other characters throw, so a typing slip
// in a map stops the test instead of becoming an empty cell.
uint8_t CodeFromChar(char ch) {
  if (ch >= '0' && ch <= '9') return static_cast<uint8_t>(ch - '0');
  if (ch >= 'a' && ch <= 'f') return static_cast<uint8_t>(ch - 'a' + 10);
  if (ch >= 'A' && ch <= 'F') return static_cast<uint8_t>(ch - 'A' + 10);
  if (ch == '.' || ch == ' ') return 0;
  throw std::invalid_argument(std::string("bad map character ") + ch);
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

// ---- Track files -----------------------------------------------------------

std::vector<std::string> DefaultTrackMap() {
  return {
      "2222222222",  //
      "2111111112",  //
      "2111111113",  //
      "2111cc1112",  //
      "2111cc1112",  //
      "2111111112",  //
      "6111111112",  //
      "2111111112",  //
      "2222222222",  //
  };
}

std::vector<TreeRecord> DefaultTrees() {
  // Centres of grass cells: (column 2, line 1) and (column 7, line 6).
  return {{0, 2.5f * 17, 1.5f * 17}, {1, 7.5f * 17, 6.5f * 17}};
}

TrackSpec DefaultTrack() {
  TrackSpec layout;
  layout.map = DefaultTrackMap();
  layout.trees = DefaultTrees();
  return layout;
}

// Starts from zeros, which is what short or missing lines keep; lines and characters past 64 are
// ignored.
std::array<std::array<uint8_t, 64>, 64> GridFromMap(const std::vector<std::string>& map) {
  std::array<std::array<uint8_t, 64>, 64> grid{};
  for (size_t line = 0; line < map.size() && line < 64; ++line)
    for (size_t c = 0; c < map[line].size() && c < 64; ++c)
      grid[63 - line][c] = CodeFromChar(map[line][c]);
  return grid;
}

// The order is name (16 bytes), fog level (2), key (2), records (48), cells (4096), then 12 bytes
// for each tree. DefaultTrack's two trees make 68 + 4096 + 24 = 4188 bytes.
std::vector<uint8_t> MakeTrackFile(const TrackSpec& layout) {
  std::vector<uint8_t> out;
  std::string name = layout.textureSet;
  // Pads or cuts to exactly 16 bytes, so "test" gets twelve spaces and the fields after it keep
  // their offsets.
  name.resize(16, ' ');
  out.insert(out.end(), name.begin(), name.end());
  PutLe16(out, static_cast<uint16_t>(layout.fogLevel));
  // No separate tree count is written; without a trackKey this field holds the number of trees, 2
  // for DefaultTrack.
  PutLe16(out, static_cast<uint16_t>(layout.trackKey.value_or(static_cast<int16_t>(layout.trees.size()))));
  out.insert(out.end(), layout.records.begin(), layout.records.end());
  const auto grid = GridFromMap(layout.map);
  // GridFromMap turned the rows over, and 63 - fileRow turns them back, so the file holds the map
  // lines from top to bottom.
  for (int fileRow = 0; fileRow < 64; ++fileRow)
    for (int c = 0; c < 64; ++c) out.push_back(grid[63 - fileRow][c]);
  for (const TreeRecord& t : layout.trees) {
    PutLe32(out, static_cast<uint32_t>(t.kind));
    PutFloat32(out, t.x);
    PutFloat32(out, t.z);
  }
  return out;
}

// Writes all eight parts whatever usedParts is; unused ones differ in their leading flag, not in
// length. A part takes 2 + 15 * 4 + 4 = 66 bytes, the file 528.
std::vector<uint8_t> MakeTreeShapeFile(int usedParts) {
  std::vector<uint8_t> out;
  for (int part = 0; part < 8; ++part) {
    PutLe16(out, part < usedParts ? 1 : 0);
    const float xs[3] = {-0.5f, 0.5f, 0.0f}, ys[3] = {-1, -1, 0.5f}, zs[3] = {0, 0, 0.1f * part};
    const float us[3] = {0, 1, 0.5f}, vs[3] = {1, 1, 0};
    // Values are grouped by field, not by corner: three x, three y, three z, then the texture
    // coordinates.
    for (const float* field : {xs, ys, zs, us, vs})
      for (int k = 0; k < 3; ++k) PutFloat32(out, field[k]);
    PutLe32(out, 0);
  }
  return out;
}

// A 44-byte header and 441 samples, which last 0.02 seconds at 22050 Hz.
std::vector<uint8_t> MakeWav() {
  const uint32_t rate = 22050, samples = 441;
  std::vector<uint8_t> out = Bytes("RIFF");
  // The RIFF size leaves out its own first eight bytes: 36 + 441 = 477 of 485.
  PutLe32(out, 36 + samples);
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  PutLe32(out, 16);
  PutLe16(out, 1);  // PCM
  PutLe16(out, 1);  // mono
  PutLe32(out, rate);
  PutLe32(out, rate);  // bytes per second
  PutLe16(out, 1);     // block align
  PutLe16(out, 8);     // bits
  for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
  PutLe32(out, samples);
  // Unsigned 8-bit samples rest at 128, so this square wave alternates ten samples of 148 with ten
  // of 108.
  for (uint32_t i = 0; i < samples; ++i) out.push_back(static_cast<uint8_t>(128 + (i % 20 < 10 ? 20 : -20)));
  return out;
}

// The triangles share no corners, hence 15 vertices for five faces. The counts written into the
// text must change together with the loops.
std::string MakeCarMesh() {
  std::string x = "xof 0302txt 0064\n// Test car: five parts, one triangle each.\nMesh TestCar {\n 15;\n";
  auto f = [](float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", v);
    return std::string(text);
  };
  for (int t = 0; t < 5; ++t) {
    const float z = 0.1f * t;
    const float corners[3][3] = {{-0.2f, 0.0f, z}, {0.2f, 0.0f, z}, {0.0f, 0.2f, z}};
    for (int k = 0; k < 3; ++k) {
      x.append(" ").append(f(corners[k][0])).append(";").append(f(corners[k][1]));
      x.append(";").append(f(corners[k][2])).append(";");
      // Entries are parted by commas, and the last one closes the list with a second semicolon;
      // the lists below do the same.
      x.append(t == 4 && k == 2 ? ";\n" : ",\n");
    }
  }
  x += " 5;\n";
  // Face t uses corners 3t to 3t + 2, so face 2 is written as "3;6,7,8;".
  for (int t = 0; t < 5; ++t)
    x += " 3;" + std::to_string(3 * t) + "," + std::to_string(3 * t + 1) + "," +
         std::to_string(3 * t + 2) + ";" + (t == 4 ? ";\n" : ",\n");
  x += " MeshMaterialList {\n  5;\n  5;\n  0,\n  1,\n  2,\n  3,\n  4;;\n";
  for (int m = 0; m < 5; ++m)
    x += "  Material {\n   1.000000;1.000000;1.000000;1.000000;;\n   0.000000;\n"
         "   0.000000;0.000000;0.000000;;\n   0.000000;0.000000;0.000000;;\n  }\n";
  // One normal serves the whole mesh: each face names index 0 three times.
  x += " }\n MeshNormals {\n  1;\n  0.000000;0.000000;-1.000000;;\n  5;\n";
  for (int t = 0; t < 5; ++t) x += std::string("  3;0,0,0;") + (t == 4 ? ";\n" : ",\n");
  x += " }\n MeshTextureCoords {\n  15;\n";
  for (int v = 0; v < 15; ++v) x += std::string("  0.500000;0.500000;") + (v == 14 ? ";\n" : ",\n");
  x += " }\n}\n";
  while (x.size() < 1024) x += "// padding so that the scrambled positions fit\n";
  return x;
}

// ---- Results ---------------------------------------------------------------

std::pair<std::string, int32_t> RaceResult::DecodeBest(int16_t key) const {
  std::pair<std::string, int32_t> out;
  shared::DecodeRecordSlot(bestBlock, key, out.first, out.second);
  return out;
}

// ---- The application folder ------------------------------------------------

GameFolder::GameFolder() {
  // The process id separates test programs running side by side, and the counter separates folders
  // within one process.
  static std::atomic<int> counter{0};
  root_ = fs::temp_directory_path() /
          ("dravo_game_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  // Process ids come round again, so a folder left by an earlier run is cleared before filling.
  fs::remove_all(root_);
  fs::create_directories(root_ / "Maps");
  fs::create_directories(root_ / "Texture" / "test");
  fs::create_directories(root_ / "Cars");
  fs::create_directories(root_ / "Sound");

  WriteTrack("test", DefaultTrack());
  WriteText("Texture/texture.ini", "test,8421504\r\n");
  WriteFile("Texture/test/Tree1.ini", MakeTreeShapeFile(2));
  WriteFile("Texture/test/Tree2.ini", MakeTreeShapeFile(3));
  // The null graphics device of the harness only checks that textures exist.
  for (const char* t : {"sky.jpg", "grnd.jpg", "tarm.jpg", "check.jpg", "up.jpg", "left.jpg",
                        "wind.jpg", "door.jpg", "wall.jpg", "roof.jpg", "Tree1.png", "Tree2.png",
                        "blick.jpg"})
    WriteText(std::string("Texture/test/") + t, "placeholder");
  WriteText("Texture/Font.png", "placeholder");
  WriteText("Texture/Analog.png", "placeholder");
  for (const char* car : {"Arrow", "Spider", "Vulcan"}) {
    WriteText(std::string("Cars/") + car + ".x", MakeCarMesh());
    WriteText(std::string("Cars/") + car + ".png", "placeholder");
    WriteText(std::string("Cars/") + car + ".ini", "Width, 0.3\r\nHeight, 0.6\r\nRadius, 0.08\r\n");
  }
  WriteText("Cars/Driver.png", "placeholder");
  for (const char* s : {"mcar1.wav", "mcar2.wav", "mcar3.wav", "start.wav", "break.wav", "Grnd.wav",
                        "Gear.wav", "Check.wav", "Round.wav", "Crush.wav", "Record.wav"})
    WriteFile(std::string("Sound/") + s, MakeWav());
}

GameFolder::~GameFolder() {
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(root_, ec);
}

// Creates missing parent folders and replaces an existing file.
void GameFolder::WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
  fs::path path = root_ / relative;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream in a failed state, so this one check covers it.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void GameFolder::WriteText(const std::string& relative, const std::string& text) {
  WriteFile(relative, Bytes(text));
}

// Removing a file that is not there is no error, and other failures are dropped as well.
void GameFolder::RemoveFile(const std::string& relative) {
  std::error_code ec;
  fs::remove(root_ / relative, ec);
}

void GameFolder::WriteTrack(const std::string& name, const TrackSpec& layout) {
  WriteFile("Maps/" + name + ".race_map", MakeTrackFile(layout));
}

shared::RaceIniValues GameFolder::DefaultRaceIni() const {
  shared::RaceIniValues v;
  v.trackName = "test";
  v.carName = "Arrow";
  v.carType = 1;
  v.lapCount = -1;
  return v;
}

void GameFolder::WriteRaceIni(const shared::RaceIniValues& values, std::optional<int> secondsOfDay) {
  // Pass secondsOfDay to write a stamp other than the present, for example an old one.
  int now = secondsOfDay.value_or(shared::SecondsOfDay(std::chrono::system_clock::now()));
  WriteRaceIniText(shared::FormatRaceIni(values, now));
}

void GameFolder::WriteRaceIniWithLaps(int16_t laps) {
  auto values = DefaultRaceIni();
  values.lapCount = laps;
  WriteRaceIni(values);
}

void GameFolder::WriteRaceIniText(const std::string& text) { WriteText("race.ini", text); }

bool GameFolder::HasRaceIni() const { return fs::exists(root_ / "race.ini"); }

// A missing file gives nullopt, while an empty one gives an empty vector.
std::optional<std::vector<uint8_t>> GameFolder::RaceIniBytes() const {
  std::ifstream in(root_ / "race.ini", std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Bytes 0 to 1 hold the stage, 2 to 3 the car, 4 to 19 the best-lap block, 20 to 23 the total
// time, and the rest is the tail. Length is the sole test of the form, so call this after the race
// has written its result.
std::optional<RaceResult> GameFolder::ReadResult() const {
  auto bytes = RaceIniBytes();
  if (!bytes || bytes->size() < 24) return std::nullopt;
  const auto& b = *bytes;
  RaceResult r;
  r.bytes = b;
  r.stage = Le16(b, 0);
  r.carType = Le16(b, 2);
  std::copy(b.begin() + 4, b.begin() + 20, r.bestBlock.begin());
  r.totalTime = Le32(b, 20);
  r.tail.assign(b.begin() + 24, b.end());
  return r;
}

// ---- Platform stand-ins ----------------------------------------------------

void ScriptedWindow::PumpMessages() {
  // Counted first, so onPump sees 1 on the first call. The script runs before the limit is tested;
  // with the default limit, pump 20001 throws.
  ++pumps;
  if (onPump) onPump(pumps);
  if (pumps > maxPumps) throw std::runtime_error("headless race did not end");
}

// The race keeps pointers to members of this object, and the lambdas capture this, so a
// HeadlessRace must stay where it was constructed.
HeadlessRace::HeadlessRace(const GameFolder& game) : race(std::make_unique<race::Race>()) {
  race::RacePlatform& p = race->platform;
  p.appFolder = game.Root();
  p.window = &window;
  p.keyboard = &keyboard;
  p.clock = &clock;
  p.starter = &starter;
  p.makeDevice = [this](platform::Window&, gfx::DisplayMode mode, gfx::ScreenPlace place) {
    // Recorded before the desktop size is filled in, so a test still sees the 0 x 0 the race asked
    // for.
    askedMode = mode;
    askedPlace = place;
    // "Desktop" (0 x 0) on the harness's screen.
    if (mode.width <= 0 || mode.height <= 0) mode = {DesktopWidth, DesktopHeight, mode.bitsPerPixel};
    auto device = gfx::CreateNullDevice(mode, /*loadTextures=*/false);
    device->SetScreenPlace(place);
    return device;
  };
  p.makeSound = [] { return sound::CreateNullDevice(); };
  p.tellPlayer = [this](const std::string& title, const std::string& text) {
    // The count is taken at the moment of the message, which fixes its order against launcher
    // starts.
    told.push_back({title, text, starter.started.size()});
  };
  // Reads the flag on each call, so everyTurn can set it in the middle of a run.
  p.terminationRequested = [this] { return terminate; };
  // The race seeds its physics from the time of day; a test drives the same
  // race on every run (a scrape, say, triggers the same crashes each time).
  race->physics.FixedSeed = 1;
}

int HeadlessRace::Run() {
  // Replaces whatever onPump held, so scripts belong in everyTurn. That is looked up at each pump
  // and may be empty.
  window.onPump = [this](long pump) {
    if (everyTurn) everyTurn(*this, pump);
  };
  exitCode = race::RaceMain(*race);
  return exitCode;
}

fs::path HeadlessRace::LauncherPath() const {
  return race->platform.appFolder / platform::ProgramFileName("Dravo");
}

}  // namespace dravo::testing
