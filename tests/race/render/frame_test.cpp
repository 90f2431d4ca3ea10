// The frame: layer order, state switches, screenshots, lost devices, release.
#include <gtest/gtest.h>

#include <bit>
#include <tuple>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame_recording_device.h"
#include "platform/input/keyboard.h"
#include "race/render/frame.h"

namespace dravo::race {
namespace {

using testing::FrameCall;
using testing::FrameLog;
using testing::FrameRecordingDevice;

// FrameRace binds this value to settings.KeyScreen and the screenshot tests press the same value
// on the scripted keyboard, so both sides must use this one constant.
constexpr uint8_t kScreenKey = 0x2C;

// Elements are compared with an absolute tolerance of 1e-5, because the tests rebuild the expected
// matrices from their inputs and float rounding may differ in the last digits.
bool SameMatrix(const gfx::Matrix& a, const gfx::Matrix& b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (std::fabs(a.m[r][c] - b.m[r][c]) > 1e-5f) return false;
  return true;
}

// A race whose world buffers and textures exist on a recording device, with
// distinct triangle counts so every draw names its layer.
struct FrameRace {
  Race race;
  // Not owned: race.graphics.device holds the device, so this pointer dangles once ReleaseGraphics
  // has run.
  FrameRecordingDevice* device = nullptr;
  // Shared with the device so that the recorded calls can still be read after the device is
  // destroyed.
  std::shared_ptr<FrameLog> log;
  // race.platform.keyboard points at this member, so a FrameRace must stay where it was built; a
  // copy or move would leave the race reading the old object's keyboard.
  platform::ScriptedKeyboard keyboard;

  explicit FrameRace(bool setupPanel = false, int cameraPos = 0) {
    auto d = std::make_unique<FrameRecordingDevice>();
    // The raw pointer and the log are taken here because d is empty after the move into the
    // graphics below.
    device = d.get();
    log = d->log();
    auto& g = race.graphics;
    g.device = std::move(d);
    race.platform.keyboard = &keyboard;
    // The folder need not exist: the screenshot test compares the path the device recorded and
    // opens no file.
    race.platform.appFolder = "/nonexistent/game";
    race.settings.KeyScreen = kScreenKey;
    race.settings.SetupPanel = setupPanel;
    race.settings.CameraPos = static_cast<int16_t>(cameraPos);
    // Target minus Eye is (0.5, -0.1, 1), the direction the sky's expected view is built from in
    // the layer order test.
    race.camera.Eye = {1, 0.5f, 2};
    race.camera.Target = {1.5f, 0.4f, 3};
    race.camera.Up = {0, 1, 0};

    // The vertices stay zeroed, since the tests look at buffer ids, counts and states and not at
    // geometry.
    auto buffer = [&](int vertices) {
      return device->CreateVertexBuffer(std::vector<gfx::WorldVertex>(vertices, gfx::WorldVertex{}));
    };
    auto texture = [&](const char* name) { return device->LoadTexture(name, 0, 0); };
    // A triangle fan of n triangles needs n + 2 vertices, so these 34 give the 32 triangles
    // expected of the sky draw.
    g.SkyBuffer = buffer(34);
    g.SkyTexture = texture("sky");
    // The counts run 2, 4, 6 up to 20 in table order: grass gets 2, road 4, tree2 20. A layer
    // drawn with another layer's count therefore shows up as a wrong number.
    int n = 1;
    for (auto [b, t, count, name] :
         {std::tuple{&g.GrassBuffer, &g.GrassTexture, &g.triangles.grass, "grass"},
          std::tuple{&g.RoadBuffer, &g.RoadTexture, &g.triangles.road, "road"},
          std::tuple{&g.CheckpointBuffer, &g.CheckpointTexture, &g.triangles.checkpoint, "check"},
          std::tuple{&g.ArrowBuffer, &g.ArrowTexture, &g.triangles.arrow, "arrow"},
          std::tuple{&g.FenceBuffer, &g.FenceTexture, &g.triangles.fence, "fence"},
          std::tuple{&g.WindowWallBuffer, &g.WindowWallTexture, &g.triangles.windowWall, "wind"},
          std::tuple{&g.DoorBuffer, &g.DoorTexture, &g.triangles.door, "door"},
          std::tuple{&g.RoofBuffer, &g.RoofTexture, &g.triangles.roof, "roof"},
          std::tuple{&g.Tree1Buffer, &g.Tree1Texture, &g.triangles.tree1, "tree1"},
          std::tuple{&g.Tree2Buffer, &g.Tree2Texture, &g.triangles.tree2, "tree2"}}) {
      *count = 2 * n++;
      *b = buffer(*count * 3);
      *t = texture(name);
    }
    // 114 vertices are 38 triangles, or 19 quads of two triangles, which is the count expected of
    // the text draw.
    g.HudTextBuffer = buffer(114);
    g.FontTexture = texture("font");
    // The compact panel has no dial, so its buffer and texture keep their initial values. In the
    // full panel the first 6 of the 9 vertices are the dial's two triangles.
    if (!setupPanel) {
      g.AnalogBuffer = buffer(9);
      g.AnalogTexture = texture("analog");
    }
    g.Identity = gfx::MatrixIdentity();
    g.DashboardView = gfx::MatrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    g.Projection = RaceProjection();
    // Comes after g.Projection is set, as the projection is one of the fixed states the lost
    // device test looks for on the device.
    ApplyFixedStates(race);
    log->calls.clear();
  }

