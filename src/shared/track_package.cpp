/*
 * Packs a track, its picture and its ghosts into one checksummed block of bytes, and unpacks such
 * a block or says why it cannot. CheckTrackPackage holds the limits for writing, and
 * EncodeTrackPackage relies on it having passed. DecodeTrackPackage tests the same limits again on
 * the bytes it gets, walking them with a Reader whose failure sticks until it is asked for. The
 * checksum is compared last, once the framing has shown where it lies.
 */
#include "shared/track_package.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "shared/le_bytes.h"

namespace dravo::shared {

namespace {

constexpr size_t MagicSize = sizeof TrackPackageMagic;

// A bounds-checked reader over the package bytes: every Take fails (and
// stays failed) rather than read past the end.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  // at_ moves only after this test has passed, so it never exceeds the size and the subtraction
  // cannot wrap.
  bool Has(size_t n) const { return ok_ && bytes_.size() - at_ >= n; }
  size_t Left() const { return bytes_.size() - at_; }
  size_t At() const { return at_; }
  bool ok() const { return ok_; }
  // Reads little-endian, so bytes 01 02 give 0x0201 = 513. The width must be at most 4, as the
  // result holds 32 bits. A failed read returns 0, which can also be a real value, so callers have
  // to ask ok().
  uint32_t Take(size_t width) {
    if (!Has(width)) return Fail();
    uint32_t v = 0;
    for (size_t i = 0; i < width; ++i) v |= uint32_t{bytes_[at_ + i]} << (8 * i);
    at_ += width;
    return v;
  }
  // Returns a view into the package bytes, not a copy. An empty view can be a failure or a part of
  // size 0, such as a missing picture; ok() tells them apart.
  std::span<const uint8_t> Bytes(size_t n) {
    if (!Has(n)) return Fail(), std::span<const uint8_t>();
    auto part = bytes_.subspan(at_, n);
    at_ += n;
    return part;
  }

