// The key-name table: a five-character name (padded with spaces) for every
// Windows virtual-key code 0..255; five spaces mark a key that cannot be
// bound. Compiled into the launcher as one block of 1280 bytes, entry i at
// bytes 5i..5i+4.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace dravo::launcher {

inline constexpr size_t KeyNameTableSize = 1280;
const std::array<char, KeyNameTableSize>& KeyNameTable();

// The entry of `code`: exactly five characters.
std::string_view KeyName(uint8_t code);
// False for the blank entries.
bool IsNamedKey(uint8_t code);

}  // namespace dravo::launcher
