// The track editor's model: files in and out, the checks and their messages
// against what the race program does with the same tracks, the record slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/system/files.h"
#include "race/core/race_types.h"
#include "shared/le_bytes.h"
#include "shared/record_slot.h"
#include "autopilot.h"
#include "support/race_harness.h"
#include "track_document.h"
#include "track_edits.h"
#include "generated_track.h"
#ifdef DRAVO_WITH_LAUNCHER
#include "launcher/records/records.h"
#endif

namespace dravo::editor {
namespace {

namespace fs = std::filesystem;
using dravo::testing::GameFolder;
using dravo::testing::HeadlessRace;
using shared::TrackRule;

// Drives the track document through load, edit, check, save and reload, and compares the outcome
// with the bytes on disk and with a headless run of the race. A temporary application folder holds
// the files, a TrackEditor wraps a loaded or new document, and the edited document goes back to
// SaveTrack. The record key at byte 18 equals the tree count after a save, and the three 16-byte
// record slots from byte 20 are encoded with it, so a changed number of trees means encoding the
// records again.
fs::path GameDir() { return DRAVO_GAME_DIR; }

// A file that cannot be read gives the same empty vector as an empty file, so two equal results do
// not by themselves show that either file exists.
std::vector<uint8_t> Bytes(const fs::path& p) { return platform::ReadFileBytes(p).value_or(std::vector<uint8_t>{}); }

// An application folder of its own with the game's texture sets, for saving.
struct ScratchApp {
  // The process id and the test's name keep test processes that run side by side out of each
  // other's folders. current_test_info() is null outside a running test, so a ScratchApp can be
  // made in a test body but not as a global.
  fs::path root = fs::temp_directory_path() / ("te_model_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  ScratchApp() {
    // Clears what a crashed run with the same process id may have left; an old Texture link would
    // make the link creation below throw.
    fs::remove_all(root);
    fs::create_directories(root / "Maps");
    // A link instead of a copy. remove_all does not follow symbolic links, so the destructor
    // removes the link and leaves the game's own textures alone.
    fs::create_directory_symlink(GameDir() / "Texture", root / "Texture");
  }
  ~ScratchApp() { fs::remove_all(root); }
};

std::vector<std::string> ShippedTrackNames() { return TrackNames(GameDir()); }

TEST(TrackEditorFiles, EveryShippedTrackSavesBackByteForByte) {
  ScratchApp app;
  const auto names = ShippedTrackNames();
  // With an empty list the loop would not run and the test would pass having compared nothing.
  ASSERT_GE(names.size(), 6u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const auto original = Bytes(GameDir() / "Maps" / (name + ".race_map"));
    fs::copy_file(GameDir() / "Maps" / (name + ".race_map"), app.root / "Maps" / (name + ".race_map"));
    std::string error;
    auto doc = LoadTrack(app.root, name, &error);
    ASSERT_TRUE(doc) << error;
    // Compared here in memory and below from the disk, so a failure shows whether serialising or
    // saving changed the bytes.
    EXPECT_EQ(SerializeTrackFile(*doc), original);
    const SaveResult saved = SaveTrack(app.root, name, *doc);
    ASSERT_TRUE(saved.saved) << saved.message;
    EXPECT_EQ(Bytes(app.root / "Maps" / (name + ".race_map")), original);
    const auto picture = Bytes(app.root / "Maps" / (name + ".jpg"));
    ASSERT_GE(picture.size(), 3u);
    EXPECT_EQ(picture[0], 0xFF);  // a JPEG
    EXPECT_EQ(picture[1], 0xD8);
    for (const auto& e : fs::directory_iterator(app.root / "Maps"))
      EXPECT_NE(e.path().extension(), ".new") << "a temporary file left: " << e.path();
  }
}

TEST(TrackEditorFiles, RefusesFilesTooShortForTheirTrees) {
  auto bytes = Bytes(GameDir() / "Maps" / "alpine.race_map");
  std::string error;
  // 100 bytes end inside the cell grid: the first 68 are the header and the records, which leaves
  // 32 of the 64 * 64 cells.
  EXPECT_FALSE(ParseTrackFile(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100), &error));
  EXPECT_NE(error.find("too short"), std::string::npos) << error;
  // Five bytes off the end leave the header and the grid whole and cut into the trees behind them,
  // which has a message of its own.
  bytes.resize(bytes.size() - 5);
  EXPECT_FALSE(ParseTrackFile(bytes, &error));
  EXPECT_NE(error.find("cut short"), std::string::npos) << error;
}

TEST(TrackEditorNames, RefusesNamesThatLeaveMapsOrNoFileCanHold) {
  struct Case {
    std::string name;
    bool ok;
  };
  // The 247 letters are the length limit: with the nine characters of ".race_map" they make 256,
  // one more than the 255 bytes common file systems allow for a name.
  const Case cases[] = {
      {"my track", true}, {"Frost 2", true},        {"", false},      {"..", false},
      {"../Kesh", false}, {"a\\b", false},          {"a/b", false},   {"c:track", false},
      {"what?", false},   {" lead", false},         {"dot.", false},  {std::string(247, 'a'), false},
      {std::string("bell\a"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckTrackName(c.name).empty(), c.ok) << c.name;
    // The path function has to agree with the name check: a refused name yields no path at all, so
    // a caller has nothing to open or write.
    EXPECT_EQ(TrackFilePath(GameDir(), c.name).has_value(), c.ok) << c.name;
  }
}

// ---- Invalid tracks: the editor's message and the race's stage agree --------

struct BrokenTrack {
  const char* what;
  // Breaks the valid new track; returns the document to save. A tree off
  // the grid cannot be placed with the editor: it comes from a file.
  std::function<TrackDocument(TrackEditor&)> breakIt;
  TrackRule rule;
  const char* message;
  // Expected twice: in the fault the editor's check returns, and in the result file after the race
  // has run the same track.
  int16_t raceStage;
};

// Kind 0 is one group and every other kind the second. The walk goes from the last tree down
// because deleting tree i moves those behind it, which have already been visited; an empty list
// starts at -1 and ends at once.
TrackDocument DeleteTreesOfKind(TrackEditor& ed, int kind) {
  for (int i = static_cast<int>(ed.Content().trees.size()) - 1; i >= 0; --i)
    if ((ed.Content().trees[i].kind == 0 ? 0 : 1) == kind) ed.DeleteTree(i);
  return ed.Document();
}

TEST(TrackEditorChecks, RefusesBrokenTracksWithTheStageTheRaceReports) {
  // PaintCell takes row, column and cell value. The new track has its start cell at row 11, column
  // 30 and a checkpoint at row 52, column 30: painting road over one of them removes it, while a 7
  // at row 12, column 40 adds a second start cell, and the message then names both places.
  const std::vector<BrokenTrack> cases = {
      {"no start cell", [](TrackEditor& ed) { ed.PaintCell(11, 30, cell::Road); return ed.Document(); },
       TrackRule::OneStartCell, "There must be exactly one start/finish cell; found none", 7},
      {"two start cells", [](TrackEditor& ed) { ed.PaintCell(12, 40, 7); return ed.Document(); },
       TrackRule::OneStartCell,
       "There must be exactly one start/finish cell; found two: row 11 col 30 and row 12 col 40", 7},
      {"no checkpoint", [](TrackEditor& ed) { ed.PaintCell(52, 30, cell::Road); return ed.Document(); },
       TrackRule::Checkpoint, "at least one checkpoint", 7},
      {"a tree off the grid",
       [](TrackEditor& ed) {
         // The tree goes straight into a copy of the document, since the editor refuses to place
         // one outside the field; 70 lies beyond the grid's 64 cells.
         TrackDocument doc = ed.Document();
         doc.content.trees.push_back(Tree::AtCell(0, 70.0f, 20.0f));
         return doc;
       },
       TrackRule::TreeInsideField, "stands outside the field", 3},
      {"no building", [](TrackEditor& ed) { ed.FillCells(30, 30, 33, 33, cell::Grass); return ed.Document(); },
       TrackRule::Door, "door", 7},
      {"one tree kind missing", [](TrackEditor& ed) { return DeleteTreesOfKind(ed, 1); },
       TrackRule::SecondTreeKind, "tree of the second kind", 7},
  };
  for (const BrokenTrack& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder game;
    TrackEditor ed(NewTrack("test"));
    // The starting point must pass, or a fault found below could not be put down to what breakIt
    // changed.
    ASSERT_FALSE(CheckContent(ed.Content(), TreeTriangles(game.Root(), "test")).fault) << "the new track is valid";
    TrackDocument doc = c.breakIt(ed);

    const CheckResult check = CheckContent(doc.content, TreeTriangles(game.Root(), "test"));
    ASSERT_TRUE(check.fault);
    EXPECT_EQ(check.fault->rule, c.rule);
    EXPECT_EQ(check.fault->stage, c.raceStage);
    EXPECT_NE(check.message.find(c.message), std::string::npos) << check.message;

    // Read before the call, so that the refused save can be shown to leave the file as it was,
    // whether or not there was one.
    const auto before = Bytes(game.Path("Maps/test.race_map"));
    const SaveResult saved = SaveTrack(game.Root(), "test", doc);
    EXPECT_FALSE(saved.saved);
    EXPECT_NE(saved.message.find(c.message), std::string::npos) << saved.message;
    EXPECT_EQ(Bytes(game.Path("Maps/test.race_map")), before) << "nothing written";

    // The same track, written anyway, is refused by the race with that stage.
    TrackDocument forced = doc;
    // SaveTrack has refused this document, so its bytes are written directly and the records have
    // to be prepared by hand before serialising.
    PrepareRecordsForSave(forced);
    game.WriteFile("Maps/test.race_map", SerializeTrackFile(forced));
    game.WriteRaceIni(game.DefaultRaceIni());
    HeadlessRace run(game);
    run.Run();
    const auto result = game.ReadResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->stage, c.raceStage);
  }
}

// ---- A track made in the editor is raced -----------------------------------

TEST(TrackEditorRace, ANewTrackEditedAndSavedIsLappedByTheRace) {
  GameFolder game;
  TrackEditor ed(NewTrack("test"));
  // A second checkpoint on the right-hand straight, a tree moved, one more tree.
  ASSERT_TRUE(ed.PaintCell(30, 52, cell::Checkpoint));
  ASSERT_TRUE(ed.MoveTree(0, 9.5f, 8.0f));
  ASSERT_GE(ed.PlaceTree(1, 25.5f, 25.5f), 0);
  ASSERT_TRUE(ed.SetFogLevel(3));
  const SaveResult saved = SaveTrack(game.Root(), "test", ed.DocumentForSave());
  ASSERT_TRUE(saved.saved) << saved.message;
  EXPECT_TRUE(fs::exists(game.Path("Maps/test.jpg")));

  auto ini = game.DefaultRaceIni();
  ini.lapCount = 1;
  game.WriteRaceIni(ini);
  HeadlessRace run(game);
  run.window.maxPumps = 200000;
  std::unique_ptr<race::autopilot::Pilot> pilot;
  // The pilot is made on the first turn in the Racing stage, and earlier turns press no keys. It
  // lives outside the lambda so that it keeps its state from turn to turn and can still be asked
  // about its route after the run.
  run.everyTurn = [&](HeadlessRace& r, long) {
    race::Race& race = *r.race;
    if (race.RaceStage != race::stage::Racing) return;
    if (!pilot) pilot = std::make_unique<race::autopilot::Pilot>(race, race::autopilot::Options{.laps = 1});
    pilot->Decide(r.keyboard);
  };
  EXPECT_EQ(run.Run(), 0);
  // A null pilot means the race never reached the Racing stage, which would make the expectations
  // below misleading.
  ASSERT_TRUE(pilot && pilot->HasRoute());
  const auto result = game.ReadResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->stage, race::stage::Finished);
  EXPECT_EQ(run.race->track.checkpoints.CheckCount, 2);
  EXPECT_EQ(run.race->track.FogLevel, 3);
  EXPECT_EQ(run.race->clock.LapsLeft, 0);
  EXPECT_GT(result->totalTime, 0);
  // kTimeCap is also the time a new track's empty records hold, so a real finish has to lie below
  // it.
  EXPECT_LT(result->totalTime, race::kTimeCap);
}