  // Returns a copy of the calls made by this one frame. The start is kept as an index, not an
  // iterator, because the log grows during RenderFrame and may reallocate.
  std::vector<FrameCall> Frame() {
    const size_t first = log->calls.size();
    RenderFrame(race);
    return {log->calls.begin() + static_cast<std::ptrdiff_t>(first), log->calls.end()};
  }
};

// Keeps the recorded order, so an index into the result is a layer's place in the frame; each
// entry carries the device state recorded with that draw.
std::vector<FrameCall> DrawsOf(const std::vector<FrameCall>& calls) {
  std::vector<FrameCall> out;
  for (const auto& c : calls)
    if (c.what == "Draw") out.push_back(c);
  return out;
}

// Gives the first match, or -1 when the call was not made, which the tests also use to assert
// absence.
int IndexOf(const std::vector<FrameCall>& calls, const std::string& what) {
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i].what == what) return static_cast<int>(i);
  return -1;
}

TEST(RenderFrame, DrawsTheLayersInOrderWithTheirStates) {
  FrameRace f;
  // Selects the plain order, sky first and flat layers before standing ones; without it
  // RenderFrame uses the fast order tested further down.
  f.race.graphics.ReferenceDrawing = true;
  const auto& g = f.race.graphics;
  f.Frame();
  const auto calls = f.Frame();  // the second frame: flat layers see the depth test left off
  const auto draws = DrawsOf(calls);
  struct Expect {
    gfx::BufferId buffer;
    gfx::TextureId texture;
    int count;
    bool depth, alphaTest, blend;
    gfx::CullMode cull;
  };
  using gfx::CullMode;
  const Expect expected[] = {
      {g.SkyBuffer, g.SkyTexture, 32, false, false, false, CullMode::CounterClockwise},
      {g.RoadBuffer, g.RoadTexture, g.triangles.road, false, false, false, CullMode::CounterClockwise},
      {g.GrassBuffer, g.GrassTexture, g.triangles.grass, false, false, false, CullMode::CounterClockwise},
      {g.CheckpointBuffer, g.CheckpointTexture, g.triangles.checkpoint, false, false, false, CullMode::CounterClockwise},
      {g.ArrowBuffer, g.ArrowTexture, g.triangles.arrow, false, false, false, CullMode::CounterClockwise},
      {g.FenceBuffer, g.FenceTexture, g.triangles.fence, true, false, false, CullMode::CounterClockwise},
      {g.DoorBuffer, g.DoorTexture, g.triangles.door, true, false, false, CullMode::CounterClockwise},
      {g.WindowWallBuffer, g.WindowWallTexture, g.triangles.windowWall, true, false, false, CullMode::CounterClockwise},
      {g.RoofBuffer, g.RoofTexture, g.triangles.roof, true, false, false, CullMode::CounterClockwise},
      {g.Tree1Buffer, g.Tree1Texture, g.triangles.tree1, true, true, false, CullMode::None},
      {g.Tree2Buffer, g.Tree2Texture, g.triangles.tree2, true, true, false, CullMode::None},
  };
  // Eleven layers, the dial and the text make 13; a needle draw may add one more. This has to be
  // an ASSERT because the checks below index up to draws[11].
  ASSERT_GE(draws.size(), 13u);
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const auto& d = draws[i];
    const auto& e = expected[i];
    EXPECT_EQ(d.buffer, e.buffer);
    EXPECT_EQ(d.state.texture0, e.texture);
    EXPECT_EQ(d.count, e.count);
    EXPECT_EQ(d.start, 0);
    EXPECT_EQ(d.primitive, i == 0 ? gfx::Primitive::TriangleFan : gfx::Primitive::TriangleList);
    EXPECT_EQ(d.state.depthTest, e.depth);
    EXPECT_EQ(d.state.alphaTest, e.alphaTest);
    EXPECT_EQ(d.state.alphaBlend, e.blend);
    EXPECT_EQ(d.state.cull, e.cull);
  }
  // Sky turns with the camera but stays at the origin; the world uses the camera.
  const auto& cam = f.race.camera;
  // The eye is moved to the origin and the target becomes Target minus Eye: (1.5 - 1, 0.4 - 0.5, 3
  // - 2) = (0.5, -0.1, 1).
  EXPECT_TRUE(SameMatrix(draws[0].state.transforms.at(gfx::TransformKind::View),
                         gfx::MatrixLookAtLH({0, 0, 0}, {0.5f, -0.1f, 1}, {0, 1, 0})));
  EXPECT_TRUE(SameMatrix(draws[1].state.transforms.at(gfx::TransformKind::View),
                         gfx::MatrixLookAtLH({cam.Eye[0], cam.Eye[1], cam.Eye[2]},
                                             {cam.Target[0], cam.Target[1], cam.Target[2]},
                                             {0, 1, 0})));

  // Dashboard: the dial first, the text quads last; blending on, depth off, dashboard view.
  const auto& dial = draws[11];
  EXPECT_EQ(dial.buffer, g.AnalogBuffer);
  EXPECT_EQ(dial.state.texture0, g.AnalogTexture);
  EXPECT_EQ(dial.start, 0);
  EXPECT_EQ(dial.count, 2);
  // Taken from the back rather than by index, so a needle draw between the dial and the text does
  // not matter.
  const auto& text = draws.back();
  EXPECT_EQ(text.buffer, g.HudTextBuffer);
  EXPECT_EQ(text.state.texture0, g.FontTexture);
  EXPECT_EQ(text.count, 38);
  for (const auto* d : {&dial, &text}) {
    EXPECT_FALSE(d->state.depthTest);
    EXPECT_TRUE(d->state.alphaBlend);
    EXPECT_TRUE(SameMatrix(d->state.transforms.at(gfx::TransformKind::View), g.DashboardView));
  }
  // The text must not inherit a world transform from an earlier draw, such as one that placed the
  // needle.
  EXPECT_TRUE(SameMatrix(text.state.transforms.at(gfx::TransformKind::World), g.Identity));

  // The scene bracket: depth-only clear first, present last.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0].what, "BeginScene");
  EXPECT_EQ(calls[1].what, "Clear");
  EXPECT_EQ(calls[1].start, 0);  // colour not cleared
  EXPECT_EQ(calls[1].count, 1);  // depth cleared
  EXPECT_EQ(calls[calls.size() - 2].what, "EndScene");
  EXPECT_EQ(calls.back().what, "Present");
}

