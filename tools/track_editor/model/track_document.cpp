/*
 * Turns track files into editable documents and back, checks them against the race's rules and
 * stores them in the Maps folder. LoadTrack and SaveTrack work on the disk, while ParseTrackFile
 * and SerializeTrackFile handle bytes alone and mirror each other. The record slots are tied to a
 * key that is also the file's tree count, so PrepareRecordsForSave has to run before serializing
 * once trees were added or removed. A track name becomes a path only after CheckTrackName has
 * accepted it.
 */
#include "track_document.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/system/files.h"
#include "shared/le_bytes.h"
#include "shared/record_slot.h"
#include "shared/settings_line.h"
#include "track.h"
#include "track_picture.h"

namespace dravo::editor {

namespace fs = std::filesystem;
using shared::TrackRule;

namespace {

// File layout: texture set (16 bytes, space padded), fog level, TrackKey,
// three record slots, 64 rows of 64 cells (highest grid row first), then
// TrackKey tree records of 12 bytes.
// The largest race time (9:59.00), which also stands for no time yet.
constexpr int32_t kNoTimeYet = 153344;

// The grid takes 64 * 64 = 4096 bytes, so the trees start at 68 + 4096 = 4164, which is also the
// smallest size a track file can have.
constexpr size_t kFogAt = 16, kKeyAt = 18, kRecordsAt = 20, kGridAt = 68, kTreesAt = kGridAt + 64 * 64;

// Le32 settles the byte order first; memcpy then carries the bits over unchanged, where a pointer
// cast would break the aliasing rules.
float FloatAt(const std::vector<uint8_t>& b, size_t at) {
  const uint32_t v = static_cast<uint32_t>(shared::Le32(b, at));
  float f;
  std::memcpy(&f, &v, sizeof f);
  return f;
}

const char* const kNumberWords[] = {"none", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
std::string CountWord(size_t n) { return n <= 10 ? kNumberWords[n] : std::to_string(n); }

std::string CellText(const shared::CellSpot& c) {
  return "row " + std::to_string(c.row) + " col " + std::to_string(c.column);
}

// Three cells read "row 1 col 2, row 3 col 4 and row 5 col 6": only the last one is joined with
// "and".
std::string JoinCells(const std::vector<shared::CellSpot>& cells) {
  std::string s;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) s += i + 1 == cells.size() ? " and " : ", ";
    s += CellText(cells[i]);
  }
  return s;
}

// perTree must hold the same counts that the check was given, or the message may name the wrong
// cause.
std::string FaultMessage(const shared::TrackFault& f, const TrackContent& c, std::array<int, 2> perTree) {
  // One broken rule has two causes: trees of the kind are placed but the texture set has no shape
  // for them, or none are placed. Any kind other than 0 counts as the second.
  auto treeKind = [&](int kind) {
    const int n = static_cast<int>(std::count_if(c.trees.begin(), c.trees.end(),
                                                 [&](const Tree& t) { return (t.kind == 0 ? 0 : 1) == kind; }));
    const char* which = kind == 0 ? "first" : "second";
    if (n > 0 && perTree[kind] == 0)
      return std::string("The texture set \"") + c.textureSet + "\" has no shape for trees of the " + which +
             " kind (Tree" + std::to_string(kind + 1) + ".ini); choose another texture set";
    return std::string("There must be at least one tree of the ") + which + " kind; found none";
  };
  switch (f.rule) {
    case TrackRule::TreeInsideField: {
      // f.tree counts from 0 and the message from 1, so index 0 is shown as "Tree 1".
      const Tree& t = c.trees[static_cast<size_t>(f.tree)];
      char where[64];
      std::snprintf(where, sizeof where, "row %.1f col %.1f", t.Row(), t.Column());
      return "Tree " + std::to_string(f.tree + 1) + " (at " + where +
             ") stands outside the field; every tree must stand inside the 64 x 64 cells";
    }
    case TrackRule::OneStartCell:
      if (f.cells.empty()) return "There must be exactly one start/finish cell; found none";
      return "There must be exactly one start/finish cell; found " + CountWord(f.cells.size()) + ": " +
             JoinCells(f.cells);
    case TrackRule::Checkpoint: return "There must be at least one checkpoint cell; found none";
    case TrackRule::Door:
      return "At least one house must have its door towards an open cell (grass or road); found none";
    case TrackRule::Grass: return "There must be at least one grass cell (a half road cell counts); found none";
    case TrackRule::Roof: return "There must be at least one house; found none";
    case TrackRule::Road: return "There must be at least one road cell (a half road cell counts); found none";
    case TrackRule::FirstTreeKind: return treeKind(0);
    case TrackRule::SecondTreeKind: return treeKind(1);
    case TrackRule::Fence:
      return "Some grass or road must reach the outside or the edge of the field, where the fence stands; none does";
    case TrackRule::WindowWall: return "At least one house wall must face an open cell; none does";
  }
  return "The track breaks a rule";
}

}  // namespace

