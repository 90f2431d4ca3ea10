// Cost of the OpenGL device in software GL: one full-screen textured, fogged
// quad per frame, one ground layer the size of a whole track, and reading a
// car-sized .x file. Runs without a display through SDL's offscreen driver.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/formats/image.h"
#include "platform/window/window.h"

namespace {

using namespace dravo;
namespace fs = std::filesystem;

// Times rendering by opening a window with a device, uploading one vertex buffer, and then
// repeating whole frames from BeginScene to Present. OpenScene sets the state the three drawing
// benchmarks share: no lighting, fog, one filtered texture and a projection; each benchmark adds
// its own geometry and settings. The mesh benchmark needs no scene: it writes a text file once and
// times loading it repeatedly. The window is declared before the device, so the device is
// destroyed first, while the window it was created on still exists.
struct Scene {
  std::unique_ptr<platform::Window> window;
  std::unique_ptr<gfx::Device> device;
  gfx::TextureId texture = 0;
};

Scene OpenScene(int width, int height) {
  // This has to come before the window is created, because SDL reads the variable when it starts
  // its video driver.
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  Scene s;
  s.window = platform::CreateSdlWindow("bench");
  s.device = gfx::CreateFullscreenDevice(s.window->NativeHandle(), {width, height, 32});
  fs::path tex = fs::temp_directory_path() / "dravo_bench_tex.bmp";
  std::vector<uint32_t> pixels(64 * 64);
  // Multiplies before shifting, so neighbouring pixels get very different colours, and forces the
  // top byte to FF. Pixel 1 gives 0x9E3779B1, shifted to 0x009E3779, stored as 0xFF9E3779.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  gfx::WriteBmp24(tex, 64, 64, pixels);
  s.texture = s.device->LoadTexture(tex, 256, 256);
  auto& d = *s.device;
  d.SetLighting(false);
  d.SetFog(true, 0x808080, 0.03125f);
  gfx::TextureStage st;
  st.linearFilters = true;
  d.SetTextureStage(0, st);
  d.SetTexture(0, s.texture);
  // A half-angle of 0.65 radians gives ys of about 1.315, and the factor 0.75 makes the horizontal
  // scale about 0.987. That factor is height over width, so it fits only 4:3 sizes, which 800 x
  // 600, 1024 x 768 and 64 x 48 all are.
  const float ys = 1.0f / std::tan(0.65f);
  d.SetTransform(gfx::TransformKind::Projection, gfx::MatrixPerspectiveScalesLH(0.75f * ys, ys, 0.05f, 192));
  return s;
}

void BM_FullScreenQuadFrame(benchmark::State& state) {
  Scene s = OpenScene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  // At depth 10 the projection shows about 10.1 units to each side and 7.6 up and down, so corners
  // at 20 overfill the screen.
  std::vector<gfx::WorldVertex> v = {
      gfx::MakeVertex(-20, -20, 10, 0xFFFFFFFF, 0, 4), gfx::MakeVertex(-20, 20, 10, 0xFFFFFFFF, 0, 0),
      gfx::MakeVertex(20, -20, 10, 0xFFFFFFFF, 4, 4), gfx::MakeVertex(20, 20, 10, 0xFFFFFFFF, 4, 0)};
  gfx::BufferId b = s.device->CreateVertexBuffer(v);
  for (auto _ : state) {
    s.device->BeginScene();
    s.device->Clear(false, true, 0, 1.0f);
    // The last argument counts primitives, not vertices: four strip vertices make two triangles.
    s.device->Draw(gfx::Primitive::TriangleStrip, b, 0, 2);
    s.device->EndScene();
    s.device->Present();
  }
}
BENCHMARK(BM_FullScreenQuadFrame)->Args({800, 600})->Args({1024, 768})->Unit(benchmark::kMillisecond);

// A 64 x 64 cell ground seen from above the middle of the track.
void BM_GroundLayerFrame(benchmark::State& state) {
  Scene s = OpenScene(800, 600);
  std::vector<gfx::WorldVertex> v;
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 64; ++c) {
      // Cells are 2 units wide and centred on the origin: column 0 starts at -64 and column 63
      // ends at 64.
      float x0 = 2.f * c - 64, z0 = 2.f * r - 64, x1 = x0 + 2, z1 = z0 + 2;
      // Two triangles per cell, sharing the diagonal from (x0, z0) to (x1, z1). The first entry is
      // written out as a tuple because the plain braces after it take their type from it.
      for (auto [x, z, u, w] : {std::tuple{x0, z0, 0.f, 0.f}, {x0, z1, 0.f, 2.f}, {x1, z1, 2.f, 2.f},
                                {x1, z1, 2.f, 2.f}, {x1, z0, 2.f, 0.f}, {x0, z0, 0.f, 0.f}})
        v.push_back(gfx::MakeVertex(x, 0, z, 0x00C0C0C0, u, w));
    }
  gfx::BufferId b = s.device->CreateVertexBuffer(v);
  // The eye looks only slightly downwards, so the ground stretches into the distance; its farthest
  // corners are about 98 units away, well inside the far plane at 192.
  s.device->SetTransform(gfx::TransformKind::View,
                         gfx::MatrixLookAtLH({0, 1.5f, -10}, {0, 0.5f, 0}, {0, 1, 0}));
  // With culling off, the winding of the triangles above does not matter.
  s.device->SetCullMode(gfx::CullMode::None);
  for (auto _ : state) {
    s.device->BeginScene();
    s.device->Clear(true, true, 0xFF000000, 1.0f);
    s.device->Draw(gfx::Primitive::TriangleList, b, 0, static_cast<int>(v.size() / 3));
    s.device->EndScene();
    s.device->Present();
  }
  state.counters["triangles"] = static_cast<double>(v.size() / 3);
}
BENCHMARK(BM_GroundLayerFrame)->Unit(benchmark::kMillisecond);