TEST(RenderFrame, FirstFrameDrawsFlatLayersWithTheDefaultDepthTest) {
  FrameRace f;
  f.race.graphics.ReferenceDrawing = true;
  const auto draws = DrawsOf(f.Frame());
  // Indices 1 to 4 are road, grass, checkpoint and arrow; the sky at 0 is left out. From the
  // second frame on, the same layers are expected with the depth test off.
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(draws[i].state.depthTest) << i;
}

// The fast order: what stands on the ground first, then the flat layers only
// where nothing stands (a fixed depth just before the far plane, compared
// "less"), then the sky on the far plane without depth writes; the
// dashboard afterwards as in the plain order. Every frame alike, the first too.
TEST(RenderFrame, FastOrderDrawsStandingLayersThenGroundThenSkyOnTheFarPlane) {
  FrameRace f;
  const auto& g = f.race.graphics;
  using gfx::CullMode;
  using gfx::Compare;
  // With near and far both set to this value, a flat layer's pixels all land on one depth, 1 -
  // 1/65535. "Less" passes against a depth cleared to 1 but fails where something nearer was
  // drawn. It also fails where an earlier flat layer wrote this same depth, so road pixels are not
  // overdrawn by grass.
  constexpr float ground = 65534.0f / 65535.0f;
  struct Expect {
    gfx::BufferId buffer;
    bool alphaTest;
    CullMode cull;
    float depthNear, depthFar;
    Compare compare;
    bool depthWrite;
  };
  // The sky needs LessEqual: its depth of 1 equals the cleared value, so "less" would reject it
  // everywhere. Where a standing or flat layer has written a smaller depth, the sky fails the
  // test.
  const Expect expected[] = {
      {g.FenceBuffer, false, CullMode::CounterClockwise, 0, 1, Compare::LessEqual, true},
      {g.DoorBuffer, false, CullMode::CounterClockwise, 0, 1, Compare::LessEqual, true},
      {g.WindowWallBuffer, false, CullMode::CounterClockwise, 0, 1, Compare::LessEqual, true},
      {g.RoofBuffer, false, CullMode::CounterClockwise, 0, 1, Compare::LessEqual, true},
      {g.Tree1Buffer, true, CullMode::None, 0, 1, Compare::LessEqual, true},
      {g.Tree2Buffer, true, CullMode::None, 0, 1, Compare::LessEqual, true},
      {g.RoadBuffer, false, CullMode::CounterClockwise, ground, ground, Compare::Less, true},
      {g.GrassBuffer, false, CullMode::CounterClockwise, ground, ground, Compare::Less, true},
      {g.CheckpointBuffer, false, CullMode::CounterClockwise, ground, ground, Compare::Less, true},
      {g.ArrowBuffer, false, CullMode::CounterClockwise, ground, ground, Compare::Less, true},
      {g.SkyBuffer, false, CullMode::CounterClockwise, 1, 1, Compare::LessEqual, false},
  };
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    f.race.settings.CameraPos = 0;
    // Blending is forced on before the frame, so the check that it is off for the layers passes
    // only if RenderFrame turns it off itself.
    f.race.graphics.device->SetAlphaBlend(true);  // as the previous in-car frame left it
    const auto draws = DrawsOf(f.Frame());
    // The two extra draws are the dial and the text, as this race has the full panel.
    ASSERT_GE(draws.size(), std::size(expected) + 2);
    for (size_t i = 0; i < std::size(expected); ++i) {
      SCOPED_TRACE(i);
      const auto& d = draws[i];
      const auto& e = expected[i];
      EXPECT_EQ(d.buffer, e.buffer);
      // Unlike the plain order, the flat layers and the sky are depth tested too, since here depth
      // and not drawing order decides what covers what.
      EXPECT_TRUE(d.state.depthTest);
      EXPECT_FALSE(d.state.alphaBlend);
      EXPECT_EQ(d.state.alphaTest, e.alphaTest);
      EXPECT_EQ(d.state.cull, e.cull);
      EXPECT_EQ(d.state.depthNear, e.depthNear);
      EXPECT_EQ(d.state.depthFar, e.depthFar);
      EXPECT_EQ(d.state.depthCompare, e.compare);
      EXPECT_EQ(d.state.depthWrite, e.depthWrite);
    }
    EXPECT_TRUE(SameMatrix(draws[10].state.transforms.at(gfx::TransformKind::View), g.SkyView));
    EXPECT_TRUE(SameMatrix(draws[0].state.transforms.at(gfx::TransformKind::View), g.WorldView));
    // The dashboard is drawn with the full depth range again.
    const auto& text = draws.back();
    EXPECT_EQ(text.buffer, g.HudTextBuffer);
    EXPECT_FALSE(text.state.depthTest);
    EXPECT_EQ(text.state.depthNear, 0.0f);
    EXPECT_EQ(text.state.depthFar, 1.0f);
    EXPECT_TRUE(text.state.depthWrite);
  }
}

