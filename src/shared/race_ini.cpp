#include "shared/race_ini.h"

#include <cmath>

#include "shared/launch_stamp.h"
#include "shared/settings_line.h"

namespace dravo::shared {

double SensitivityForSlider(int slider) {
  return static_cast<double>(0.0007f) * std::pow(static_cast<double>(1.3f), slider + 1);
}

std::vector<std::string> RaceIniLinesWithoutStamp(const RaceIniValues& v) {
  static constexpr const char* keyNames[9] = {"KeyAcsel",  "KeyBreak",    "KeyLeft",
                                              "KeyRight",  "KeyHandBreak", "KeyGearUp",
                                              "KeyGearDown", "KeyCameraPos", "KeyScreen"};
  std::vector<std::string> lines;
  lines.push_back("MapFileName, \\Maps\\" + v.trackName + ".race_map");
  lines.push_back("Record, " + std::to_string(v.record));
  lines.push_back("ControlTime, " + std::to_string(v.controlTime));
  lines.push_back("CarFileName, \\Cars\\" + v.carName + ".x");
  lines.push_back("ScreenWidth," + PrintNumberField(v.screenWidth));
  lines.push_back("ScreenHeight," + PrintNumberField(v.screenHeight));
  lines.push_back("SetupPanel," + PrintNumberField(v.setupPanel));
  lines.push_back("ScreenBPP," + PrintNumberField(v.bpp));
  lines.push_back("DetailWorld," + PrintNumberField(v.detailWorld));
  lines.push_back("DetailSky," + PrintNumberField(v.detailSky));
  lines.push_back("HardwareTL," + PrintNumberField(v.hardwareTL));
  for (int k = 0; k < 9; ++k) lines.push_back(std::string(keyNames[k]) + "," + PrintNumberField(v.keyCodes[k]));
  lines.push_back("CarType," + PrintNumberField(v.carType));
  lines.push_back("AutoGear," + PrintNumberField(v.autoGear));
  lines.push_back("Sens," + PrintGeneralNumberField(v.sens));
  lines.push_back("CameraPos, 0");
  lines.push_back("SoundVol," + PrintNumberField(v.soundVol));
  lines.push_back("LapCount," + PrintNumberField(v.lapCount));
  return lines;
}

std::string FormatRaceIni(const RaceIniValues& values, int secondsOfDay) {
  return FormatStampedSettings(RaceIniLinesWithoutStamp(values), secondsOfDay);
}

std::string FormatStampedSettings(const std::vector<std::string>& lines, int secondsOfDay) {
  std::string text = "Dravo, " + std::to_string(MakeLaunchStamp(lines, secondsOfDay)) + "\r\n";
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace dravo::shared
