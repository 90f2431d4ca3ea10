// startrace: a developer's way into a race without the launcher. Writes the
// settings form of race.ini into the application folder exactly as the
// launcher hands a race over (same lines, same launch stamp) and starts the
// race program there.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/files.h"
#include "platform/system/process.h"
#include "shared/launch_stamp.h"
#include "shared/le_bytes.h"
#include "shared/race_ini.h"
#include "shared/record_slot.h"

namespace {

namespace fs = std::filesystem;
using dravo::shared::RaceIniValues;

// The defaults named here are only text. Those in effect come from main and from the initial
// values of RaceIniValues, so a change there needs one here.
const char* const kHelp =
    "usage: startrace [options]\n"
    "Writes race.ini as the launcher would and starts the race.\n"
    "\n"
    "  --track NAME        track Maps/NAME.race_map (default alpine)\n"
    "  --car NAME          arrow, spider or vulcan (default arrow)\n"
    "  --car-type N        car kind written to CarType (default from --car)\n"
    "  --laps N            laps to drive; -1 endless practice (default -1)\n"
    "  --record TICKS      lap time to beat, 1/256 s (default: the track's record for the car)\n"
    "  --control TICKS     reference time shown while checkpoints remain (default: record)\n"
    "  --width N           render width (default 800; 0 with --height 0: \"Desktop\")\n"
    "  --height N          render height (default 600; 0: the screen's own)\n"
    "  --window            race in a resizable window (default full screen)\n"
    "  --bpp N             colour depth, 16 or 32 (default 32)\n"
    "  --detail 0|1        world and sky texture detail (default 1)\n"
    "  --tl 0|1            hardware transform and lighting (default 1)\n"
    "  --autogear          automatic gearbox (default)\n"
    "  --manual            manual gearbox\n"
    "  --sens 0..4         steering sensitivity step (default 2)\n"
    "  --volume 0..10      sound volume step (default 1)\n"
    "  --camera N          starting camera: 0 in-car (the launcher's value), 1 chase\n"
    "  --ghost 0|1         show the ghost of the record lap (default 1)\n"
    "  --replay last|record  play Replays/last.replay or the record lap's replay instead of racing\n"
    "  --keys A,B,L,R,H,U,D,C,S[,X]\n"
    "                      virtual-key codes: accelerate, brake, left, right, hand brake,\n"
    "                      gear up, gear down, camera, screenshot, restart\n"
    "                      (default 38,40,37,39,32,65,90,67,123,8: arrows, space, A, Z, C, F12,\n"
    "                      Backspace; the tenth, restart, may be left out)\n"
    "  --folder PATH       application folder (default: this program's folder)\n"
    "  --no-start          only write race.ini\n"
    "  --help              this text\n";

// Accepts the text only when strtol consumes all of it, so '12a' gives nothing. The empty text
// needs its own test, because there the end pointer also stands on the terminator.
std::optional<long> Number(const std::string& text) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0') return std::nullopt;
  return v;
}

// Returns the exit code, so that main can report and leave in one statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "startrace: %s\n(see startrace --help)\n", message.c_str());
  return 2;
}

// One of the three cars, by name in any letter case.
std::optional<std::pair<std::string, int>> CarByName(std::string name) {
  // The cast to unsigned char is required: tolower is undefined for the negative values a plain
  // char can hold.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const std::map<std::string, std::pair<std::string, int>> cars = {
      {"arrow", {"Arrow", 1}}, {"spider", {"Spider", 2}}, {"vulcan", {"Vulcan", 3}}};
  auto it = cars.find(name);
  if (it == cars.end()) return std::nullopt;
  return it->second;
}