// ---- Undo and redo ---------------------------------------------------------

TEST(TrackEditorEdits, UndoAndRedoWalkTheStepsAndAStrokeIsOneStep) {
  TrackEditor ed(NewTrack("alpine"));
  const TrackContent start = ed.Content();
  // The five cells painted between BeginStroke and EndStroke make one step and the texture set a
  // second, so two calls of Undo lead back to the start and a third finds nothing.
  ed.BeginStroke("Paint Road");
  for (int col = 20; col < 25; ++col) ed.PaintCell(20, col, cell::Road);
  ed.EndStroke();
  ASSERT_TRUE(ed.SetTextureSet("desert"));
  const TrackContent painted = ed.Content();
  EXPECT_TRUE(ed.Modified());
  EXPECT_EQ(ed.UndoName(), "Texture set desert");
  ASSERT_TRUE(ed.Undo());
  ASSERT_TRUE(ed.Undo());
  EXPECT_EQ(ed.Content(), start) << "the whole stroke is undone at once";
  EXPECT_FALSE(ed.Modified());
  EXPECT_FALSE(ed.Undo());
  ASSERT_TRUE(ed.Redo());
  ASSERT_TRUE(ed.Redo());
  EXPECT_EQ(ed.Content(), painted);
  EXPECT_FALSE(ed.Redo());
  // A new edit after an undo drops the redo step.
  ed.Undo();
  EXPECT_TRUE(ed.PaintCell(40, 40, cell::Road));
  EXPECT_FALSE(ed.CanRedo());
  // Painting a cell with what it already holds is no step.
  EXPECT_FALSE(ed.PaintCell(40, 40, cell::Road));
  // Rows run from 0 to 63, so 64 is the first one outside the grid; the call returns false instead
  // of painting.
  EXPECT_FALSE(ed.PaintCell(64, 0, cell::Road));
  EXPECT_EQ(ed.PlaceTree(0, -3.0f, 10.0f), -1) << "no tree outside the field";
}

