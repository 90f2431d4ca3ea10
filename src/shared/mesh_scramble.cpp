/*
 * Loads car mesh files, undoing an XOR over 256 bytes spread through their first 894. ReadCarMesh
 * checks the file and its size, reads it whole, and runs ScrambleInPlace on it unless IsPlainMesh
 * accepts the bytes as they are. Failures leave it as a std::runtime_error naming the file.
 */
#include "shared/mesh_scramble.h"

#include <fstream>
#include <string>
#include <vector>

namespace dravo::mesh {

// Offsets from the start of the file, strictly rising. A repeated offset would be XORed twice and
// so come out unchanged.
const std::array<uint16_t, 256> ScramblePositions = {
    0,   3,   4,   8,   11,  16,  21,  27,  30,  35,  41,  43,  45,  46,  51,  54,
    55,  60,  63,  64,  66,  72,  77,  78,  84,  89,  94,  98,  102, 107, 109, 113,
    116, 119, 120, 125, 126, 132, 137, 139, 142, 148, 152, 156, 162, 164, 169, 173,
    176, 177, 181, 186, 188, 193, 195, 201, 203, 205, 208, 209, 213, 217, 221, 222,
    228, 232, 238, 244, 245, 247, 253, 256, 259, 265, 266, 269, 270, 274, 277, 281,
    282, 286, 288, 289, 293, 298, 304, 309, 312, 315, 317, 321, 324, 327, 329, 332,
    333, 338, 342, 343, 349, 355, 358, 360, 366, 371, 375, 379, 382, 388, 393, 394,
    396, 400, 405, 406, 410, 416, 417, 423, 425, 427, 433, 439, 441, 445, 450, 452,
    456, 459, 465, 469, 475, 476, 477, 481, 483, 488, 491, 492, 495, 498, 500, 505,
    509, 514, 518, 524, 530, 534, 539, 542, 544, 547, 551, 552, 553, 558, 563, 569,
    571, 577, 578, 579, 580, 583, 587, 591, 593, 597, 598, 602, 607, 613, 616, 620,
    621, 624, 626, 631, 634, 635, 640, 646, 647, 652, 658, 660, 663, 664, 667, 672,
    673, 679, 682, 685, 689, 692, 695, 699, 704, 705, 709, 711, 716, 722, 724, 725,
    730, 733, 735, 736, 741, 742, 747, 752, 754, 756, 757, 758, 760, 763, 768, 772,
    775, 777, 783, 789, 795, 801, 804, 808, 811, 812, 817, 818, 820, 823, 828, 834,
    836, 839, 840, 846, 850, 854, 859, 861, 862, 868, 872, 877, 880, 884, 889, 893,
};
// XOR with zero would leave every byte as it was.
static_assert(ScrambleKey != 0);
// The last offset is 893, so 894 bytes is the least that holds them all.
static_assert(MinimumMeshFileSize == 894);

// XOR with a fixed key is its own inverse, so one call scrambles and a second restores. Bytes that
// are too short are refused before the first write and stay untouched.
bool ScrambleInPlace(std::span<uint8_t> bytes) {
  if (bytes.size() < MinimumMeshFileSize) return false;
  for (uint16_t p : ScramblePositions) bytes[p] ^= ScrambleKey;
  return true;
}

std::vector<uint8_t> ReadCarMesh(const std::filesystem::path& file) {
  auto fail = [&](const char* what) { return std::runtime_error("car mesh " + file.string() + " " + what); };
  std::error_code ec;
  // A missing path passes this test and is reported by the failed open below.
  if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec)) throw fail("is not a file");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw fail("cannot be opened for reading");
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) throw fail("cannot be read");  // a folder, for one
  if (size < static_cast<std::streamoff>(MinimumMeshFileSize)) throw fail("is too short");
  // Both bounds are tested before the buffer is allocated, so a huge file costs no memory.
  if (size > static_cast<std::streamoff>(MaximumMeshFileSize)) throw fail("is too large");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) throw fail("cannot be read");
  // The result needs no check, as the size was already held to the same minimum above.
  if (!IsPlainMesh(bytes)) ScrambleInPlace(bytes);
  return bytes;
}

}  // namespace dravo::mesh
