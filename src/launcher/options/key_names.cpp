#include "launcher/options/key_names.h"

#include <utility>

namespace dravo::launcher {
namespace {

struct NamedKey {
  uint8_t code;
  const char* name;  // at most five characters
};

// Every key the player may bind, by Windows virtual-key code. Codes not listed
// have no name and cannot be bound.
constexpr NamedKey kNamedKeys[] = {
    {8, "Back"},    {9, "Tab"},    {13, "Enter"}, {16, "Shift"}, {17, "Ctrl"},  {18, "Alt"},
    {19, "Pause"},  {27, "Esc"},   {32, "Space"}, {33, "PgUp"},  {34, "PgDn"},  {35, "End"},
    {36, "Home"},   {37, "Left"},  {38, "Up"},    {39, "Right"}, {40, "Down"},  {45, "Ins"},
    {46, "Del"},    {48, "0"},     {49, "1"},     {50, "2"},     {51, "3"},     {52, "4"},
    {53, "5"},      {54, "6"},     {55, "7"},     {56, "8"},     {57, "9"},     {65, "A"},
    {66, "B"},      {67, "C"},     {68, "D"},     {69, "E"},     {70, "F"},     {71, "G"},
    {72, "H"},      {73, "I"},     {74, "J"},     {75, "K"},     {76, "L"},     {77, "M"},
    {78, "N"},      {79, "O"},     {80, "P"},     {81, "Q"},     {82, "R"},     {83, "S"},
    {84, "T"},      {85, "U"},     {86, "V"},     {87, "W"},     {88, "X"},     {89, "Y"},
    {90, "Z"},      {96, "num0"},  {97, "num1"},  {98, "num2"},  {99, "num3"},  {100, "num4"},
    {101, "num5"},  {102, "num6"}, {103, "num7"}, {104, "num8"}, {105, "num9"}, {106, "num*"},
    {107, "num+"},  {109, "num-"}, {110, "num."}, {111, "num/"}, {112, "F1"},   {113, "F2"},
    {114, "F3"},    {115, "F4"},   {116, "F5"},   {117, "F6"},   {118, "F7"},   {119, "F8"},
    {120, "F9"},    {121, "F10"},  {122, "F11"},  {123, "F12"},  {186, ";"},    {187, "+"},
    {188, ","},     {189, "-"},    {190, "."},    {191, "/"},    {192, "~"},    {219, "["},
    {220, "\\"},    {221, "]"},    {222, "'"},
};

constexpr std::array<char, KeyNameTableSize> BuildTable() {
  std::array<char, KeyNameTableSize> table{};
  for (char& c : table) c = ' ';
  for (const NamedKey& key : kNamedKeys) {
    for (size_t i = 0; i < 5 && key.name[i] != '\0'; ++i) table[key.code * 5 + i] = key.name[i];
  }
  return table;
}

constexpr std::array<char, KeyNameTableSize> kTable = BuildTable();
static_assert(sizeof(kNamedKeys) / sizeof(kNamedKeys[0]) == 93);

}  // namespace

const std::array<char, KeyNameTableSize>& KeyNameTable() { return kTable; }

std::string_view KeyName(uint8_t code) { return std::string_view(kTable.data() + code * 5, 5); }

bool IsNamedKey(uint8_t code) { return KeyName(code) != "     "; }

}  // namespace dravo::launcher
