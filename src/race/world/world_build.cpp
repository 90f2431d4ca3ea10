// The world build: every layer's geometry made on the CPU, uploaded once into
// a static buffer, and its texture loaded.
#include "race/world/world_build.h"

#include <stdexcept>
#include <string>

#include "platform/system/files.h"
#include "race/dashboard/panel.h"
#include "race/render/frame.h"
#include "race/world/world_geometry.h"

namespace dravo::race {

namespace {
// Makes each layer's vertices, uploads them and records buffer, triangle count and texture in
// race.graphics. The Build steps share the loaded track, and BuildWorld runs them in an order that
// matters: geometry first, while grid and obstacles are as loaded, then the changes to both. A
// missing device or an unresolved texture name throws and ends the build at that step.
gfx::Device& DeviceOf(Race& race) {
  if (!race.graphics.device) throw std::runtime_error("world build without a graphics device");
  return *race.graphics.device;
}

// Uploads a layer; an empty layer gets no buffer (and is never drawn).
gfx::BufferId Upload(Race& race, const VertexList& vertices) {
  if (vertices.empty()) return 0;
  return DeviceOf(race).CreateVertexBuffer(vertices);
}

// Holds for plain triangle lists only, three vertices each. The sky is a fan, so BuildSky stores
// no count.
int32_t Triangles(const VertexList& vertices) { return static_cast<int32_t>(vertices.size() / 3); }

// A texture of the track's set, requested at the given size.
gfx::TextureId LoadSetTexture(Race& race, const char* name, int width, int height) {
  const auto file = platform::ResolveGamePath(race.track.TextureFolder, name);
  if (!file) throw std::runtime_error(std::string("bad texture name ") + name);
  return DeviceOf(race).LoadTexture(*file, width, height);
}

gfx::TextureId LoadWorldTexture(Race& race, const char* name) {
  const int size = race.track.WorldTextureSize;
  return LoadSetTexture(race, name, size, size);
}
}  // namespace

void BuildSky(Race& race) {
  auto& g = race.graphics;
  g.SkyBuffer = Upload(race, SkyVertices());
  const int size = race.settings.DetailSky ? 1024 : 256;
  g.SkyTexture = LoadSetTexture(race, "sky.jpg", size, size);
}

void BuildGround(Race& race) {
  auto& g = race.graphics;
  const VertexList v = GroundVertices(race.track);
  g.GrassBuffer = Upload(race, v);
  g.triangles.grass = Triangles(v);
  g.GrassTexture = LoadWorldTexture(race, "grnd.jpg");
}

void BuildRoad(Race& race) {
  auto& g = race.graphics;
  const VertexList v = RoadVertices(race.track);
  g.RoadBuffer = Upload(race, v);
  g.triangles.road = Triangles(v);
  g.RoadTexture = LoadWorldTexture(race, "tarm.jpg");
}

void BuildCheckpoints(Race& race) {
  auto& g = race.graphics;
  const VertexList v = CheckpointVertices(race.track);
  g.CheckpointBuffer = Upload(race, v);
  g.triangles.checkpoint = Triangles(v);
  g.CheckpointTexture = LoadWorldTexture(race, "check.jpg");
}

void BuildStartArrow(Race& race) {
  auto& g = race.graphics;
  std::string texture;
  const VertexList v = ArrowVertices(race.track, &texture);
  g.ArrowBuffer = Upload(race, v);
  g.triangles.arrow = Triangles(v);
  // The name stays empty when the track has no arrow cell; then no texture is loaded.
  if (!texture.empty()) g.ArrowTexture = LoadWorldTexture(race, texture.c_str());
}

void BuildFacades(Race& race) {
  auto& g = race.graphics;
  const FacadeLists lists = FacadeVertices(race.track);
  g.WindowWallBuffer = Upload(race, lists.windowWall);
  g.DoorBuffer = Upload(race, lists.door);
  g.FenceBuffer = Upload(race, lists.fence);
  g.triangles.windowWall = Triangles(lists.windowWall);
  g.triangles.door = Triangles(lists.door);
  g.triangles.fence = Triangles(lists.fence);
  g.WindowWallTexture = LoadWorldTexture(race, "wind.jpg");
  g.DoorTexture = LoadWorldTexture(race, "door.jpg");
  const int size = race.track.WorldTextureSize;
  // Half as high as wide, to match the fence: a full side is 2 wide and 0.5 high with the picture
  // repeated twice along it, so one picture covers 1 by 0.5.
  g.FenceTexture = LoadSetTexture(race, "wall.jpg", size, size / 2);
}

void BuildRoofs(Race& race) {
  auto& g = race.graphics;
  const VertexList v = RoofVertices(race.track.grid);
  g.RoofBuffer = Upload(race, v);
  g.triangles.roof = Triangles(v);
  // Replaces the count with what was really built: a lone building cell gives 4 triangles, two
  // joined cells give 8, fillers included.
  race.track.counts.roof = g.triangles.roof;
  g.RoofTexture = LoadWorldTexture(race, "roof.jpg");
}

void BuildTrees(Race& race) {
  auto& g = race.graphics;
  // LoadTrack left the generator at TrackTreeSeed, so the trees come out the same on every load as
  // long as nothing draws from it in between.
  const TreeLists lists = TreeVertices(race.track, TrackRandom(race.track));
  g.Tree1Buffer = Upload(race, lists.first);
  g.Tree2Buffer = Upload(race, lists.second);
  g.triangles.tree1 = Triangles(lists.first);
  g.triangles.tree2 = Triangles(lists.second);
  g.Tree1Texture = LoadWorldTexture(race, "Tree1.png");
  g.Tree2Texture = LoadWorldTexture(race, "Tree2.png");
}

void FinishTrackGrid(Race& race) { FinishGrid(race.track); }

void AddCornerObstacles(Race& race) { AppendCornerObstacles(race.track); }

void BuildWorld(Race& race) {
  BuildSky(race);
  BuildGround(race);
  BuildRoad(race);
  BuildCheckpoints(race);
  BuildStartArrow(race);
  BuildFacades(race);
  BuildRoofs(race);
  BuildTrees(race);
  BuildHudBuffers(race);
  // Must follow the facades and trees: it replaces the Empty codes in the grid and divides tree
  // positions by 17, while TreeVertices expects them undivided.
  FinishTrackGrid(race);
  PanelInit(race);
  // Comes after BuildTrees, since TreeVertices would draw these kind 2 obstacles as trees of the
  // second sort, and after FinishTrackGrid, which would divide their cell positions by 17.
  AddCornerObstacles(race);
}

}  // namespace dravo::race