TEST(RenderFrame, DrawCountsPerPanelAndCamera) {
  struct Case {
    bool setupPanel;
    int cameraPos;
    size_t minDraws, maxDraws;  // the needle is drawn by the dashboard in the full panel
  };
  // Eleven layers plus the text make 12 with the compact panel, for either camera position. The
  // full panel adds the dial for 13, and the needle for 14.
  const Case cases[] = {{false, 0, 13, 14}, {true, 0, 12, 12}, {true, 1, 12, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setupPanel);
    FrameRace f(c.setupPanel, c.cameraPos);
    const auto draws = DrawsOf(f.Frame());
    EXPECT_GE(draws.size(), c.minDraws);
    EXPECT_LE(draws.size(), c.maxDraws);
    EXPECT_EQ(draws.back().buffer, f.race.graphics.HudTextBuffer);
  }
}

TEST(RenderFrame, ChaseViewResetsTheWorldTransformBeforeTheDashboard) {
  FrameRace f(true, 1);
  // A leftover shift of 5 along x stands in for a transform set by an earlier draw; the text would
  // be drawn displaced if the frame did not reset it.
  f.device->SetTransform(gfx::TransformKind::World, gfx::MatrixTranslation(5, 0, 0));
  const auto draws = DrawsOf(f.Frame());
  EXPECT_TRUE(SameMatrix(draws.back().state.transforms.at(gfx::TransformKind::World),
                         gfx::MatrixIdentity()));
}