// The record a car holds on a track, from the track file's record block, or
// nothing when the slot does not hold a sensible time.
std::optional<int32_t> TrackRecord(const fs::path& track, int carType) {
  // The car type indexes the slot table below, and --car-type lets through numbers far outside
  // 1..3.
  if (carType < 1 || carType > 3) return std::nullopt;
  auto bytes = dravo::platform::ReadFileBytes(track);
  const size_t at = static_cast<size_t>(dravo::shared::RecordSlotOffset[carType - 1]);
  // The whole 16-byte slot has to lie inside the file before it is copied.
  if (!bytes || bytes->size() < at + 16) return std::nullopt;
  // Offset 18 holds the track's tree count, which datagen also uses as the key when it encodes the
  // slots.
  const int16_t trackKey = dravo::shared::Le16(*bytes, 18);
  dravo::shared::RecordSlot slot{};
  std::copy_n(bytes->begin() + static_cast<std::ptrdiff_t>(at), 16, slot.begin());
  std::string name;
  int32_t time = 0;
  dravo::shared::DecodeRecordSlot(slot, dravo::shared::RecordSlotKey(trackKey, carType), name, time);
  // This range test is what decides whether the slot counts as a record; zero, negative and
  // over-long times are treated as no record.
  if (time <= 0 || time > dravo::shared::kTimeCap) return std::nullopt;
  return time;
}

}  // namespace