// The file's z runs against the rows: row 0 gives the full side length, and each higher row a
// smaller fileZ. Fractions are allowed, so row 7.5 is the middle of cell row 7.
Tree Tree::AtCell(int32_t kind, float column, float row) {
  return {kind, column * shared::kTrackUnitsPerCell,
          shared::kTrackUnitsPerSide - row * shared::kTrackUnitsPerCell};
}

// Checks only that the bytes are complete. Cell codes and track rules are left to CheckContent, so
// a track that breaks a rule can still be opened and mended. error may be null.
std::optional<TrackDocument> ParseTrackFile(const std::vector<uint8_t>& b, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<TrackDocument> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (b.size() < kTreesAt) return fail("The file is too short to be a track (" + std::to_string(b.size()) + " bytes)");
  TrackDocument doc;
  doc.content.textureSet = std::string(shared::TrimSpaces(std::string(b.begin(), b.begin() + 16)));
  doc.content.fogLevel = shared::Le16(b, kFogAt);
  doc.recordKey = shared::Le16(b, kKeyAt);
  // The count is a signed 16-bit number. A negative one would turn into a huge size in the cast to
  // size_t below.
  if (doc.recordKey < 0) return fail("The file is damaged: it counts " + std::to_string(doc.recordKey) + " trees");
  std::copy(b.begin() + kRecordsAt, b.begin() + kGridAt, doc.records.begin());
  // The file begins with the highest row: file row 0 goes to cells[63] and file row 63 to
  // cells[0]. SerializeTrackFile uses the same mapping the other way.
  for (int fileRow = 0; fileRow < kCells; ++fileRow)
    for (int c = 0; c < kCells; ++c) doc.content.cells[kCells - 1 - fileRow][c] = b[kGridAt + fileRow * kCells + c];
  // With 10 trees the end is at 4164 + 120 = 4284. It is compared with the size before the loop,
  // which keeps the reads inside the buffer.
  const size_t end = kTreesAt + 12 * static_cast<size_t>(doc.recordKey);
  if (b.size() < end)
    return fail("The file is cut short: it counts " + std::to_string(doc.recordKey) + " trees but holds " +
                std::to_string((b.size() - kTreesAt) / 12));
  for (size_t at = kTreesAt; at < end; at += 12)
    doc.content.trees.push_back({shared::Le32(b, at), FloatAt(b, at + 4), FloatAt(b, at + 8)});
  // Bytes after the last tree are kept as they are, so that saving does not drop them.
  doc.tail.assign(b.begin() + static_cast<std::ptrdiff_t>(end), b.end());
  return doc;
}