TEST(RenderFrame, ScreenshotKeyHidesTheDashboardAndSavesTheFrameAfterRelease) {
  FrameRace f;
  const auto& g = f.race.graphics;
  auto dashboardDrawn = [&](const std::vector<FrameCall>& calls) {
    for (const auto& d : DrawsOf(calls))
      if (d.buffer == g.HudTextBuffer || d.buffer == g.AnalogBuffer) return true;
    return false;
  };

  f.keyboard.Press(kScreenKey);
  // Two frames with the key down show that holding it keeps the request pending and neither saves
  // early nor brings the dashboard back.
  for (int held = 0; held < 2; ++held) {
    const auto calls = f.Frame();
    // Just the eleven world layers, with no dial, needle or text.
    EXPECT_EQ(DrawsOf(calls).size(), 11u);
    EXPECT_FALSE(dashboardDrawn(calls));
    EXPECT_EQ(IndexOf(calls, "SaveScreenshot"), -1);
    EXPECT_EQ(calls.back().what, "Present");
    EXPECT_TRUE(g.ScreenshotPending);
  }

  f.keyboard.Release(kScreenKey);
  // The key is already up, but this frame still leaves the dashboard out because its picture is
  // the one saved.
  const auto saved = f.Frame();
  EXPECT_FALSE(dashboardDrawn(saved));
  const int present = IndexOf(saved, "Present"), save = IndexOf(saved, "SaveScreenshot");
  // Must stop the test on failure, as save is used as an index two lines on.
  ASSERT_GE(save, 0);
  EXPECT_LT(present, save);  // the presented picture is what gets saved
  EXPECT_EQ(saved[save].file, std::filesystem::path("/nonexistent/game/screen.bmp"));
  EXPECT_FALSE(g.ScreenshotPending);

  const auto next = f.Frame();
  EXPECT_TRUE(dashboardDrawn(next));
  EXPECT_EQ(IndexOf(next, "SaveScreenshot"), -1);
}