// Reads the options from left to right, where a later one replaces an earlier one, then settles
// the values that depend on each other, writes race.ini and last starts the race. A bad option
// returns 2 before anything is written.
int main(int argc, char** argv) {
  RaceIniValues v;
  v.trackName = "alpine";
  // The setting is ten times the volume step, so this is step 1, the default in the help text.
  v.soundVol = 10;
  // Kept apart from v until all options are read, so that --car-type wins over the type set by
  // --car in whichever order they come.
  std::optional<int> carType;
  std::optional<long> control;
  std::optional<int> camera;
  fs::path folder = dravo::platform::ApplicationFolder();
  bool start = true;
  bool recordGiven = false;

  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i on, so the loop does not read the value as an option. The next argument is taken as
    // it stands, leading dash included, which is what lets '--laps -1' work.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    // A missing value, text that is no number and a number out of range all give nothing, so each
    // option needs just one error message.
    auto number = [&](long lo, long hi) -> std::optional<long> {
      auto text = value();
      if (!text) return std::nullopt;
      auto n = Number(*text);
      if (!n || *n < lo || *n > hi) return std::nullopt;
      return n;
    };
    std::optional<long> n;
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (a == "--track") {
      auto t = value();
      if (!t || t->empty()) return Fail("--track needs a name");
      v.trackName = *t;
    } else if (a == "--car") {
      auto t = value();
      auto car = t ? CarByName(*t) : std::nullopt;
      if (!car) return Fail("--car takes arrow, spider or vulcan");
      v.carName = car->first;
      v.carType = car->second;
    } else if (a == "--car-type") {
      if (!(n = number(-32768, 32767))) return Fail("--car-type needs a number");
      carType = static_cast<int>(*n);
    } else if (a == "--laps") {
      if (!(n = number(-1, 32767))) return Fail("--laps needs a number from -1");
      v.lapCount = static_cast<int>(*n);
    } else if (a == "--record") {
      if (!(n = number(0, 2147483647))) return Fail("--record needs ticks");
      v.record = static_cast<int32_t>(*n);
      recordGiven = true;
    } else if (a == "--control") {
      if (!(control = number(0, 2147483647))) return Fail("--control needs ticks");
    } else if (a == "--width") {
      if (!(n = number(0, 32767))) return Fail("--width needs a number");
      v.screenWidth = static_cast<int>(*n);
    } else if (a == "--height") {
      if (!(n = number(0, 32767))) return Fail("--height needs a number");
      v.screenHeight = static_cast<int>(*n);
    } else if (a == "--window") {
      v.window = 1;
    } else if (a == "--bpp") {
      // The range alone would let 17 to 31 through, hence the two comparisons after it.
      if (!(n = number(16, 32)) || (*n != 16 && *n != 32)) return Fail("--bpp takes 16 or 32");
      v.bpp = static_cast<int>(*n);
    } else if (a == "--detail") {
      if (!(n = number(0, 1))) return Fail("--detail takes 0 or 1");
      v.detailWorld = v.detailSky = static_cast<int>(*n);
    } else if (a == "--tl") {
      if (!(n = number(0, 1))) return Fail("--tl takes 0 or 1");
      v.hardwareTL = static_cast<int>(*n);
    } else if (a == "--autogear") {
      v.autoGear = 1;
    } else if (a == "--manual") {
      v.autoGear = 0;
    } else if (a == "--sens") {
      if (!(n = number(0, 4))) return Fail("--sens takes 0 to 4");
      v.sens = dravo::shared::SensitivityForSlider(static_cast<int>(*n));
    } else if (a == "--volume") {
      if (!(n = number(0, 10))) return Fail("--volume takes 0 to 10");
      v.soundVol = static_cast<int>(*n) * 10;
    } else if (a == "--ghost") {
      if (!(n = number(0, 1))) return Fail("--ghost takes 0 or 1");
      v.ghost = static_cast<int>(*n);
    } else if (a == "--replay") {
      auto t = value();
      if (t && *t == "last") v.replay = dravo::shared::ReplayToWatch::Last;
      else if (t && *t == "record") v.replay = dravo::shared::ReplayToWatch::Record;
      else return Fail("--replay takes last or record");
    } else if (a == "--camera") {
      if (!(n = number(0, 1))) return Fail("--camera takes 0 or 1");
      camera = static_cast<int>(*n);
    } else if (a == "--keys") {
      auto t = value();
      if (!t) return Fail("--keys needs nine codes");
      std::vector<long> codes;
      size_t at = 0;
      // The <= makes a trailing comma an error: for '38,40,' the position reaches 6, the length of
      // the text, and the empty last piece is refused as no number. With < the comma would be
      // ignored.
      while (at <= t->size()) {
        size_t comma = t->find(',', at);
        auto code = Number(t->substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (!code || *code < 0 || *code > 255) return Fail("--keys takes nine codes 0..255");
        codes.push_back(*code);
        if (comma == std::string::npos) break;
        at = comma + 1;
      }
      if (codes.size() != 9 && codes.size() != 10) return Fail("--keys takes nine or ten codes 0..255");
      // With nine codes the tenth entry, restart, keeps its initial value.
      for (size_t k = 0; k < codes.size(); ++k) v.keyCodes[k] = static_cast<uint8_t>(codes[k]);
    } else if (a == "--folder") {
      auto t = value();
      if (!t) return Fail("--folder needs a path");
      folder = *t;
    } else if (a == "--no-start") {
      start = false;
    } else {
      return Fail("unknown option " + a);
    }
  }
  if (carType) v.carType = *carType;
  v.setupPanel = v.screenWidth == 640 ? 1 : 0;

  // Resolved only now, because --folder may come after --track on the command line.
  auto track = dravo::platform::ResolveGamePath(folder, "Maps\\" + v.trackName + ".race_map");
  if (!track) return Fail("track name leaves the game folder: " + v.trackName);
  // A missing track gives a warning and race.ini is still written. The record is looked up only
  // for an existing track and when --record was not given; if the slot has no usable time,
  // v.record keeps its initial value.
  if (!fs::exists(*track))
    std::fprintf(stderr, "startrace: warning: %s does not exist\n", track->string().c_str());
  else if (!recordGiven)
    if (auto held = TrackRecord(*track, v.carType)) v.record = *held;
  // Has to follow the record lookup, since without --control the reference time is the final
  // record, whether given or read from the track.
  v.controlTime = control ? static_cast<int32_t>(*control) : v.record;

  std::vector<std::string> lines = dravo::shared::RaceIniLinesWithoutStamp(v);
  if (camera) {
    // The launcher always writes 0; only this tool can start in the chase view.
    for (auto& line : lines)
      if (line.rfind("CameraPos,", 0) == 0) line = "CameraPos, " + std::to_string(*camera);
  }
  const std::string text = dravo::shared::FormatStampedSettings(
      lines, dravo::shared::SecondsOfDay(std::chrono::system_clock::now()));

  auto ini = dravo::platform::ResolveGamePath(folder, dravo::shared::RaceIniFileName);
  // When the path cannot be resolved, the plain file name in the folder is used instead.
  fs::path iniPath = ini ? *ini : folder / dravo::shared::RaceIniFileName;
  {
    // Binary mode keeps the line ends as formatted. The enclosing block closes the stream, and so
    // flushes it, before the race is started and can read the file.
    std::ofstream out(iniPath, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) return Fail("cannot write " + iniPath.string());
  }
  std::printf("startrace: wrote %s\n", iniPath.string().c_str());
  if (!start) return 0;

  // The race program is taken from the folder that received race.ini, which with --folder need not
  // be the one holding this tool.
  const fs::path race = folder / dravo::platform::ProgramFileName("race");
  if (!dravo::platform::SystemProcessStarter().Start(race, "")) return Fail("cannot start " + race.string());
  std::printf("startrace: started %s\n", race.string().c_str());
  return 0;
}