// Writes recordKey as the tree count without comparing it with the trees. If the two differ, the
// file will be read back with the wrong number of trees.
std::vector<uint8_t> SerializeTrackFile(const TrackDocument& doc) {
  std::vector<uint8_t> out;
  out.reserve(kTreesAt + 12 * doc.content.trees.size() + doc.tail.size());
  std::string set = doc.content.textureSet;
  // Pads a short name and cuts a long one, since every offset after it depends on these 16 bytes.
  // SaveTrack refuses longer names beforehand.
  set.resize(16, ' ');
  out.insert(out.end(), set.begin(), set.end());
  shared::PutLe16(out, static_cast<uint16_t>(doc.content.fogLevel));
  shared::PutLe16(out, static_cast<uint16_t>(doc.recordKey));
  out.insert(out.end(), doc.records.begin(), doc.records.end());
  for (int fileRow = 0; fileRow < kCells; ++fileRow)
    for (int c = 0; c < kCells; ++c) out.push_back(doc.content.cells[kCells - 1 - fileRow][c]);
  for (const Tree& t : doc.content.trees) {
    shared::PutLe32(out, static_cast<uint32_t>(t.kind));
    shared::PutFloat32(out, t.x);
    shared::PutFloat32(out, t.fileZ);
  }
  out.insert(out.end(), doc.tail.begin(), doc.tail.end());
  return out;
}

// The slots are converted from the old key to the new one, so recordKey may be replaced only after
// that call.
void PrepareRecordsForSave(TrackDocument& doc) {
  const auto key = static_cast<int16_t>(doc.content.trees.size());
  shared::RekeyRecordArea(doc.records.data(), doc.recordKey, key);
  doc.recordKey = key;
}

TrackDocument NewTrack(const std::string& textureSet) {
  TrackDocument doc;
  TrackContent& c = doc.content;
  c.textureSet = textureSet;
  c.fogLevel = 0;
  // Both corners are included, and a later fill paints over an earlier one, so the order of the
  // calls shapes the track. The inner grass leaves rows 10 to 13 and 50 to 53 as the ring's
  // straights; the start at row 11 and the checkpoint at row 52 lie on them.
  auto fill = [&](int r0, int c0, int r1, int c1, uint8_t code) {
    for (int r = r0; r <= r1; ++r)
      for (int col = c0; col <= c1; ++col) c.cells[r][col] = code;
  };
  fill(6, 6, 57, 57, cell::Grass);
  fill(10, 10, 53, 53, cell::Road);  // a road ring four cells wide
  fill(14, 14, 49, 49, cell::Grass);
  fill(30, 30, 33, 33, 14);  // a house in the middle, door down
  c.cells[11][30] = 5;        // start/finish on the lower straight, driving right
  c.cells[52][30] = cell::Checkpoint;  // on the far straight
  // The two loops place 8 and 4 trees, six of each kind, because the rules ask for both kinds.
  // Rows 7.5 and 56.5 lie on the grass outside the ring.
  for (float t : {8.0f, 20.0f, 44.0f, 55.0f}) {
    c.trees.push_back(Tree::AtCell(0, t, 7.5f));
    c.trees.push_back(Tree::AtCell(1, t + 0.5f, 56.5f));
  }
  for (float t : {20.0f, 40.0f}) {
    c.trees.push_back(Tree::AtCell(1, 20.5f, t));
    c.trees.push_back(Tree::AtCell(0, 43.5f, t));
  }
  // Set once all trees are placed, here to 12, because the slots below are encoded with it.
  doc.recordKey = static_cast<int16_t>(c.trees.size());
  for (int car = 1; car <= 3; ++car) {
    // Each car has its own key, derived from the tree count and the car's number. Car 3's slot
    // starts at byte 32 of the records.
    const auto slot = shared::EncodeRecordSlot(kNewRecordHolder, kNoTimeYet,
                                               shared::RecordSlotKey(doc.recordKey, car));
    std::copy(slot.begin(), slot.end(), doc.records.begin() + 16 * (car - 1));
  }
  return doc;
}