// ---- Records survive a change of tree count ---------------------------------

TEST(TrackEditorRecords, ChangingTheTreeCountKeepsTheThreeRecordsReadable) {
  ScratchApp app;
  fs::copy_file(GameDir() / "Maps" / "alpine.race_map", app.root / "Maps" / "alpine.race_map");
  const auto original = Bytes(app.root / "Maps" / "alpine.race_map");
  // The key is read before any save, because the slots in the file can be decoded just with the
  // key they were encoded with.
  const int16_t oldKey = shared::Le16(original, 18);
  std::string names[3];
  int32_t times[3];
  for (int car = 1; car <= 3; ++car) {
    shared::RecordSlot slot;
    // Car 1 has bytes 20 to 35, car 2 bytes 36 to 51 and car 3 bytes 52 to 67, right up to the
    // start of the grid.
    std::copy(original.begin() + 4 + 16 * car, original.begin() + 20 + 16 * car, slot.begin());
    shared::DecodeRecordSlot(slot, shared::RecordSlotKey(oldKey, car), names[car - 1], times[car - 1]);
    ASSERT_FALSE(names[car - 1].empty());
  }
  // The second pass loads what the first one saved, so the records are re-encoded twice: first for
  // one tree fewer than shipped, then for three more than that. Both passes compare with the names
  // and times of the shipped file.
  for (int change : {-1, +3}) {
    SCOPED_TRACE(change);
    std::string error;
    auto doc = LoadTrack(app.root, "alpine", &error);
    ASSERT_TRUE(doc) << error;
    TrackEditor ed(std::move(*doc));
    if (change < 0) {
      ASSERT_TRUE(ed.DeleteTree(0));
    }
    // For -1 this loop does not run. For 3 it places trees of kinds 0, 1 and 0 at 3.5, 4.5 and
    // 5.5, each in a cell of its own.
    for (int i = 0; i < change; ++i) ASSERT_GE(ed.PlaceTree(i % 2, 3.5f + i, 3.5f), 0);
    const auto treesNow = ed.Content().trees.size();
    ASSERT_TRUE(SaveTrack(app.root, "alpine", ed.DocumentForSave()).saved);
    const auto bytes = Bytes(app.root / "Maps" / "alpine.race_map");
    EXPECT_EQ(shared::Le16(bytes, 18), static_cast<int16_t>(treesNow));
    for (int car = 1; car <= 3; ++car) {
#ifdef DRAVO_WITH_LAUNCHER
      const auto record = launcher::ReadRecord(app.root, "\\Maps\\alpine.race_map", car);
      ASSERT_TRUE(record);
      EXPECT_EQ(record->name, names[car - 1]);
      EXPECT_EQ(record->time, times[car - 1]);
#else
      shared::RecordSlot slot;
      std::copy(bytes.begin() + 4 + 16 * car, bytes.begin() + 20 + 16 * car, slot.begin());
      std::string name;
      int32_t time = 0;
      // Decoded with the new tree count as the key; a slot carried over unchanged would not give
      // back its name and time.
      shared::DecodeRecordSlot(slot, shared::RecordSlotKey(static_cast<int16_t>(treesNow), car), name, time);
      EXPECT_EQ(name, names[car - 1]);
      EXPECT_EQ(time, times[car - 1]);
#endif
    }
  }
}