// Thirty tiny draws into a tiny back buffer: the cost of a draw call itself.
void BM_SmallDrawsFrame(benchmark::State& state) {
  Scene s = OpenScene(64, 48);
  // At depth 10 the legs of this triangle span about a third of a pixel, so filling pixels costs
  // next to nothing.
  std::vector<gfx::WorldVertex> v = {gfx::MakeVertex(0, 0, 10, 0xFFFFFFFF, 0, 0),
                                     gfx::MakeVertex(0, 0.1f, 10, 0xFFFFFFFF, 0, 1),
                                     gfx::MakeVertex(0.1f, 0, 10, 0xFFFFFFFF, 1, 0)};
  gfx::BufferId b = s.device->CreateVertexBuffer(v);
  for (auto _ : state) {
    s.device->BeginScene();
    s.device->Clear(true, true, 0xFF000000, 1.0f);
    for (int i = 0; i < 30; ++i) {
      // Blending flips before every draw, also from the last draw of a frame (off) to the first of
      // the next (on), so the state change is part of the cost per draw.
      s.device->SetAlphaBlend(i % 2 == 0);
      s.device->Draw(gfx::Primitive::TriangleList, b, 0, 1);
    }
    s.device->EndScene();
    s.device->Present();
  }
}
BENCHMARK(BM_SmallDrawsFrame)->Unit(benchmark::kMillisecond);

void BM_LoadXMesh(benchmark::State& state) {
  // Gives 1300 / 3 = 433 faces with three vertices of their own, using indices 0 to 1298; the last
  // vertex belongs to no face.
  const int n = 1300;
  std::string x = "xof 0303txt 0032\nMesh M {\n" + std::to_string(n) + ";\n";
  // List items are separated by a comma and the last one is closed by a semicolon; the lists below
  // follow the same pattern.
  for (int i = 0; i < n; ++i)
    x += std::to_string(i * 0.01) + ";" + std::to_string(i * 0.02) + ";0.500000;" + (i + 1 < n ? ",\n" : ";\n");
  x += std::to_string(n / 3) + ";\n";
  for (int f = 0; f < n / 3; ++f)
    x += "3;" + std::to_string(3 * f) + "," + std::to_string(3 * f + 1) + "," + std::to_string(3 * f + 2) +
         (f + 1 < n / 3 ? ";,\n" : ";;\n");
  x += "MeshNormals {\n" + std::to_string(n) + ";\n";
  for (int i = 0; i < n; ++i) x += std::string("0.000000;1.000000;0.000000;") + (i + 1 < n ? ",\n" : ";\n");
  x += std::to_string(n / 3) + ";\n";
  for (int f = 0; f < n / 3; ++f)
    x += "3;" + std::to_string(3 * f) + "," + std::to_string(3 * f + 1) + "," + std::to_string(3 * f + 2) +
         (f + 1 < n / 3 ? ";,\n" : ";;\n");
  x += "}\nMeshMaterialList {\n5;\n" + std::to_string(n / 3) + ";\n";
  // Faces cycle through the five materials, so no two neighbouring faces share one.
  for (int f = 0; f < n / 3; ++f) x += std::to_string(f % 5) + (f + 1 < n / 3 ? ",\n" : ";\n");
  for (int m = 0; m < 5; ++m) x += "Material { 1.0;1.0;1.0;1.0;; 20.0; 0.2;0.2;0.2;; 0.0;0.0;0.0;; }\n";
  x += "}\n}\n";
  fs::path file = fs::temp_directory_path() / "dravo_bench_mesh.x";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the loop reads it.
  std::ofstream(file, std::ios::binary) << x;
  for (auto _ : state) benchmark::DoNotOptimize(gfx::LoadXMesh(file));
}
BENCHMARK(BM_LoadXMesh)->Unit(benchmark::kMillisecond);

}  // namespace