// Turns fileZ round again, undoing AtCell: a tree set at row 7.5 is checked at 7.5 cells from row
// 0.
shared::TrackLayout LayoutOf(const TrackContent& content, std::array<int, 2> perTree) {
  shared::TrackLayout layout;
  layout.cells = content.cells;
  layout.trianglesPerTree = perTree;
  for (const Tree& t : content.trees)
    layout.trees.push_back({t.kind, t.x, shared::kTrackUnitsPerSide - t.fileZ});
  return layout;
}

CheckResult CheckContent(const TrackContent& content, std::array<int, 2> perTree) {
  CheckResult r;
  r.fault = shared::CheckTrack(LayoutOf(content, perTree));
  if (r.fault) r.message = FaultMessage(*r.fault, content, perTree);
  return r;
}

std::vector<uint8_t> TrackPictureJpg(const std::string& name, const TrackContent& content) {
  // Drawn as the generator draws the shipped tracks' pictures.
  datagen::TrackSource source;
  source.name = name;
  source.textureSet = content.textureSet;
  source.grid = content.cells;
  // The picture takes trees in cells rather than track units, and kinds other than 0 become 1, as
  // in FaultMessage.
  for (const Tree& t : content.trees) source.trees.push_back({t.kind == 0 ? 0 : 1, t.Column(), t.Row()});
  return datagen::TrackPicture(source).Jpg(92);
}

std::vector<std::string> TextureSets(const fs::path& app) {
  std::vector<std::string> sets;
  std::error_code ec;
  const auto folder = platform::ResolveGamePath(app, "Texture");
  if (!folder) return sets;
  // Names longer than 16 bytes are passed over because the track file has no room for them. An
  // error while listing ends the loop, and the sets found so far are returned.
  for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec) && it->path().filename().string().size() <= 16 &&
        platform::ResolveGamePath(it->path(), "Tree1.ini").has_value() &&
        fs::exists(*platform::ResolveGamePath(it->path(), "Tree1.ini")))
      sets.push_back(it->path().filename().string());  // a folder with tree shapes dresses tracks
  std::sort(sets.begin(), sets.end());
  return sets;
}

// A shape file that is missing or cannot be read leaves its count at 0, which FaultMessage reports
// as a texture set without that shape.
std::array<int, 2> TreeTriangles(const fs::path& app, const std::string& textureSet) {
  std::array<int, 2> n{0, 0};
  for (int kind = 0; kind < 2; ++kind) {
    const auto path =
        platform::ResolveGamePath(app, "Texture\\" + textureSet + "\\Tree" + std::to_string(kind + 1) + ".ini");
    if (!path) continue;
    const auto bytes = platform::ReadFileBytes(*path);
    if (bytes) n[kind] = shared::UsedTreeParts(*bytes);
  }
  return n;
}

