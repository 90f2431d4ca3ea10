// The track editor's window on the offscreen platform: painting with the
// mouse, the shortcuts, the message line, saving, the test drive.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "editor_window.h"
#include "platform/system/files.h"
#include "shared/le_bytes.h"
#include "shared/race_result.h"
#include "shared/record_slot.h"
#include "shared/settings_line.h"
#include "support/race_harness.h"
#include "track_view.h"

namespace dravo::editor {
namespace {

namespace fs = std::filesystem;

// Sends simulated mouse clicks and key presses to a real EditorWindow and checks its cells,
// messages, title and the files it leaves on disk. Each test begins with a ScratchApp, a temporary
// game folder that the window gets as its root, so saves, exports and race.ini end up there. The
// folder is declared before the window, so the window is destroyed first and the folder is removed
// after it. Shortcut tests call ShowActive before the first key. Questions to the user and the
// start of the race go through replaceable members of the window, which the tests fill with their
// own answers.
struct ScratchApp {
  // Process id and test name keep runs side by side apart. The name comes from the running test,
  // and current_test_info() is null outside one, so a ScratchApp can only be made inside a test
  // body.
  fs::path root = fs::temp_directory_path() / ("te_window_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  ScratchApp() {
    // A folder left by an aborted run with the same id would make the link and the copy below
    // throw, as neither replaces what exists.
    fs::remove_all(root);
    fs::create_directories(root / "Maps");
    // Linked, not copied: remove_all deletes the link without following it, so the game's textures
    // survive the clean-up. Anything written below Texture would land in the game's own folder.
    fs::create_directory_symlink(fs::path(DRAVO_GAME_DIR) / "Texture", root / "Texture");
    // A real copy, because saving overwrites this file.
    fs::copy_file(fs::path(DRAVO_GAME_DIR) / "Maps" / "alpine.race_map", root / "Maps" / "alpine.race_map");
  }
  ~ScratchApp() { fs::remove_all(root); }
};

// Shown and active, so that the window's shortcuts take keys.
void ShowActive(EditorWindow& w) {
  w.show();
  QApplication::setActiveWindow(&w);
  w.activateWindow();
  // Activation arrives through the event loop, so it has to be waited for. A failed ASSERT leaves
  // only this helper, not the test that called it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// toWidget takes the column first, and the half steps reach the middle of the cell: row 40, column
// 12 becomes (12.5, 40.5). The point is in the view's own coordinates, so the mouse events must go
// to the view and not to the window.
QPoint CellCentre(TrackView& view, int row, int column) {
  return view.toWidget(column + 0.5f, row + 0.5f).toPoint();
}

TEST(TrackEditorWindow, PaintingAStartCellNamesBothStartCellsAndUndoClearsIt) {
  ScratchApp app;
  EditorWindow w(app.root);
  ShowActive(w);
  // No track has been opened: the window starts with one that passes the rules, so the complaint
  // below can only come from the painted cell.
  ASSERT_TRUE(w.message().contains("follows every rule")) << w.message().toStdString();
  w.selectPaletteRow(6);  // start/finish, driving left
  QTest::mouseClick(&w.view(), Qt::LeftButton, {}, CellCentre(w.view(), 40, 12));
  // Palette rows and cell codes are numbered differently: row 6 paints code 7.
  EXPECT_EQ(w.editor().Content().cells[40][12], 7);
  EXPECT_EQ(w.message().toStdString(),
            "There must be exactly one start/finish cell; found two: row 11 col 30 and row 40 col 12");
  EXPECT_TRUE(w.windowTitle().contains("*"));

  // Undo has to bring back what the cell held before, which here is road and not grass.
  QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.editor().Content().cells[40][12], cell::Road);  // the ring's left side
  EXPECT_TRUE(w.message().contains("follows every rule"));
  QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(w.editor().Content().cells[40][12], 7);
  // Undone once more so that there is a step for Ctrl+Shift+Z, the second redo shortcut, to bring
  // back.
  QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(w.editor().Content().cells[40][12], 7);
}

TEST(TrackEditorWindow, TreesArePlacedMovedAndDeletedWithTheMouse) {
  ScratchApp app;
  EditorWindow w(app.root);
  ShowActive(w);
  // The starting track may have trees of its own, so the counts are compared with this one.
  const size_t before = w.editor().Content().trees.size();
  w.selectPaletteRow(17);  // second tree kind
  TrackView& v = w.view();
  QTest::mouseClick(&v, Qt::LeftButton, {}, CellCentre(v, 25, 25));
  ASSERT_EQ(w.editor().Content().trees.size(), before + 1);
  // Kinds count from 0, so the second kind is 1. back() relies on a new tree being added at the
  // end of the list.
  EXPECT_EQ(w.editor().Content().trees.back().kind, 1);
  // Drag it two cells to the right: one undo step.
  QTest::mousePress(&v, Qt::LeftButton, {}, CellCentre(v, 25, 25));
  // Two moves before the release, so that a drag recording each move as its own step, or stopping
  // at the first, would show.
  QTest::mouseMove(&v, CellCentre(v, 25, 26));
  QTest::mouseMove(&v, CellCentre(v, 25, 27));
  QTest::mouseRelease(&v, Qt::LeftButton, {}, CellCentre(v, 25, 27));
  // The tree stood at column 25.5, and two cells further is 27.5. Positions are fractions of the
  // grid, hence the tolerance.
  EXPECT_NEAR(w.editor().Content().trees.back().Column(), 27.5f, 0.01f);
  EXPECT_EQ(w.editor().UndoName(), "Move tree");
  QTest::mouseClick(&v, Qt::RightButton, {}, CellCentre(v, 25, 27));
  // One placed and one deleted gives the old count only if the press that began the drag took hold
  // of the tree instead of planting another.
  EXPECT_EQ(w.editor().Content().trees.size(), before);
}

TEST(TrackEditorWindow, CtrlSSavesAnOpenedTrackAndItsPicture) {
  ScratchApp app;
  EditorWindow w(app.root);
  ShowActive(w);
  ASSERT_TRUE(w.openTrack("alpine"));
  // Read before the save, which replaces this same file.
  const auto original = platform::ReadFileBytes(app.root / "Maps" / "alpine.race_map");
  w.selectPaletteRow(1);  // road
  // Road in the corner touches neither the start nor a checkpoint, so the track still passes the
  // rules and can be saved.
  QTest::mouseClick(&w.view(), Qt::LeftButton, {}, CellCentre(w.view(), 0, 0));
  QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(w.message().startsWith("Saved")) << w.message().toStdString();
  EXPECT_FALSE(w.windowTitle().contains("*"));
  const auto saved = platform::ReadFileBytes(app.root / "Maps" / "alpine.race_map");
  ASSERT_TRUE(saved && original);
  EXPECT_NE(*saved, *original);
  // Painting changes a cell's code but adds no tree, so the bytes differ while the length stays.
  EXPECT_EQ(saved->size(), original->size());
  // ScratchApp copies no picture, so this one was written by the save.
  EXPECT_TRUE(fs::exists(app.root / "Maps" / "alpine.jpg"));
}

TEST(TrackEditorWindow, ABrokenTrackIsNotSavedAndANewTrackAsksForAName) {
  ScratchApp app;
  EditorWindow w(app.root);
  ShowActive(w);
  std::optional<std::string> answer = "../escape";
  // Captures answer by reference, so the assignment further down changes what the next save is
  // told.
  w.askName = [&](const QString&) { return answer; };
  QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(w.message().contains("character /")) << w.message().toStdString();
  w.selectPaletteRow(1);  // road over the checkpoint
  // Row 52, column 30 holds the starting track's only checkpoint, so one click leaves none.
  QTest::mouseClick(&w.view(), Qt::LeftButton, {}, CellCentre(w.view(), 52, 30));
  answer = "my ring";
  // The name is acceptable now, so it is the track's rules that stop this save.
  QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(w.message().startsWith("Not saved: There must be at least one checkpoint")) << w.message().toStdString();
  EXPECT_FALSE(fs::exists(app.root / "Maps" / "my ring.race_map"));
  QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
  // With the checkpoint back, the same name goes through, and the window takes it as the track's
  // name.
  QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(fs::exists(app.root / "Maps" / "my ring.race_map"));
  EXPECT_EQ(w.trackName(), "my ring");
}

// Ctrl+E writes the opened track to the chosen file; Ctrl+I imports the
// chosen file and opens it, asking for a name on a clash (here: alpine is
// sent back to the folder it came from).
TEST(TrackEditorWindow, TrackImportAndExportFromTheFileMenuAskAndOpenTheImportedTrack) {
  ScratchApp app;
  EditorWindow w(app.root);
  ShowActive(w);
  const fs::path file = app.root / "alpine.dravo-track";
  fs::path exportTo = file;  // as the save dialog answers
  std::vector<std::string> asked;
  // Both export and import name questions are logged in asked, so their order and wording can be
  // compared at the end.
  w.askExportFile = [&](const QString& suggested) -> std::optional<fs::path> {
    asked.push_back("export to " + suggested.toStdString());
    return exportTo;
  };
  w.askWithGhosts = [] { return false; };
  w.askImportFile = [&]() -> std::optional<fs::path> { return file; };
  w.askImportName = [&](const std::string& question, const std::string& offered) -> std::optional<std::string> {
    asked.push_back(question + " / " + offered);
    return "alpine copy";
  };
  QTest::keyClick(&w, Qt::Key_E, Qt::ControlModifier);  // no track opened: nothing to share
  EXPECT_EQ(w.message().toStdString(), "Save the track before exporting it");
  ASSERT_TRUE(w.openTrack("alpine"));
  QTest::keyClick(&w, Qt::Key_E, Qt::ControlModifier);
  EXPECT_TRUE(w.message().startsWith("Wrote ")) << w.message().toStdString();
  // A name typed without the extension is given it, and that file, which the
  // dialog never asked about, is not replaced.
  const auto exported = platform::ReadFileBytes(file);
  // Without the extension this is a different path from file, but it becomes the same one once the
  // extension is added.
  exportTo = app.root / "alpine";
  QTest::keyClick(&w, Qt::Key_E, Qt::ControlModifier);
  EXPECT_TRUE(w.message().contains("already exists")) << w.message().toStdString();
  EXPECT_EQ(platform::ReadFileBytes(file), exported);
  QTest::keyClick(&w, Qt::Key_I, Qt::ControlModifier);
  // Three entries for four shortcuts: the first Ctrl+E was refused before any question was put.
  EXPECT_EQ(asked, (std::vector<std::string>{"export to alpine.dravo-track", "export to alpine.dravo-track",
                                             "There is already a track called \"alpine\". / alpine (2)"}));
  EXPECT_EQ(w.trackName(), "alpine copy");
  EXPECT_TRUE(w.message().contains("Imported the track \"alpine copy\"")) << w.message().toStdString();
  // The new name lives in the file name alone; the track's bytes are the same.
  EXPECT_EQ(platform::ReadFileBytes(app.root / "Maps" / "alpine copy.race_map"),
            platform::ReadFileBytes(app.root / "Maps" / "alpine.race_map"));
}

TEST(TrackEditorWindow, ZoomChangesTheCellSize) {
  ScratchApp app;
  EditorWindow w(app.root);
  ShowActive(w);
  const int before = w.view().cellSize();
  QTest::keyClick(&w, Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_GT(w.view().cellSize(), before);
  QTest::keyClick(&w, Qt::Key_Minus, Qt::ControlModifier);
  // Two steps down, since the first may only take back the step up.
  QTest::keyClick(&w, Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_LT(w.view().cellSize(), before);
}

TEST(TrackEditorWindow, CtrlGOpensAGeneratedTrackUnsavedUnderItsNameAndCtrlSSavesIt) {
  ScratchApp app;
  EditorWindow w(app.root);
  ShowActive(w);
  int asked = 0;
  w.askGenerator = [&]() -> std::optional<EditorWindow::GeneratorRequest> {
    ++asked;
    EditorWindow::GeneratorRequest r;
    r.seed = 11;
    r.choices.textureSet = "desert";
    return r;
  };
  QTest::keyClick(&w, Qt::Key_G, Qt::ControlModifier);
  ASSERT_EQ(asked, 1);
  // Computed from the seed given above, so the two numbers must be changed together.
  const std::string name = trackgen::TrackNameFor(11);
  EXPECT_EQ(w.trackName(), name);
  EXPECT_EQ(w.editor().Content().textureSet, "desert");
  EXPECT_TRUE(w.message().startsWith(QString::fromStdString("Generated \"" + name + "\" from seed 11")))
      << w.message().toStdString();
  EXPECT_TRUE(w.windowTitle().contains("*")) << "on no disk yet";

  // askName is not set here: the generated name already serves for saving.
  QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(fs::exists(app.root / "Maps" / (name + ".race_map")));
  EXPECT_TRUE(fs::exists(app.root / "Maps" / (name + ".jpg")));
  EXPECT_FALSE(w.windowTitle().contains("*"));
}

TEST(TrackEditorWindow, F5TestDrivesTheTrackWithTheChosenCarAndClosesTheEditor) {
  ScratchApp app;
  // Records the start instead of running a program. It is declared before the window, which holds
  // a pointer to it.
  dravo::testing::RecordingStarter starter;
  EditorWindow w(app.root);
  w.raceStarter = &starter;
  w.programFolder = app.root / "bin";
  ASSERT_TRUE(w.openTrack("alpine"));
  ShowActive(w);
  // Looked up by object name, so renaming the widget in the window makes this null.
  auto* cars = w.findChild<QComboBox*>("testDriveCar");
  ASSERT_TRUE(cars);
  EXPECT_EQ(cars->currentText(), "Arrow");
  cars->setCurrentIndex(cars->findText("Vulcan"));

  QTest::keyClick(&w, Qt::Key_F5);
  ASSERT_EQ(starter.started.size(), 1u) << w.message().toStdString();
  EXPECT_EQ(starter.started[0].first, app.root / "bin" / "race");
  EXPECT_FALSE(w.isVisible()) << "the race has the game now";
  const auto ini = platform::ReadFileBytes(app.root / "race.ini");
  ASSERT_TRUE(ini);
  const auto lines = shared::SplitSettingLines(std::string(ini->begin(), ini->end()));
  // The blank after the comma belongs to the value, so the expected text begins with one.
  EXPECT_EQ(shared::FindSettingValue(lines, "CarFileName"), " \\cars\\vulcan.x");
  EXPECT_EQ(shared::FindSettingValue(lines, "MapFileName"), " \\maps\\alpine.race_map");
  EXPECT_EQ(lines.back(), "Return, editor");
}

TEST(TrackEditorWindow, ABrokenTrackIsNotTestDrivenAndTheEditorStaysOpen) {
  ScratchApp app;
  dravo::testing::RecordingStarter starter;
  EditorWindow w(app.root);
  w.raceStarter = &starter;
  ASSERT_TRUE(w.openTrack("alpine"));
  ShowActive(w);
  // The opened track has its own start cell, so this makes two.
  w.selectPaletteRow(6);  // a second start/finish cell
  QTest::mouseClick(&w.view(), Qt::LeftButton, {}, CellCentre(w.view(), 40, 12));
  QTest::keyClick(&w, Qt::Key_F5);
  EXPECT_TRUE(starter.started.empty());
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.message().startsWith("Not driven")) << w.message().toStdString();
  EXPECT_TRUE(w.message().contains("start/finish cell")) << w.message().toStdString();
  // The refusal must come before race.ini is written, or a later start would find settings for a
  // track that was turned down.
  EXPECT_FALSE(fs::exists(app.root / "race.ini"));
}

TEST(TrackEditorWindow, BackFromATestDriveTheStatusBarShowsTheBestLapAndTheCarStaysChosen) {
  ScratchApp app;
  const auto track = platform::ReadFileBytes(app.root / "Maps" / "alpine.race_map");
  ASSERT_TRUE(track);
  std::vector<uint8_t> result;
  // The result is binary, unlike the settings text of the same file name: two 16-bit numbers, the
  // second being the car, then the record block, a 32-bit -1 and the track's path.
  shared::PutLe16(result, 0);
  shared::PutLe16(result, 2);  // the Spider
  // The block is encoded with the number at offset 18 of the track file. The time is in 256ths of
  // a second: 10567 is 41 * 256 + 71, and 71 / 256 is 0.277, shown as 0:41.27.
  const auto block = shared::EncodeRecordSlot(shared::TestDriveBlockName, 10567, shared::Le16(*track, 18));
  result.insert(result.end(), block.begin(), block.end());
  shared::PutLe32(result, static_cast<uint32_t>(-1));
  const std::string path = "\\maps\\alpine.race_map";
  result.insert(result.end(), path.begin(), path.end());
  ASSERT_TRUE(platform::WriteFileBytes(app.root / "race.ini", result));

  EditorWindow w(app.root);
  ASSERT_TRUE(w.openTrack("alpine"));
  // Called directly, so the window need not be shown or active. Taking the result also deletes the
  // file, which is why the second call returns false.
  EXPECT_TRUE(w.takeTestDriveResult());
  EXPECT_EQ(w.testDriveStatus().toStdString(), "Test drive: best lap 0:41.27.");
  EXPECT_EQ(w.findChild<QComboBox*>("testDriveCar")->currentText(), "Spider");
  EXPECT_FALSE(fs::exists(app.root / "race.ini")) << "the menu finds no result";
  EXPECT_FALSE(w.takeTestDriveResult()) << "shown once";
}

}  // namespace
}  // namespace dravo::editor
