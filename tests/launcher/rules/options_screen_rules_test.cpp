#include <gtest/gtest.h>

#include <set>

#include "launcher/options/options_rules.h"

namespace dravo::launcher {
namespace {

TEST(OptionValueText, EverySliderPositionHasItsText) {
  struct Case {
    Option option;
    int value;
    const char* text;
  };
  const Case cases[] = {
      {Option::Screen, 0, "640*480"},   {Option::Screen, 1, "800*600"},    {Option::Screen, 2, "1024*768"},
      {Option::Screen, 3, "1280*960"},  {Option::Screen, 4, "1280*1024"},  {Option::Screen, 5, "1600*1200"},
      {Option::BPP, 0, "16 Bit"},       {Option::BPP, 1, "32 Bit"},        {Option::TL, 0, "Software"},
      {Option::TL, 1, "Hardware"},      {Option::Det, 0, "Low"},           {Option::Det, 1, "High"},
      {Option::Vol, 0, "0"},            {Option::Vol, 7, "70"},            {Option::Vol, 10, "100"},
      {Option::Gear, 0, "Automatic"},   {Option::Gear, 1, "Manual"},       {Option::Sens, 0, "1"},
      {Option::Sens, 4, "5"},         {Option::Ghost, 0, "Off"},         {Option::Ghost, 1, "Record"},
      {Option::Ghost, 2, "My best"},  {Option::Ghost, 3, "Imported"},      {Option::Ghost, 9, "Imported"},
      // out of range values are shown as the slider keeps them
      {Option::Screen, 6, "Desktop"},   {Option::Window, 0, "Off"},        {Option::Window, 1, "On"},
      {Option::Screen, 9, "Desktop"},   {Option::Vol, -3, "0"},            {Option::Sens, 7, "5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OptionValueText(c.option, c.value), c.text)
        << OptionSliderTable[static_cast<int>(c.option)].name << " " << c.value;
}

TEST(OptionsBackground, IsFlatInTheMiddleAndDarkensTowardsBothEdges) {
  struct Case {
    int column;
    Rgb colour;
  };
  const Case cases[] = {
      {250, {107, 135, 149}}, {190, {107, 135, 149}}, {310, {107, 135, 149}},  // the flat band, 121 columns
      {189, {107, 135, 149}},                                                  // k = round(0.3) = 0
      {185, {105, 133, 147}},                                                  // k = 1.5 -> 2 (half to even)
      {175, {103, 131, 146}},                                                  // k = 4.5 -> 4; 0.9k = 3.6; 0.8k = 3.2
      {0, {50, 84, 103}},     {499, {50, 84, 103}},                            // the edges
  };
  for (const Case& c : cases) EXPECT_EQ(OptionsColumnColour(c.column), c.colour) << "column " << c.column;
}

TEST(OptionsRows, FollowTheFocusOrderDownTheScreen) {
  std::set<std::string> names;
  int lastTop = 0;
  for (size_t r = 0; r < OptionsRows.size(); ++r) {
    const OptionsRow& row = OptionsRows[r];
    EXPECT_EQ(row.focusOrder, static_cast<int>(r) + 1);
    EXPECT_GT(row.controlTop, lastTop) << row.controlName;
    lastTop = row.controlTop;
    EXPECT_TRUE(names.insert(row.controlName).second) << row.controlName;
  }
  EXPECT_STREQ(OptionsRows[2].caption, "T&L");
  EXPECT_EQ(OptionsRows[4].index, static_cast<int>(Option::Vol));
  // "Main Menu" stays last, the window's slider right above it, the ghost's
  // above that, the restart key's row (the tenth key) above that, right after
  // the first nine keys
  EXPECT_STREQ(OptionsRows[19].controlName, "butMnu");
  EXPECT_EQ(OptionsRows[19].controlTop, 596);
  EXPECT_STREQ(OptionsRows[18].controlName, "fadWindow");
  EXPECT_STREQ(OptionsRows[18].caption, "Window");
  EXPECT_EQ(OptionsRows[18].kind, OptionsRowKind::Slider);
  EXPECT_EQ(OptionsRows[18].index, static_cast<int>(Option::Window));
  EXPECT_LE(OptionsRows[18].labelTop + RowLabelHeight, OptionsRows[19].labelTop) << "no overlap with Main Menu";
  EXPECT_STREQ(OptionsRows[17].controlName, "fadGhost");
  EXPECT_EQ(OptionsRows[17].kind, OptionsRowKind::Slider);
  EXPECT_EQ(OptionsRows[17].index, static_cast<int>(Option::Ghost));
  EXPECT_LE(OptionsRows[17].labelTop + RowLabelHeight, OptionsRows[18].labelTop) << "no overlap with Window";
  EXPECT_STREQ(OptionsRows[16].caption, "Restart");
  EXPECT_EQ(OptionsRows[16].kind, OptionsRowKind::Key);
  EXPECT_LE(OptionsRows[16].labelTop + RowLabelHeight, OptionsRows[17].labelTop) << "no overlap with Ghost";
  // the seven sliders then the ten keys, each in its own order
  for (int s = 0; s < 7; ++s) EXPECT_EQ(OptionsRows[s].index, s);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(OptionsRows[7 + k].index, k);
  // the controller's legend (two lines of small print) stays inside the window, below Main Menu
  EXPECT_GE(GamepadLegendTop, OptionsRows[19].labelTop + RowLabelHeight);
  EXPECT_LE(GamepadLegendTop + 28, OptionsClientHeight);
}

TEST(KeyCapture, EscapeCancelsNamedKeysAreTakenOthersIgnored) {
  struct Case {
    int vk;
    KeyCaptureOutcome outcome;
    int code;
  };
  const Case cases[] = {
      {27, KeyCaptureOutcome::Cancel, -1},  // Escape has a name but can never be bound
      {116, KeyCaptureOutcome::Take, 116},  // F5
      {65, KeyCaptureOutcome::Take, 65},    {38, KeyCaptureOutcome::Take, 38},   {32, KeyCaptureOutcome::Take, 32},
      {103, KeyCaptureOutcome::Take, 103},  // num7
      {20, KeyCaptureOutcome::Ignore, -1},  // Caps Lock: no name
      {0, KeyCaptureOutcome::Ignore, -1},   {255, KeyCaptureOutcome::Ignore, -1},
  };
  for (const Case& c : cases) {
    const KeyCaptureStep step = KeyCaptureKey(static_cast<uint8_t>(c.vk));
    EXPECT_EQ(step.outcome, c.outcome) << "vk " << c.vk;
    EXPECT_EQ(step.code, c.code) << "vk " << c.vk;
  }
}

TEST(KeyCapture, PromptNamesTheAction) {
  EXPECT_EQ(KeyCapturePrompt("Accel"), "Press Accel Key");
  EXPECT_EQ(KeyCapturePrompt(""), "Press  Key");
}

}  // namespace
}  // namespace dravo::launcher