 private:
  uint32_t Fail() {
    ok_ = false;
    return 0;
  }
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

TrackPackageRead Refused(TrackPackageFault fault, std::string message) {
  TrackPackageRead r;
  r.fault = fault;
  r.message = std::move(message);
  return r;
}

const char* const CutShortMessage = "The file is cut short: it ends in the middle of the track package";

}  // namespace

std::string CheckTrackPackage(const TrackPackage& p) {
  if (p.name.empty() || p.name.size() > MaxPackageNameBytes)
    return "A track's name must have 1 to " + std::to_string(MaxPackageNameBytes) + " letters";
  if (p.track.empty()) return "The track file is empty";
  if (p.track.size() > MaxPackageTrackSize)
    return "The track file is too large to share (" + std::to_string(p.track.size()) + " bytes, at most " +
           std::to_string(MaxPackageTrackSize) + ")";
  if (p.picture.size() > MaxPackagePictureSize)
    return "The track's picture is too large to share (" + std::to_string(p.picture.size()) + " bytes, at most " +
           std::to_string(MaxPackagePictureSize) + ")";
  if (p.ghosts.size() > MaxPackageGhosts) return "A track has at most one ghost for each car";
  // Four entries let car types 1 to 3 index directly; entry 0 stays unused. The range test in the
  // loop has to come before the lookup.
  std::array<bool, 4> seen{};
  for (const PackagedGhost& g : p.ghosts) {
    if (g.carType < 1 || g.carType > 3) return "A ghost belongs to no car of the game";
    if (seen[static_cast<size_t>(g.carType)]) return "A track has at most one ghost for each car";
    seen[static_cast<size_t>(g.carType)] = true;
    if (g.bytes.empty() || g.bytes.size() > MaxGhostFileSize) return "A ghost file is empty or too large";
  }
  return "";
}

// Checks nothing itself. The narrowing casts below hold only for a package within the limits (a
// name of at most 246 bytes, at most 3 ghosts); a larger part would be written with a shortened
// size that no longer matches its bytes.
std::vector<uint8_t> EncodeTrackPackage(const TrackPackage& p) {
  std::vector<uint8_t> out(TrackPackageMagic, TrackPackageMagic + MagicSize);
  PutLe16(out, TrackPackageVersion);
  PutLe16(out, static_cast<uint16_t>(p.name.size()));
  out.insert(out.end(), p.name.begin(), p.name.end());
  PutLe32(out, static_cast<uint32_t>(p.track.size()));
  out.insert(out.end(), p.track.begin(), p.track.end());
  PutLe32(out, static_cast<uint32_t>(p.picture.size()));
  out.insert(out.end(), p.picture.begin(), p.picture.end());
  out.push_back(static_cast<uint8_t>(p.ghosts.size()));
  for (const PackagedGhost& g : p.ghosts) {
    out.push_back(static_cast<uint8_t>(g.carType));
    PutLe32(out, static_cast<uint32_t>(g.bytes.size()));
    out.insert(out.end(), g.bytes.begin(), g.bytes.end());
  }
  // The CRC is computed before its own four bytes are appended, so it covers everything from the
  // magic on.
  PutLe32(out, Crc32(out));
  return out;
}

TrackPackageRead DecodeTrackPackage(std::span<const uint8_t> bytes) {
  if (bytes.size() < MagicSize || std::memcmp(bytes.data(), TrackPackageMagic, MagicSize) != 0)
    return Refused(TrackPackageFault::NotAPackage, "This is not a Dravo track file");
  if (bytes.size() > MaxTrackPackageSize)
    return Refused(TrackPackageFault::BadPart, "The file is too large to be a Dravo track file");
  // The Reader starts behind the magic, so its positions are MagicSize less than offsets in the
  // file.
  Reader in(bytes.subspan(MagicSize));
  const uint32_t version = in.Take(2);
  if (!in.ok()) return Refused(TrackPackageFault::CutShort, CutShortMessage);
  // Settled before any part is read, because the layout parsed below belongs to this version
  // alone.
  if (version != TrackPackageVersion)
    return Refused(TrackPackageFault::NewerVersion,
                   "The track file was made by a newer version of Dravo (package version " + std::to_string(version) +
                       "); update the game to open it");

  TrackPackage p;
  // A part's size, checked against its limit first and then against what
  // is left: a size past the limit is a bad part, one past the end a cut.
  std::optional<TrackPackageRead> fault;
  auto part = [&](size_t width, size_t least, size_t most, const char* what) -> std::span<const uint8_t> {
    // The first fault is kept and later calls do nothing, which lets name, track and picture be
    // read in a row with a single test after them.
    if (fault) return {};
    const uint32_t size = in.Take(width);
    if (!in.ok()) {
      fault = Refused(TrackPackageFault::CutShort, CutShortMessage);
      return {};
    }
    // A stated name size of 300 is a bad part even if the file ends right there, while a track
    // size of 1000 with 400 bytes left is within the limit and so counts as cut short.
    if (size < least || size > most) {
      fault = Refused(TrackPackageFault::BadPart,
                      std::string("The file is damaged: ") + what + " of " + std::to_string(size) + " bytes");
      return {};
    }
    auto b = in.Bytes(size);
    if (!in.ok()) fault = Refused(TrackPackageFault::CutShort, CutShortMessage);
    return b;
  };
  auto name = part(2, 1, MaxPackageNameBytes, "a track name");
  p.name.assign(name.begin(), name.end());
  auto track = part(4, 1, MaxPackageTrackSize, "a track");
  p.track.assign(track.begin(), track.end());
  auto picture = part(4, 0, MaxPackagePictureSize, "a picture");
  p.picture.assign(picture.begin(), picture.end());
  if (fault) return *fault;

  const uint32_t ghosts = in.Take(1);
  if (!in.ok()) return Refused(TrackPackageFault::CutShort, CutShortMessage);
  if (ghosts > MaxPackageGhosts)
    return Refused(TrackPackageFault::BadPart, "The file is damaged: it counts " + std::to_string(ghosts) + " ghosts");
  for (uint32_t i = 0; i < ghosts; ++i) {
    const uint32_t car = in.Take(1);
    if (!in.ok()) return Refused(TrackPackageFault::CutShort, CutShortMessage);
    // The search covers the ghosts already accepted, so the second ghost for a car is refused
    // before its size is read.
    if (car < 1 || car > 3 ||
        std::any_of(p.ghosts.begin(), p.ghosts.end(), [&](const PackagedGhost& g) { return g.carType == int(car); }))
      return Refused(TrackPackageFault::BadPart,
                     "The file is damaged: a ghost for car " + std::to_string(car) + ", which is no car or comes twice");
    auto ghost = part(4, 1, MaxGhostFileSize, "a ghost");
    if (fault) return *fault;
    p.ghosts.push_back({static_cast<int>(car), std::vector<uint8_t>(ghost.begin(), ghost.end())});
  }

  // Must be taken before the CRC is read, since Take moves the position. With a one-byte name, a
  // one-byte track, no picture and no ghosts, At() is 15 and body 23, in a file of 27 bytes.
  const size_t body = MagicSize + in.At();
  const uint32_t crc = in.Take(4);
  if (!in.ok()) return Refused(TrackPackageFault::CutShort, CutShortMessage);
  // Comes before the checksum comparison, so appended bytes are reported as such. Damaged is thus
  // left for files whose framing adds up but whose bytes do not match the CRC.
  if (in.Left() != 0)
    return Refused(TrackPackageFault::BadPart,
                   "The file is damaged: " + std::to_string(in.Left()) + " bytes follow the end of the track package");
  if (crc != Crc32(bytes.first(body)))
    return Refused(TrackPackageFault::Damaged, "The file is damaged (checksum): it was changed or broken on the way");
  // `fault` keeps its default of NotAPackage on success too, so callers must look at `package`
  // first.
  TrackPackageRead r;
  r.package = std::move(p);
  return r;
}

}  // namespace dravo::shared