// A record stored from the menu while the editor has the track open is kept
// by the editor's next save (re-keyed with the new tree count).
TEST(TrackEditorRecords, ARecordSetWhileTheTrackIsOpenSurvivesTheSave) {
  ScratchApp app;
  const fs::path file = app.root / "Maps" / "alpine.race_map";
  fs::copy_file(GameDir() / "Maps" / "alpine.race_map", file);
  std::string error;
  auto doc = LoadTrack(app.root, "alpine", &error);
  ASSERT_TRUE(doc) << error;
  TrackEditor ed(std::move(*doc));

  // The menu stores the Spider's new record meanwhile.
  auto bytes = Bytes(file);
  // The editor has not saved yet, so the file still has its old tree count, and the record has to
  // be encoded with that key.
  const int16_t oldKey = shared::Le16(bytes, 18);
  const auto slot = shared::EncodeRecordSlot("Meanwhile", 4321, shared::RecordSlotKey(oldKey, 2));
  std::copy(slot.begin(), slot.end(), bytes.begin() + 4 + 16 * 2);
  ASSERT_TRUE(platform::WriteFileAtomically(file, bytes));

  // The added tree changes the key, so the save must decode the slot now in the file and encode it
  // anew; copying either the file's slot or the one loaded earlier would fail below.
  ASSERT_GE(ed.PlaceTree(0, 3.5f, 3.5f), 0);
  const auto treesNow = ed.Content().trees.size();
  ASSERT_TRUE(SaveTrack(app.root, "alpine", ed.DocumentForSave()).saved);
  const auto saved = Bytes(file);
  ASSERT_EQ(shared::Le16(saved, 18), static_cast<int16_t>(treesNow));
  shared::RecordSlot kept;
  std::copy(saved.begin() + 4 + 16 * 2, saved.begin() + 20 + 16 * 2, kept.begin());
  std::string name;
  int32_t time = 0;
  shared::DecodeRecordSlot(kept, shared::RecordSlotKey(static_cast<int16_t>(treesNow), 2), name, time);
  EXPECT_EQ(name, "Meanwhile");
  EXPECT_EQ(time, 4321);
}

