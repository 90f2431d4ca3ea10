// The track package file: what is written is read back whole, and bytes
// that are not a whole, undamaged package are refused with the reason a
// player is shown, without reading past the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/le_bytes.h"
#include "shared/track_package.h"

namespace dravo::shared {
namespace {

// Each byte is 7 more than the one before, wrapping at 256. As 7 is odd, no value repeats within
// 256 bytes, so shifted or swapped data shows up in a comparison. From 1 the bytes run 1, 8, 15,
// and index 37 gives 260, stored as 4.
std::vector<uint8_t> Filled(size_t n, uint8_t first) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i * 7);
  return v;
}

// A valid package with all its parts filled and the ghost of car 2 ahead of car 1, so the round
// trip compares their order too. Other tests rely on the ten-letter name and on there being a
// first ghost to change.
TrackPackage Sample() {
  TrackPackage p;
  p.name = "summer day";
  p.track = Filled(5000, 1);
  p.picture = Filled(300, 0xD8);
  p.ghosts = {{2, Filled(120, 9)}, {1, Filled(64, 40)}};
  return p;
}

// The CRC at the end made right again after a change to the bytes before it.
void Reseal(std::vector<uint8_t>& b) {
  // Needs at least four bytes in b, or the size would wrap around. The old CRC must go before the
  // new one is computed, because the sum covers just the bytes in front of it.
  b.resize(b.size() - 4);
  const uint32_t crc = Crc32(b);
  PutLe32(b, crc);
}

TEST(TrackPackage, WhatIsWrittenIsReadBackWhole) {
  TrackPackage noExtras;
  noExtras.name = "x";
  noExtras.track = {42};
  // noExtras has neither picture nor ghosts: those parts may be empty, while an empty name or
  // track is refused.
  for (const TrackPackage& p : {Sample(), noExtras}) {
    SCOPED_TRACE(p.name);
    ASSERT_EQ(CheckTrackPackage(p), "");
    const auto bytes = EncodeTrackPackage(p);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "DRVTRACK");
    const TrackPackageRead read = DecodeTrackPackage(bytes);
    ASSERT_TRUE(read.package) << read.message;
    EXPECT_EQ(*read.package, p);
  }
}

TEST(TrackPackage, ADamagedOrForeignFileIsRefusedWithItsReason) {
  const std::vector<uint8_t> good = EncodeTrackPackage(Sample());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    TrackPackageFault fault;
    const char* saying;
  };
  // Each change works on its own copy of good, so the cases do not build on one another.
  auto with = [&](auto change) {
    std::vector<uint8_t> b = good;
    change(b);
    return b;
  };
  // The version starts at byte 8 and the name length at 10, so the name starts at 12. Its ten
  // letters put the little-endian track size at bytes 22 to 25 and the track itself at 26.
  const size_t trackSizeAt = 12 + 10;  // after the name "summer day"
  // A case that resealed its bytes must be refused for its content, not its checksum. The track
  // size 5000 is 0x1388: 0x7F in the top byte makes it 0x7F001388, beyond the limit, and 0x07 in
  // the third makes it 0x071388, or 463752, beyond the end of the file. That last case is not
  // resealed yet expects CutShort, so the decoder has to notice missing bytes before it compares
  // checksums.
  const std::vector<Case> cases = {
      {"an empty file", {}, TrackPackageFault::NotAPackage, "not a Dravo track file"},
      {"a picture", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0}, TrackPackageFault::NotAPackage,
       "not a Dravo track file"},
      {"the magic alone", {good.begin(), good.begin() + 8}, TrackPackageFault::CutShort, "cut short"},
      {"half the file", {good.begin(), good.begin() + good.size() / 2}, TrackPackageFault::CutShort, "cut short"},
      {"all but the last byte", {good.begin(), good.end() - 1}, TrackPackageFault::CutShort, "cut short"},
      {"a byte of the track changed", with([&](auto& b) { b[trackSizeAt + 4 + 100] ^= 0x20; }),
       TrackPackageFault::Damaged, "damaged (checksum)"},
      {"the checksum changed", with([](auto& b) { b.back() ^= 1; }), TrackPackageFault::Damaged,
       "damaged (checksum)"},
      {"a later version", with([](auto& b) { b[8] = 2; Reseal(b); }), TrackPackageFault::NewerVersion,
       "newer version"},
      {"a track larger than any track", with([&](auto& b) { b[trackSizeAt + 3] = 0x7F; Reseal(b); }),
       TrackPackageFault::BadPart, "damaged"},
      {"a track size past the end", with([&](auto& b) { b[trackSizeAt + 2] = 0x07; }),
       TrackPackageFault::CutShort, "cut short"},
      {"a name of no letters", with([](auto& b) { b[10] = 0; b[11] = 0; Reseal(b); }), TrackPackageFault::BadPart,
       "damaged"},
      {"bytes after the checksum", with([](auto& b) { b.push_back(0); }), TrackPackageFault::BadPart,
       "follow the end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TrackPackageRead read = DecodeTrackPackage(c.bytes);
    EXPECT_FALSE(read.package);
    EXPECT_EQ(read.fault, c.fault);
    EXPECT_NE(read.message.find(c.saying), std::string::npos) << read.message;
  }
}

TEST(TrackPackage, GhostsOfNoCarOrOfOneCarTwiceAreRefused) {
  // The ghost count sits after the picture; each ghost is car, size, bytes.
  struct Case {
    const char* what;
    std::vector<PackagedGhost> ghosts;
  };
  const std::vector<Case> cases = {
      {"car 0", {{0, {1}}}},
      {"car 4", {{4, {1}}}},
      {"car 2 twice", {{2, {1}}, {2, {2}}}},
      {"four ghosts", {{1, {1}}, {2, {1}}, {3, {1}}, {1, {1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrackPackage p = Sample();
    p.ghosts = c.ghosts;
    // An empty string means the package is valid; anything else is the reason for refusal.
    EXPECT_NE(CheckTrackPackage(p), "");
    // Written anyway, as a hostile sender would.
    const TrackPackageRead read = DecodeTrackPackage(EncodeTrackPackage(p));
    EXPECT_FALSE(read.package);
    EXPECT_EQ(read.fault, TrackPackageFault::BadPart) << read.message;
  }
}

TEST(TrackPackage, PartsPastTheirLimitsCannotBeWritten) {
  struct Case {
    const char* what;
    // A plain function pointer is enough as long as the lambdas below capture nothing.
    void (*change)(TrackPackage&);
  };
  const Case cases[] = {
      {"no name", [](TrackPackage& p) { p.name.clear(); }},
      {"a name of 247 letters", [](TrackPackage& p) { p.name.assign(247, 'a'); }},
      {"no track", [](TrackPackage& p) { p.track.clear(); }},
      {"a track past its limit", [](TrackPackage& p) { p.track.assign(MaxPackageTrackSize + 1, 0); }},
      {"a picture past its limit", [](TrackPackage& p) { p.picture.assign(MaxPackagePictureSize + 1, 0); }},
      {"an empty ghost", [](TrackPackage& p) { p.ghosts[0].bytes.clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrackPackage p = Sample();
    c.change(p);
    EXPECT_NE(CheckTrackPackage(p), "");
  }
}

}  // namespace
}  // namespace dravo::shared