std::vector<std::string> TrackNames(const fs::path& app) {
  std::vector<std::string> names;
  const auto folder = platform::ResolveGamePath(app, "Maps");
  if (!folder) return names;
  std::error_code ec;
  for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string ext = it->path().extension().string();
    // Only the extension is lowered, so "Hill.RACE_MAP" is listed as "Hill". The unsigned char
    // matters: tolower is undefined for negative values.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
    if (ext == ".race_map") names.push_back(it->path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string CheckTrackName(const std::string& name) {
  if (name.empty()) return "A track needs a name";
  // The 9 are the characters of ".race_map": 246 + 9 = 255.
  if (name.size() + 9 > 255) return "The name is too long (at most 246 letters)";
  if (name == "." || name == "..") return "A track cannot be called \"" + name + "\"";
  for (unsigned char ch : name) {
    if (ch < 32 || ch == 127) return "The name cannot hold control characters";
    // strchr would also find the closing zero of its list, but a zero character has already been
    // refused as a control character.
    if (std::strchr("<>:\"/\\|?*", ch)) return std::string("The name cannot hold the character ") + static_cast<char>(ch);
  }
  if (name.front() == ' ' || name.back() == ' ' || name.back() == '.')
    return "The name cannot begin or end with a space, nor end with a dot";
  return "";
}

// No value means either a name that CheckTrackName refuses or a path that could not be resolved;
// LoadTrack asks for the reason separately to tell them apart.
std::optional<fs::path> TrackFilePath(const fs::path& app, const std::string& name) {
  if (!CheckTrackName(name).empty()) return std::nullopt;
  return platform::ResolveGamePath(app, "Maps\\" + name + ".race_map");
}

std::optional<fs::path> TrackPicturePath(const fs::path& app, const std::string& name) {
  if (!CheckTrackName(name).empty()) return std::nullopt;
  return platform::ResolveGamePath(app, "Maps\\" + name + ".jpg");
}

std::optional<TrackDocument> LoadTrack(const fs::path& app, const std::string& name, std::string* error) {
  const std::string why = CheckTrackName(name);
  const auto path = TrackFilePath(app, name);
  if (!path) {
    if (error) *error = why.empty() ? "The name leads out of the Maps folder" : why;
    return std::nullopt;
  }
  const auto bytes = platform::ReadFileBytes(*path);
  if (!bytes) {
    if (error) *error = "Cannot read " + path->string();
    return std::nullopt;
  }
  return ParseTrackFile(*bytes, error);
}

// Whatever can refuse the track is tested before the first write to its file. doc is replaced only
// once that file is written, so after a failure the editor still holds what it had.
SaveResult SaveTrack(const fs::path& app, const std::string& name, TrackDocument& doc) {
  SaveResult r;
  r.message = CheckTrackName(name);
  if (!r.message.empty()) return r;
  const CheckResult check = CheckContent(doc.content, TreeTriangles(app, doc.content.textureSet));
  if (check.fault) {
    r.fault = check.fault;
    r.message = "Not saved: " + check.message;
    return r;
  }
  if (doc.content.textureSet.empty() || doc.content.textureSet.size() > 16) {
    r.message = "Not saved: choose a texture set";
    return r;
  }
  std::error_code ec;
  // An error here is not reported by itself; the write below fails then and gives its reason.
  if (const auto maps = platform::ResolveGamePath(app, "Maps")) fs::create_directories(*maps, ec);
  const auto file = TrackFilePath(app, name);
  const auto picture = TrackPicturePath(app, name);
  if (!file || !picture) {
    r.message = "The name leads out of the Maps folder";
    return r;
  }
  TrackDocument saved = doc;
  // The records as they stand on the disk now: the menu may have stored a
  // record (and its ghost) since the editor read the file.
  if (const auto onDisk = platform::ReadFileBytes(*file)) {
    if (const auto current = ParseTrackFile(*onDisk, nullptr)) {
      // Records and key are taken over together, as the slots can be read only with the key they
      // were encoded with. With 12 trees on disk and 15 in the editor, the slots are then
      // converted from 12 to 15.
      saved.records = current->records;
      saved.recordKey = current->recordKey;
    }
  }
  PrepareRecordsForSave(saved);
  if (auto written = platform::WriteFileAtomically(*file, SerializeTrackFile(saved)); !written) {
    r.message = "Could not write " + file->string() + " (" + written.Reason() + "); the track on disk is unchanged";
    return r;
  }
  // The editor's document now has the records and the key of the file, ready for the next save.
  doc = std::move(saved);
  if (auto written = platform::WriteFileAtomically(*picture, TrackPictureJpg(name, doc.content)); !written) {
    // The track itself is on disk, so a missing picture does not make the save a failure;
    // StartTestDrive goes on in this case.
    r.saved = true;
    r.message = "Saved the track, but could not write its picture " + picture->string() + " (" + written.Reason() + ")";
    return r;
  }
  r.saved = true;
  r.message = "Saved " + file->filename().string();
  return r;
}

}  // namespace dravo::editor