TEST(TrackEditorRecords, ANewTrackStartsWithNoTimeYetForEveryCar) {
  const TrackDocument doc = NewTrack("alpine");
  for (int car = 1; car <= 3; ++car) {
    shared::RecordSlot slot;
    // The document holds the records without the file's first 20 bytes, so car 1 starts at 0 here
    // and not at 20.
    std::copy(doc.records.begin() + 16 * (car - 1), doc.records.begin() + 16 * car, slot.begin());
    std::string name;
    int32_t time = 0;
    shared::DecodeRecordSlot(slot, shared::RecordSlotKey(doc.recordKey, car), name, time);
    EXPECT_EQ(name, kNewRecordHolder);
    EXPECT_EQ(time, race::kTimeCap);
  }
}

}  // namespace
}  // namespace dravo::editor

// ---- New from generator -------------------------------------------------------

namespace dravo::editor {
namespace {

TEST(TrackEditorGenerator, NewFromGeneratorOpensAProvenTrackThatSavesAsItWasMade) {
  ScratchApp app;
  trackgen::Choices choices;
  choices.textureSet = "frost";
  choices.difficulty = trackgen::Difficulty::Hard;
  const GeneratedDocument g = NewGeneratedTrack(app.root, 7, choices);
  ASSERT_TRUE(g.doc) << g.message;
  EXPECT_EQ(g.name, trackgen::TrackNameFor(7));
  // rfind with position 0 can match at the very start alone, which makes this a test of how the
  // message begins.
  EXPECT_EQ(g.message.rfind("Generated \"" + g.name + "\" from seed 7:", 0), 0u) << g.message;
  EXPECT_EQ(g.doc->content.textureSet, "frost");
  EXPECT_FALSE(CheckContent(g.doc->content, TreeTriangles(app.root, "frost")).fault);

  // The editor gets a copy, as g.doc is needed again at the end to compare with the second result.
  TrackEditor ed(*g.doc);
  const SaveResult saved = SaveTrack(app.root, g.name, ed.DocumentForSave());
  ASSERT_TRUE(saved.saved) << saved.message;
#ifdef DRAVO_WITH_LAUNCHER
  // The records are the generator's design times for every car.
  for (int car = 1; car <= 3; ++car) {
    const auto record = launcher::ReadRecord(app.root, "\\Maps\\" + g.name + ".race_map", car);
    ASSERT_TRUE(record) << car;
    EXPECT_EQ(record->name, "Dravo Team");
    EXPECT_GT(record->time, 0);
  }
#endif

  // The same again: the name is taken now, so the editor asks for another.
  const GeneratedDocument again = NewGeneratedTrack(app.root, 7, choices);
  ASSERT_TRUE(again.doc);
  // The taken name does not make the call fail: the document is still returned, with an empty name
  // as the sign that one must be chosen. Equal seed and choices must also give equal content.
  EXPECT_EQ(again.name, "");
  EXPECT_NE(again.message.find("A track of that name exists"), std::string::npos) << again.message;
  EXPECT_EQ(again.doc->content, g.doc->content);
}

TEST(TrackEditorGenerator, ATextureSetTheGeneratorDoesNotKnowIsSaid) {
  ScratchApp app;
  trackgen::Choices choices;
  choices.textureSet = "moon";
  const GeneratedDocument g = NewGeneratedTrack(app.root, 1, choices);
  // No document comes back for an unknown set, and the message has to repeat the name that was
  // asked for.
  EXPECT_FALSE(g.doc);
  EXPECT_NE(g.message.find("moon"), std::string::npos) << g.message;
}

}  // namespace
}  // namespace dravo::editor
