/*
 * Builds the key-name block at compile time and answers lookups as five-character slices of it.
 */
#include "launcher/options/key_names.h"

#include <utility>

#include "platform/input/virtual_keys.h"

namespace dravo::launcher {
namespace {

constexpr std::array<char, KeyNameTableSize> BuildTable() {
  std::array<char, KeyNameTableSize> table{};
  for (char& c : table) c = ' ';
  for (const platform::NamedVirtualKey& key : platform::kNamedVirtualKeys) {
    // Shorter names keep the blanks filled in above as padding. Code 27 fills bytes 135..139.
    for (size_t i = 0; i < 5 && key.name[i] != '\0'; ++i) table[key.code * 5 + i] = key.name[i];
  }
  return table;
}

constexpr std::array<char, KeyNameTableSize> kTable = BuildTable();

}  // namespace

const std::array<char, KeyNameTableSize>& KeyNameTable() { return kTable; }

// The view has no terminating zero: the next entry follows directly, so use its length.
std::string_view KeyName(uint8_t code) { return std::string_view(kTable.data() + code * 5, 5); }

bool IsNamedKey(uint8_t code) { return KeyName(code) != "     "; }

}  // namespace dravo::launcher