TEST(RenderFrame, FailingScreenshotFailsTheFrame) {
  FrameRace f;
  f.device->failScreenshot = true;
  f.keyboard.Press(kScreenKey);
  // No save is attempted while the key is held, so this frame has to succeed even with
  // failScreenshot set; the error belongs to the frame after the release.
  f.Frame();
  f.keyboard.Release(kScreenKey);
  EXPECT_THROW(f.Frame(), std::runtime_error);
}

TEST(RenderFrame, LostDeviceSkipsFramesThenResetsAndRestoresTheFixedStates) {
  FrameRace f;
  f.race.graphics.FogOn = true;
  f.race.graphics.FogColour = 0x336699;
  f.race.graphics.FogDensity = FogDensityFor(10);
  // The constructor applied the states before the fog fields were filled in, so they are applied
  // again here.
  ApplyFixedStates(f.race);
  f.Frame();

  f.device->level = gfx::CooperativeLevel::Lost;
  // An empty list means the frame issued no recorded call at all, not even BeginScene or Present.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(f.Frame().empty());
  EXPECT_EQ(f.race.graphics.FramesSkipped, 3);

  f.device->level = gfx::CooperativeLevel::NotReset;
  // One frame both resets the device and draws; the reset has to come first, because the fixed
  // states are expected in the draws that follow it.
  const auto calls = f.Frame();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].what, "Reset");
  EXPECT_EQ(f.race.graphics.DeviceResets, 1);
  const auto draws = DrawsOf(calls);
  ASSERT_GE(draws.size(), 13u);
  const auto& s = draws[1].state;
  EXPECT_TRUE(s.fog);
  EXPECT_EQ(s.fogColour, 0x336699u);
  EXPECT_EQ(s.fogDensity, FogDensityFor(10));
  EXPECT_FALSE(s.lighting);
  // With "greater", a pixel needs an alpha of at least 128 out of 255 to be drawn where the alpha
  // test is on.
  EXPECT_EQ(s.alphaRef, 127);
  EXPECT_EQ(s.alphaCompare, gfx::Compare::Greater);
  EXPECT_TRUE(SameMatrix(s.transforms.at(gfx::TransformKind::Projection), RaceProjection()));
  EXPECT_EQ(s.stages.at(0).colourOp, gfx::TextureOp::Modulate);
  EXPECT_EQ(s.stages.at(0).colourArg1, gfx::TextureArg::Diffuse);
  EXPECT_EQ(s.stages.at(0).colourArg2, gfx::TextureArg::Texture);
  EXPECT_TRUE(s.stages.at(0).linearFilters);
  // The second stage is off in this draw, yet its reflection and transform settings are expected
  // to be in place after the reset as well.
  EXPECT_EQ(s.stages.at(1).colourOp, gfx::TextureOp::Disable);
  EXPECT_TRUE(s.stages.at(1).texGenReflection);
  EXPECT_TRUE(s.stages.at(1).textureTransform2D);
  EXPECT_EQ(calls.back().what, "Present");
}

TEST(FixedStates, NoFogWithoutAFogLevel) {
  FrameRace f;
  EXPECT_FALSE(f.device->Now().fog);
}

