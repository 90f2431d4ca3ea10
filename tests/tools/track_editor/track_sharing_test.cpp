// Sharing tracks: a player's track packed into one file and that file put
// into another player's Maps/: what lands there, what is refused and why,
// and that nothing of the receiver's is ever replaced.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system/files.h"
#include "shared/ghost_lap.h"
#include "shared/le_bytes.h"
#include "shared/record_slot.h"
#include "shared/track_package.h"
#include "track_document.h"
#include "track_sharing.h"
#ifdef DRAVO_WITH_LAUNCHER
#include "launcher/records/records.h"
#include "launcher/shell/shared_tracks.h"
#include "shared/command_line.h"
#endif

namespace dravo::editor {
namespace {

namespace fs = std::filesystem;
using shared::TrackPackage;

// Sends tracks from one temporary application folder to another and checks which files arrive,
// down to their bytes, and which message is given. On the sending side a track is packed with its
// picture and, if wanted, its ghosts, then encoded or exported to a file. On the receiving side a
// check of the package comes first, and its result is handed to ImportTrack together with the name
// to use, which is examined again there. Refusals are followed by a look at the folder to show
// that nothing was written. With the launcher built in, the same path is also driven through its
// command line.
fs::path GameDir() { return DRAVO_GAME_DIR; }

// An unreadable file counts as empty, so a missing file shows up as a failed comparison with the
// expected bytes and not as an exception.
std::vector<uint8_t> Bytes(const fs::path& p) { return platform::ReadFileBytes(p).value_or(std::vector<uint8_t>{}); }
std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

// An application folder of its own (the game's texture sets, an empty Maps/).
struct Folder {
  // One test may hold several folders at once, so `who` is part of the path; two Folders with the
  // same `who` in one test would wipe and share one directory.
  explicit Folder(const std::string& who)
      : root(fs::temp_directory_path() / ("te_share_" + std::to_string(::getpid()) + "_" + who + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::remove_all(root);
    fs::create_directories(root / "Maps");
    // The textures are linked, not copied. remove_all deletes the link without following it, so
    // the game's own files stay.
    fs::create_directory_symlink(GameDir() / "Texture", root / "Texture");
  }
  ~Folder() { fs::remove_all(root); }
  std::vector<std::string> MapsFiles() const {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(root / "Maps")) files.push_back(e.path().filename().string());
    // A directory iterator promises no order. Sorting goes by byte value, so names with a capital
    // come before lower-case ones, and expected lists have to be written in that order.
    std::sort(files.begin(), files.end());
    return files;
  }
  fs::path root;
};

constexpr int32_t SenderRecord = 7321;  // the Spider's record on the sent track, ticks
constexpr int Spider = 2;

// The shipped alpine track with a record for the Spider set by the sender.
std::vector<uint8_t> SentTrack() {
  std::vector<uint8_t> b = Bytes(GameDir() / "Maps" / "alpine.race_map");
  // The slot is encoded with the track's own key and the car's number; a reader derives the same
  // key from the file, so any other one here would make the record unreadable.
  const int16_t key = shared::Le16(b, 18);
  const auto slot = shared::EncodeRecordSlot("Sender", SenderRecord, shared::RecordSlotKey(key, Spider));
  // The table counts from 0 and the cars from 1, so the Spider, car 2, uses entry 1.
  std::copy(slot.begin(), slot.end(), b.begin() + shared::RecordSlotOffset[Spider - 1]);
  return b;
}

// A ghost file of a lap of `lapTime` by `car` on a track of key `trackKey`.
std::vector<uint8_t> Ghost(int16_t trackKey, int car, int32_t lapTime) {
  shared::GhostLap lap;
  lap.trackKey = trackKey;
  lap.carType = static_cast<int16_t>(car);
  lap.lapTime = lapTime;
  lap.lapSteps = 40;
  // GhostPoseCount gives the number of poses that belongs to 40 steps, so the length of the list
  // agrees with the lap's own figures. Each pose lies one unit further along than the one before.
  for (size_t i = 0; i < shared::GhostPoseCount(lap.lapSteps, lap.ticksPerPose); ++i)
    lap.poses.push_back({10.0f + static_cast<float>(i), 0.5f, 10.0f, 0.1f, 0, 0, 0, 0, 0});  // physics units
  return shared::EncodeGhostLap(lap);
}

// A sender's folder holding the track `name` with its picture and the
// Spider's record ghost.
struct Sender : Folder {
  // EXPECT is used here and in Package because ASSERT returns from the function without a value,
  // which constructors and functions with a result do not allow. A failed write is recorded and
  // the test goes on.
  explicit Sender(const std::string& name = "Summer Hills") : Folder("sender") {
    const auto track = SentTrack();
    EXPECT_TRUE(platform::WriteFileBytes(root / "Maps" / (name + ".race_map"), track));
    EXPECT_TRUE(platform::WriteFileBytes(root / "Maps" / (name + ".jpg"), Bytes(GameDir() / "Maps" / "alpine.jpg")));
    // The ghost matches the track in all that an import compares: the track's key, the car and the
    // exact time of the record. A difference in key or time gets it left out.
    ghost = Ghost(shared::Le16(track, 18), Spider, SenderRecord);
    // The ghost's file name is derived from the track's path and the car, in lower case: "Summer
    // Hills" and "Spider" become "summer hills.spider.ghost".
    const auto names = shared::GhostFileNamesFor("\\Maps\\" + name + ".race_map", "Spider");
    EXPECT_TRUE(platform::WriteFileBytes(root / names->ghost, ghost));
  }
  std::vector<uint8_t> Package(bool withGhosts, const std::string& name = "Summer Hills") const {
    std::string error;
    const auto p = PackTrack(root, name, withGhosts, &error);
    EXPECT_TRUE(p) << error;
    // If packing failed, the failure is already recorded and an empty vector stands for the
    // package, which the import check then refuses.
    return p ? shared::EncodeTrackPackage(*p) : std::vector<uint8_t>{};
  }
  std::vector<uint8_t> ghost;
};

TEST(TrackImport, AGoodFileLandsWithItsPictureAndGhostAndTheMenuListsIt) {
  Sender sender;
  Folder player("player");
  const ImportCheck check = CheckTrackImport(player.root, sender.Package(true));
  ASSERT_TRUE(check.package) << check.message;
  EXPECT_FALSE(check.clash);
  // Without a clash the free name is the sent name itself, so a caller can pass freeName on in
  // either case.
  EXPECT_EQ(check.freeName, "Summer Hills");
  EXPECT_TRUE(check.leftOut.empty());
  const ImportResult r = ImportTrack(player.root, check, check.freeName);
  ASSERT_TRUE(r.imported) << r.message;
  EXPECT_EQ(r.message, "Imported the track \"Summer Hills\" with 1 ghost");
  EXPECT_EQ(player.MapsFiles(),
            (std::vector<std::string>{"Summer Hills.jpg", "Summer Hills.race_map", "summer hills.spider.ghost"}));
  EXPECT_EQ(Bytes(player.root / "Maps" / "Summer Hills.race_map"), SentTrack());
  EXPECT_EQ(Bytes(player.root / "Maps" / "Summer Hills.jpg"), Bytes(GameDir() / "Maps" / "alpine.jpg"));
  EXPECT_EQ(Bytes(player.root / "Maps" / "summer hills.spider.ghost"), sender.ghost);
  EXPECT_EQ(TrackNames(player.root), std::vector<std::string>{"Summer Hills"});
#ifdef DRAVO_WITH_LAUNCHER
  // The menu shows the sender's record, the time the ghost drives.
  const auto record = launcher::ReadRecord(player.root, "\\Maps\\Summer Hills.race_map", Spider);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->name, "Sender");
  EXPECT_EQ(record->time, SenderRecord);
#endif
}

TEST(TrackImport, AClashReplacesNothingAndOffersAFreeName) {
  Sender sender;
  Folder player("player");
  // The player's own "summer hills" (another letter case), and a "(2)" taken by a picture alone.
  const std::vector<uint8_t> own = Bytes(GameDir() / "Maps" / "desert.race_map");
  // A case-sensitive file system would let both spellings stand side by side, so the clash has to
  // be found by comparing names without regard to case.
  ASSERT_TRUE(platform::WriteFileBytes(player.root / "Maps" / "summer hills.race_map", own));
  ASSERT_TRUE(platform::WriteFileBytes(player.root / "Maps" / "SUMMER HILLS (2).jpg", Text("mine")));
  const ImportCheck check = CheckTrackImport(player.root, sender.Package(true));
  ASSERT_TRUE(check.package) << check.message;
  EXPECT_TRUE(check.clash);
  EXPECT_EQ(check.name, "Summer Hills");
  // "(2)" is passed over although it has no track file: a picture of that name is enough, since
  // the import would otherwise have to replace it.
  EXPECT_EQ(check.freeName, "Summer Hills (3)");
  // Under the sent name: refused, nothing written.
  const auto before = player.MapsFiles();
  // The import looks for the clash itself and does not rely on the caller having heeded
  // check.clash.
  const ImportResult refused = ImportTrack(player.root, check, "Summer Hills");
  EXPECT_FALSE(refused.imported);
  EXPECT_NE(refused.message.find("already a track called"), std::string::npos) << refused.message;
  EXPECT_EQ(player.MapsFiles(), before);
  // Under the offered name: the player's track and picture untouched.
  const ImportResult r = ImportTrack(player.root, check, check.freeName);
  ASSERT_TRUE(r.imported) << r.message;
  EXPECT_NE(r.message.find("sent as \"Summer Hills\""), std::string::npos) << r.message;
  EXPECT_EQ(Bytes(player.root / "Maps" / "summer hills.race_map"), own);
  EXPECT_EQ(Bytes(player.root / "Maps" / "SUMMER HILLS (2).jpg"), Text("mine"));
  EXPECT_EQ(Bytes(player.root / "Maps" / "Summer Hills (3).race_map"), SentTrack());
  EXPECT_EQ(Bytes(player.root / "Maps" / "summer hills (3).spider.ghost"), sender.ghost);
}

TEST(TrackImport, ADamagedFileIsRefusedWithItsReasonAndWritesNothing) {
  Sender sender;
  Folder player("player");
  const std::vector<uint8_t> good = sender.Package(false);
  // Wraps any track bytes in a well-formed package with a matching checksum, so that the refusal
  // comes from the checks on the track and not from those on the package.
  auto packageOf = [](std::vector<uint8_t> track, std::string name = "Sent") {
    TrackPackage p;
    p.name = std::move(name);
    p.track = std::move(track);
    return shared::EncodeTrackPackage(p);
  };
  // The alpine track with its start/finish cell (an arrow) made road.
  std::vector<uint8_t> noStart = SentTrack();
  // The grid is the 4096 bytes from 68 to 4163, one byte for each cell. Bytes outside it are left
  // alone, as a tree or a record may hold the same value by chance.
  for (size_t at = 68; at < 68 + 64 * 64; ++at)
    if (shared::cell::IsArrow(noStart[at])) noStart[at] = shared::cell::Road;
  std::vector<uint8_t> otherSet = SentTrack();
  // The name field is 16 bytes wide and padded with spaces: nine letters and seven spaces. The
  // message is expected to show the name without the padding.
  std::copy_n("NoSuchSet       ", 16, otherSet.begin());
  const std::vector<uint8_t> cut = SentTrack();
  std::vector<uint8_t> badCrc = good;
  // Flipping one bit is sure to change the byte, whatever it held; writing a fixed value might
  // not.
  badCrc[good.size() / 2] ^= 0x40;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* saying;
  };
  // The first three cases fail as packages, the last three as tracks inside a sound package. 2000
  // bytes of track end within the grid, which reaches to byte 4163.
  const std::vector<Case> cases = {
      {"a text file", Text("hello, this is a letter\n"), "not a Dravo track file"},
      {"a cut file", {good.begin(), good.begin() + good.size() - 100}, "cut short"},
      {"a changed byte", badCrc, "damaged (checksum)"},
      {"a track cut inside its grid", packageOf({cut.begin(), cut.begin() + 2000}), "too short"},
      {"a track without a start line", packageOf(noStart), "exactly one start/finish cell; found none"},
      {"a texture set the game lacks", packageOf(otherSet), "texture set \"NoSuchSet\", which this game does not have"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ImportCheck check = CheckTrackImport(player.root, c.bytes);
    EXPECT_FALSE(check.package);
    EXPECT_NE(check.message.find(c.saying), std::string::npos) << check.message;
    // The failed check is handed on regardless: without a package in it, the import must refuse
    // and leave Maps/ empty.
    const ImportResult r = ImportTrack(player.root, check, "Sent");
    EXPECT_FALSE(r.imported);
    EXPECT_TRUE(player.MapsFiles().empty());
  }
}

TEST(TrackImport, AHostileNameIsRefusedAndNothingIsWrittenAnywhere) {
  Folder player("player");
  const std::vector<uint8_t> track = SentTrack();
  struct Case {
    std::string name;
    const char* saying;
  };
  // The name with a zero byte needs its length given, because a plain C string would end at "a".
  // The bytes ff and fe cannot occur in UTF-8, so the last name is no valid text.
  const std::vector<Case> cases = {
      {"../x", "cannot hold the character /"},
      {"/etc/x", "cannot hold the character /"},
      {"..\\..\\x", "cannot hold the character \\"},
      {"..", "cannot be called"},
      {"a\nb", "control characters"},
      {std::string("a\0b", 3), "control characters"},
      {"tab\there", "control characters"},
      {"C:x", "cannot hold the character :"},
      {"ends with a dot.", "end with a dot"},
      {" leading space", "begin or end with a space"},
      {"\xff\xfe bad text", "not readable text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The package is filled in by hand because PackTrack would need a track file of that name, and
    // the receiver has to refuse such a name whoever made the package.
    TrackPackage p;
    p.name = c.name;
    p.track = track;
    const ImportCheck check = CheckTrackImport(player.root, shared::EncodeTrackPackage(p));
    EXPECT_FALSE(check.package);
    EXPECT_NE(check.message.find(c.saying), std::string::npos) << check.message;
    // A message shows no control character of the name.
    for (char ch : check.message) EXPECT_FALSE(static_cast<unsigned char>(ch) < 32) << check.message;
  }
  // And a good file imported under a hostile name of the caller's is refused too.
  TrackPackage p;
  p.name = "fine";
  p.track = track;
  const ImportCheck check = CheckTrackImport(player.root, shared::EncodeTrackPackage(p));
  ASSERT_TRUE(check.package) << check.message;
  // The name to import under is a separate argument, so a good check does not vouch for it and
  // ImportTrack has to examine it again.
  for (const char* name : {"../x", "/etc/x", "a/b"}) EXPECT_FALSE(ImportTrack(player.root, check, name).imported);
  EXPECT_TRUE(player.MapsFiles().empty());
  // This is where "../x" taken from Maps/ would have landed.
  EXPECT_FALSE(fs::exists(player.root / "x.race_map"));
}

TEST(TrackImport, AGhostOfAnotherLapOrTrackIsLeftOutAndTheTrackStillLands) {
  Folder player("player");
  const std::vector<uint8_t> track = SentTrack();
  const int16_t key = shared::Le16(track, 18);
  TrackPackage p;
  p.name = "ghostly";
  p.track = track;
  // Each ghost fails for its own reason: a lap of 7322 ticks against a record of 7321, a key one
  // higher than the track's, and bytes that are no ghost file. Each is dropped alone, and the
  // track is still accepted.
  p.ghosts = {{Spider, Ghost(key, Spider, SenderRecord + 1)},  // not the record's lap
              {1, Ghost(static_cast<int16_t>(key + 1), 1, 5000)},  // another track
              {3, Text("not a ghost")}};
  const ImportCheck check = CheckTrackImport(player.root, shared::EncodeTrackPackage(p));
  ASSERT_TRUE(check.package) << check.message;
  EXPECT_EQ(check.leftOut.size(), 3u);
  const ImportResult r = ImportTrack(player.root, check, check.freeName);
  ASSERT_TRUE(r.imported) << r.message;
  EXPECT_NE(r.message.find("left out the ghost for Spider: it is not the lap of the track's record"), std::string::npos)
      << r.message;
  // The picture the editor draws stands in for the one not sent.
  EXPECT_EQ(player.MapsFiles(), (std::vector<std::string>{"ghostly.jpg", "ghostly.race_map"}));
  // A JPEG begins with the byte ff, so the picture made on import is a real image and not an empty
  // placeholder.
  EXPECT_EQ(Bytes(player.root / "Maps" / "ghostly.jpg")[0], 0xFF);
}

TEST(TrackExport, ExportThenImportGivesTheTrackByteForByteAndNeverReplacesAFile) {
  Sender sender;
  Folder player("player");
  const fs::path file = sender.root / "out.dravo-track";
  struct Case {
    bool withGhosts;
    const char* says;
    size_t ghostsLanding;
  };
  for (const Case& c : {Case{false, "its picture", 0}, Case{true, "the ghost of Spider", 1}}) {
    SCOPED_TRACE(c.withGhosts);
    // The second pass writes to the same path without leave to replace, so the first pass's file
    // must go. Removing a file that does not exist is no error.
    fs::remove(file);
    Folder receiver(c.withGhosts ? "with" : "without");
    const ExportResult e = ExportTrack(sender.root, "summer hills", file, {c.withGhosts, false});  // any letter case
    ASSERT_TRUE(e.ok) << e.message;
    EXPECT_NE(e.message.find(c.says), std::string::npos) << e.message;
    const ImportCheck check = CheckTrackImportFile(receiver.root, file);
    ASSERT_TRUE(check.package) << check.message;
    // The track was asked for in lower case, yet the package carries the name as the sender's file
    // spells it.
    EXPECT_EQ(check.name, "Summer Hills");
    ASSERT_TRUE(ImportTrack(receiver.root, check, check.freeName).imported);
    EXPECT_EQ(Bytes(receiver.root / "Maps" / "Summer Hills.race_map"), Bytes(sender.root / "Maps" / "Summer Hills.race_map"));
    // Two files are the track and its picture; the pass with ghosts adds the Spider's, which makes
    // three.
    EXPECT_EQ(receiver.MapsFiles().size(), 2 + c.ghostsLanding);
  }
  // An existing file is kept unless the player agreed to replace it.
  ASSERT_TRUE(platform::WriteFileBytes(file, Text("the player's letter")));
  const ExportResult kept = ExportTrack(sender.root, "Summer Hills", file, {false, false});
  EXPECT_FALSE(kept.ok);
  EXPECT_NE(kept.message.find("already exists"), std::string::npos) << kept.message;
  EXPECT_EQ(Bytes(file), Text("the player's letter"));
  // The second option is the leave to replace an existing file. Decoding the result afterwards
  // shows that a whole package took the letter's place.
  EXPECT_TRUE(ExportTrack(sender.root, "Summer Hills", file, {false, true}).ok);
  EXPECT_TRUE(shared::DecodeTrackPackage(Bytes(file)).package);
}

TEST(TrackExport, AMissingTrackOrAnUnwritableFileIsSaidAndNothingIsLeft) {
  Sender sender;
  struct Case {
    const char* what;
    std::string name;
    fs::path file;
    const char* saying;
  };
  // The second name would lead back to a track that does exist, so its refusal must come from the
  // check of the name and not from a missing file. In the third case the track is fine and the
  // target's folder is missing.
  const std::vector<Case> cases = {
      {"no such track", "nowhere", sender.root / "a.dravo-track", "no track called \"nowhere\""},
      {"a name leaving Maps", "../Maps/Summer Hills", sender.root / "a.dravo-track", "cannot hold the character /"},
      {"a folder that is not there", "Summer Hills", sender.root / "no" / "a.dravo-track", "Could not write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ExportResult e = ExportTrack(sender.root, c.name, c.file, {});
    EXPECT_FALSE(e.ok);
    EXPECT_NE(e.message.find(c.saying), std::string::npos) << e.message;
    EXPECT_FALSE(fs::exists(c.file));
  }
}

#ifdef DRAVO_WITH_LAUNCHER
// `dravo ARGS...` on the folder `app`: exit status, standard output and error.
struct DravoRun {
  int status;
  std::string out, err;
};
// Runs the command inside the test process, with both outputs collected in strings. The argv
// pointers point into `args`, which is this function's own copy and lives until the call is over.
DravoRun Dravo(const fs::path& app, std::vector<std::string> args) {
  std::vector<const char*> argv = {"dravo"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  DravoRun r{};
  r.status = launcher::RunTrackCommand(shared::ParseLauncherCommand(static_cast<int>(argv.size()), argv.data()), app,
                                       r.out, r.err);
  return r;
}

TEST(TrackExport, TheCommandLineExportsAndImportsTheTrackByteForByteAndSaysWhatItDid) {
  Sender sender;
  Folder player("player");
  const std::string file = (sender.root / "hills.dravo-track").string();
  const DravoRun out = Dravo(sender.root, {"--export-track", "Summer Hills", file, "--with-ghosts"});
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_NE(out.out.find("Wrote " + file), std::string::npos) << out.out;
  EXPECT_NE(out.out.find("the ghost of Spider"), std::string::npos) << out.out;
  EXPECT_EQ(out.err, "");

  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;  // on standard output when it worked, else on standard error
    const char* lands;  // the track file it made in Maps/, or ""
  };
  // The order counts, as the cases share the player's folder: the first import makes the second
  // one clash. Without --as a taken name is replaced by a free one with status 0; a taken name
  // given with --as is an error, since the player chose it.
  const std::vector<Case> cases = {
      {{"--import", file}, 0, "Imported the track \"Summer Hills\" with 1 ghost", "Summer Hills.race_map"},
      {{"--import", file}, 0, "There is already a track called \"Summer Hills\"; importing it as \"Summer Hills (2)\"",
       "Summer Hills (2).race_map"},
      {{"--import", file, "--as", "hills of mine"}, 0, "Imported the track \"hills of mine\"", "hills of mine.race_map"},
      {{"--import", file, "--as", "SUMMER HILLS"}, 1, "already a track called \"SUMMER HILLS\"", ""},
      {{"--import", file, "--as", "../escape"}, 1, "cannot hold the character /", ""},
      {{"--import", (sender.root / "nothing.dravo-track").string()}, 1, "There is no file", ""},
      {{"--import", (GameDir() / "Maps" / "alpine.jpg").string()}, 1, "This is not a Dravo track file", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const auto before = player.MapsFiles();
    const DravoRun r = Dravo(player.root, c.args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE((c.status == 0 ? r.out : r.err).find(c.says), std::string::npos) << r.out << r.err;
    // An empty `lands` marks a case that must leave Maps/ as it was; otherwise the named track
    // must equal the sender's byte for byte.
    if (*c.lands) {
      EXPECT_EQ(Bytes(player.root / "Maps" / c.lands), Bytes(sender.root / "Maps" / "Summer Hills.race_map"));
    } else {
      EXPECT_EQ(player.MapsFiles(), before);
    }
  }
  // The other output path keeps the already existing file from being the reason for the failure.
  const DravoRun missing = Dravo(sender.root, {"--export-track", "nowhere", file + "2"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("no track called \"nowhere\""), std::string::npos) << missing.err;
  const DravoRun again = Dravo(sender.root, {"--export-track", "Summer Hills", file});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("already exists"), std::string::npos) << again.err;
}
#endif

TEST(TrackImport, AFileFarLargerThanAnyPackageIsRefusedUnread) {
  Folder player("player");
  const fs::path file = player.root / "huge.dravo-track";
  {
    std::ofstream out(file, std::ios::binary);
    // The right first eight bytes make the file look like a package, so that its size is what gets
    // it refused. The enclosing block closes the stream before the file is resized.
    out.write(shared::TrackPackageMagic, 8);
  }
  // One byte over the limit is the smallest size that must be refused.
  fs::resize_file(file, shared::MaxTrackPackageSize + 1);  // sparse: no room taken
  const ImportCheck check = CheckTrackImportFile(player.root, file);
  EXPECT_FALSE(check.package);
  EXPECT_NE(check.message.find("far too large"), std::string::npos) << check.message;
}

}  // namespace
}  // namespace dravo::editor
