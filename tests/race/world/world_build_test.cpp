// The whole world build through a recording device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../render/frame_recording_device.h"
#include "race/world/track.h"
#include "race/world/world_build.h"
#include "world_fixture.h"

namespace dravo::race {
namespace {

using testing::FillBlock;
using testing::FrameLog;
using testing::FrameRecordingDevice;

// A tiny playable track: a ring of road around a building, one checkpoint, the
// start arrow, grass with a diagonal, and one tree of each kind.
TrackData TinyTrack() {
  // Each shade corner starts at 200 here instead of the fixture's default of 255.
  TrackData t = testing::SmallTrack({}, 200);
  FillBlock(t, 10, 10, 14, 14, cell::Road);
  // The second fill overwrites the middle of the first: 25 road cells minus 9 grass cells leave a
  // ring of 16, one cell wide. The single cells below must be set after both fills, or the fills
  // would wipe them out.
  FillBlock(t, 11, 11, 13, 13, cell::Grass);
  t.grid.At(12, 12) = 12;
  t.grid.At(10, 12) = cell::Checkpoint;
  t.grid.At(14, 12) = 6;
  t.grid.At(11, 11) = 9;
  t.TextureFolder = "/nonexistent/game/Texture/Town";
  t.WorldTextureSize = 128;
  t.treeShapes[0].parts[0].flag = 1;
  t.treeShapes[1].parts[0].flag = 1;
  t.treeShapes[1].parts[1].flag = 1;
  // Positions are in track file units, 17 to a cell, so 17 * 11.5 = 195.5 is the middle of cell
  // 11. The build turns it into 11.5.
  t.obstacles = {{0, 17 * 11.5f, 17 * 11.5f}, {1, 17 * 13.5f, 17 * 13.5f}};
  // A fixed seed makes two calls of TinyTrack grow identical trees, which lets a test compute the
  // expected tree vertices from a second copy.
  t.rngState = TrackTreeSeed;
  return t;
}

// The log is shared with the device, so a test can still read it after the race has taken
// ownership of the device.
struct Built {
  Race race;
  std::shared_ptr<FrameLog> log;
};

std::unique_ptr<Built> Build(bool detail, bool setupPanel = false) {
  auto b = std::make_unique<Built>();
  auto device = std::make_unique<FrameRecordingDevice>();
  // The log has to be fetched before the move below, which leaves the local device pointer null.
  b->log = device->log();
  b->race.graphics.device = std::move(device);
  b->race.platform.appFolder = "/nonexistent/game";
  b->race.track = TinyTrack();
  b->race.settings.DetailSky = detail;
  b->race.settings.SetupPanel = setupPanel;
  // The detailed build also doubles the world texture size from 128 to 256, so the two settings
  // can be told apart in the recorded sizes.
  if (detail) b->race.track.WorldTextureSize = 256;
  BuildWorld(b->race);
  return b;
}

TEST(BuildWorld, LoadsTheTexturesInOrderAtTheirSizes) {
  struct Case {
    bool detail;
    int sky, world;
  };
  for (const Case c : {Case{false, 256, 128}, Case{true, 1024, 256}}) {
    SCOPED_TRACE(c.detail);
    const auto b = Build(c.detail);
    std::vector<std::string> names;
    std::vector<std::pair<int, int>> sizes;
    // Other recorded calls are skipped. A load's buffer field is the key under which the log keeps
    // the size that was asked for.
    for (const auto& call : b->log->calls)
      if (call.what == "LoadTexture") {
        names.push_back(call.file.filename().string());
        const auto& t = b->log->textures.at(call.buffer);
        sizes.push_back({t.width, t.height});
      }
    const std::vector<std::string> expected = {"sky.jpg",  "grnd.jpg",  "tarm.jpg",  "check.jpg",
                                               "up.jpg",   "wind.jpg",  "door.jpg",  "wall.jpg",
                                               "roof.jpg", "Tree1.png", "Tree2.png", "Font.png",
                                               "Analog.png"};
    EXPECT_EQ(names, expected);
    const int w = c.world;
    // The eighth entry, wall.jpg, is half as high as it is wide: 128 x 64 in the plain case and
    // 256 x 128 in the detailed one. The font and the dial are loaded with 0 x 0 instead of a
    // world size.
    const std::vector<std::pair<int, int>> expectedSizes = {
        {c.sky, c.sky}, {w, w}, {w, w}, {w, w}, {w, w}, {w, w}, {w, w},
        {w, w / 2},     {w, w}, {w, w}, {w, w}, {0, 0}, {0, 0}};
    EXPECT_EQ(sizes, expectedSizes);
    // The font comes from the Texture folder under appFolder, not from the track's own
    // Texture/Town.
    EXPECT_EQ(b->log->textures.at(b->race.graphics.FontTexture).file,
              std::filesystem::path("/nonexistent/game/Texture/Font.png"));
  }
}

TEST(BuildWorld, UploadsEveryLayerOnceWithItsTriangles) {
  const auto b = Build(false);
  const auto& g = b->race.graphics;
  // The expected vertices come from an untouched copy of the input, because the build rewrites its
  // own track: empty cells are filled and tree positions go from 195.5 to 11.5.
  TrackData fresh = TinyTrack();
  const FacadeLists facades = FacadeVertices(fresh);
  struct Layer {
    const char* name;
    gfx::BufferId id;
    VertexList expected;
    int32_t triangles;
  };
  // Both copies carry the same rngState, so this random sequence repeats the one the build used.
  const TreeLists trees = TreeVertices(fresh, TrackRandom(fresh));
  const Layer layers[] = {
      {"sky", g.SkyBuffer, SkyVertices(), GraphicsState::SkyTriangles},
      {"grass", g.GrassBuffer, GroundVertices(fresh), g.triangles.grass},
      {"road", g.RoadBuffer, RoadVertices(fresh), g.triangles.road},
      {"checkpoint", g.CheckpointBuffer, CheckpointVertices(fresh), g.triangles.checkpoint},
      {"arrow", g.ArrowBuffer, ArrowVertices(fresh), g.triangles.arrow},
      {"fence", g.FenceBuffer, facades.fence, g.triangles.fence},
      {"window", g.WindowWallBuffer, facades.windowWall, g.triangles.windowWall},
      {"door", g.DoorBuffer, facades.door, g.triangles.door},
      {"roof", g.RoofBuffer, RoofVertices(fresh.grid), g.triangles.roof},
      {"tree1", g.Tree1Buffer, trees.first, g.triangles.tree1},
      {"tree2", g.Tree2Buffer, trees.second, g.triangles.tree2},
  };
  for (const auto& l : layers) {
    SCOPED_TRACE(l.name);
    ASSERT_NE(l.id, 0);
    const auto& data = b->log->buffers.at(l.id);
    // Without this check an empty layer would match an equally empty expectation and prove
    // nothing.
    ASSERT_FALSE(l.expected.empty());
    ASSERT_EQ(data.size(), l.expected.size());
    // Comparing raw bytes makes even the smallest rounding difference in a float fail. The size
    // check above keeps the read inside both lists.
    EXPECT_EQ(std::memcmp(data.data(), l.expected.data(), data.size() * sizeof(gfx::WorldVertex)), 0);
    // The sky's count is a constant and is left out here. The other layers hold three vertices for
    // each triangle.
    if (std::string(l.name) != "sky") {
      EXPECT_EQ(l.triangles * 3, static_cast<int>(data.size()));
    }
  }
  // 114 vertices are the 38 triangles checked below, times 3.
  EXPECT_EQ(b->log->buffers.at(g.HudTextBuffer).size(), 114u);
  EXPECT_EQ(b->log->buffers.at(g.AnalogBuffer).size(), 9u);
  EXPECT_EQ(g.HudTextTriangles, 38);
  // The one building in the middle of the track accounts for all 4 roof triangles.
  EXPECT_EQ(b->race.track.counts.roof, 4);
  // Load-time rules and built geometry agree.
  const FacadeCounts n = CountFacadeTriangles(fresh.grid);
  EXPECT_EQ(n.fence, g.triangles.fence);
  EXPECT_EQ(n.windowWall, g.triangles.windowWall);
  EXPECT_EQ(n.door, g.triangles.door);
}

TEST(BuildWorld, FinishesTheGridAndAddsCornerPointsAfterTheTrees) {
  const auto b = Build(false);
  const TrackData& t = b->race.track;
  for (const auto& row : t.grid.cells)
    for (uint8_t code : row) EXPECT_NE(code, cell::Empty);
  // The trees keep indexes 0 and 1 and the corner points follow, so code that indexes trees by
  // their place in the file still finds them.
  ASSERT_EQ(t.obstacles.size(), 2u + 4u);  // two trees, the building's four corners
  EXPECT_FLOAT_EQ(t.obstacles[0].X, 11.5f);
  EXPECT_FLOAT_EQ(t.obstacles[1].Z, 13.5f);
  for (size_t i = 2; i < t.obstacles.size(); ++i) EXPECT_EQ(t.obstacles[i].Kind, 2);
}

TEST(BuildWorld, CompactPanelHasNoDial) {
  const auto b = Build(false, true);
  // Id 0 stands for a buffer or texture that was not made, the same value the upload test rejects
  // for its layers.
  EXPECT_EQ(b->race.graphics.AnalogBuffer, 0);
  EXPECT_EQ(b->race.graphics.AnalogTexture, 0);
  for (const auto& [id, t] : b->log->textures) EXPECT_NE(t.file.filename(), "Analog.png");
}

TEST(BuildWorld, MissingTextureFailsTheBuild) {
  Race race;
  auto device = std::make_unique<FrameRecordingDevice>();
  // The missing name has to be set before the device moves into the race. The load of roof.jpg
  // then fails and BuildWorld passes the failure on as an exception.
  device->missingTexture = "roof.jpg";
  race.graphics.device = std::move(device);
  race.track = TinyTrack();
  EXPECT_THROW(BuildWorld(race), std::runtime_error);
}

}  // namespace
}  // namespace dravo::race