TEST(FixedStates, FogDensityFromTheLevelsBitPattern) {
  struct Case {
    int level;
    uint32_t bits;
    double approx;
  };
  // The rows fit bits = 0x3C000000 + level * 0x51EB8. Level 10 adds 0x333330, giving 0x3C333330.
  // As the steps are added to the bit pattern, the density doubles about every 25 levels: near
  // 0.03125 at 50, 0.0625 at 75 and 0.125 at 100.
  const Case cases[] = {{1, 0x3C051EB8u, 0.008125},
                        {10, 0x3C333330u, 0.0109375},
                        {50, 0x3CFFFFF0u, 0.03125},
                        {100, 0x3DFFFFE0u, 0.125}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    const float d = FogDensityFor(c.level);
    EXPECT_EQ(std::bit_cast<uint32_t>(d), c.bits);
    // The tolerance is relative because the patterns stop slightly short of the round values:
    // 0x3CFFFFF0 is 16 float steps below 0.03125.
    EXPECT_NEAR(d, c.approx, c.approx * 1e-5);
  }
  // Levels whose pattern would pass the largest float keep the thickest finite fog.
  for (int level : {3375, 5000, 32767}) {
    const float d = FogDensityFor(level);
    EXPECT_TRUE(std::isfinite(d)) << level;
    EXPECT_GT(d, 1e30f) << level;
  }
}

TEST(FixedStates, ProjectionScalesAndDepthRange) {
  const gfx::Matrix p = RaceProjection();
  // Half the vertical view is 0.65 radians, so ys is about 1.315, and the horizontal scale is 3/4
  // of that, about 0.987, for a 4:3 picture.
  const double ys = 1 / std::tan(0.65);
  EXPECT_NEAR(p.m[1][1], ys, 1e-5);
  EXPECT_NEAR(p.m[0][0], 0.75 * ys, 1e-5);
  // Near is 0.05 and far 192. Depth is (z * m[2][2] + m[3][2]) / z, which gives 0 at z = 0.05 and
  // 1 at z = 192.
  EXPECT_NEAR(p.m[2][2], 192 / (192 - 0.05), 1e-6);
  EXPECT_NEAR(p.m[3][2], -0.05 * 192 / (192 - 0.05), 1e-6);
  // Copies view z into w, so the divide by w gives the perspective.
  EXPECT_EQ(p.m[2][3], 1.0f);
  EXPECT_EQ(p.m[3][3], 0.0f);
}

TEST(ReleaseGraphics, ReleasesEverythingAndTheDevice) {
  for (bool failing : {false, true}) {
    SCOPED_TRACE(failing);
    FrameRace f;
    // The constructor makes no shadow buffer, so one is added to have its release counted.
    f.race.graphics.ShadowBuffer = f.device->CreateVertexBuffer(std::vector<gfx::WorldVertex>(4));
    f.device->failReleases = failing;
    // A separate share of the log for reading what happened once the device is gone.
    const auto log = f.log;
    ReleaseGraphics(f.race);
    // Sky, ten layers, font and dial make 13 textures. The buffers match them one for one, and the
    // shadow buffer makes 14.
    EXPECT_EQ(log->Count("ReleaseTexture"), 13);
    EXPECT_EQ(log->Count("ReleaseBuffer"), 14);
    // When releases fail, the calls are still counted but nothing is recorded as released; one
    // failure must not stop the remaining releases or the destruction of the device.
    EXPECT_EQ(log->releasedTextures.size(), failing ? 0u : 13u);
    EXPECT_TRUE(log->destroyed);
    EXPECT_FALSE(f.race.graphics.device);
    // The id is zeroed even when its release failed, so a later call does not try it again.
    EXPECT_EQ(f.race.graphics.SkyBuffer, 0);
    // A second release finds nothing left to do.
    ReleaseGraphics(f.race);
    EXPECT_EQ(log->Count("ReleaseTexture"), 13);
  }
}

}  // namespace
}  // namespace dravo::race
