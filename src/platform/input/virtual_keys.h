// The Windows virtual-key codes a player can bind, with the short names the
// options screen shows (at most five characters). Codes not listed have no
// name and cannot be bound. Both key tables (Qt -> code in the launcher,
// code -> SDL key in the race) must reach every one of them.
#pragma once
#include <cstdint>
#include <string_view>

namespace dravo::platform {

struct NamedVirtualKey {
  uint8_t code;
  const char* name;
};

inline constexpr NamedVirtualKey kNamedVirtualKeys[] = {
    {8, "Back"},   {9, "Tab"},    {13, "Enter"}, {16, "Shift"}, {17, "Ctrl"},  {18, "Alt"},
    {19, "Pause"}, {27, "Esc"},   {32, "Space"}, {33, "PgUp"},  {34, "PgDn"},  {35, "End"},
    {36, "Home"},  {37, "Left"},  {38, "Up"},    {39, "Right"}, {40, "Down"},  {45, "Ins"},
    {46, "Del"},   {48, "0"},     {49, "1"},     {50, "2"},     {51, "3"},     {52, "4"},
    {53, "5"},     {54, "6"},     {55, "7"},     {56, "8"},     {57, "9"},     {65, "A"},
    {66, "B"},     {67, "C"},     {68, "D"},     {69, "E"},     {70, "F"},     {71, "G"},
    {72, "H"},     {73, "I"},     {74, "J"},     {75, "K"},     {76, "L"},     {77, "M"},
    {78, "N"},     {79, "O"},     {80, "P"},     {81, "Q"},     {82, "R"},     {83, "S"},
    {84, "T"},     {85, "U"},     {86, "V"},     {87, "W"},     {88, "X"},     {89, "Y"},
    {90, "Z"},     {96, "num0"},  {97, "num1"},  {98, "num2"},  {99, "num3"},  {100, "num4"},
    {101, "num5"}, {102, "num6"}, {103, "num7"}, {104, "num8"}, {105, "num9"}, {106, "num*"},
    {107, "num+"}, {109, "num-"}, {110, "num."}, {111, "num/"}, {112, "F1"},   {113, "F2"},
    {114, "F3"},   {115, "F4"},   {116, "F5"},   {117, "F6"},   {118, "F7"},   {119, "F8"},
    {120, "F9"},   {121, "F10"},  {122, "F11"},  {123, "F12"},  {186, ";"},    {187, "+"},
    {188, ","},    {189, "-"},    {190, "."},    {191, "/"},    {192, "~"},    {219, "["},
    {220, "\\"},   {221, "]"},    {222, "'"},
};
inline constexpr int kNamedVirtualKeyCount = sizeof(kNamedVirtualKeys) / sizeof(kNamedVirtualKeys[0]);
static_assert(kNamedVirtualKeyCount == 93);

// The short name of `code`; empty for a key that has none.
constexpr std::string_view VirtualKeyName(uint8_t code) {
  for (const NamedVirtualKey& key : kNamedVirtualKeys)
    if (key.code == code) return key.name;
  return {};
}

}  // namespace dravo::platform
