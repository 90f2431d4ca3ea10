/*
 * Checks LoadXMesh, which turns .x files in text or binary form into one MeshData with vertices,
 * triangle indices and a subset number per triangle. The tests write their content to a temporary
 * file, load it and look up triangle corners through Corner, so they don't depend on the order in
 * which vertices are stored. The larger text sample serves two tests, BinaryX builds the binary
 * form token by token, and the last test feeds in broken files that must end in
 * std::runtime_error.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/gfx/gfx.h"

namespace dravo::gfx {
namespace {

namespace fs = std::filesystem;

fs::path Write(const std::string& name, const std::string& content) {
  // A folder per test: ctest runs the tests of this file side by side, and two
  // of them write a file of the same name.
  fs::path dir = fs::temp_directory_path() /
                 ("dravo_gfx_xmesh_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  fs::create_directories(dir);
  fs::path file = dir / name;
  // Binary mode keeps the bytes as they are, which the binary samples need. The temporary stream
  // closes at the end of the statement, so the file is complete before it is loaded.
  std::ofstream(file, std::ios::binary) << content;
  return file;
}

// Three indices make a triangle, so corner 2 of triangle 1 is indices[5]. Both lookups use at(),
// so a wrong index throws instead of reading past the end.
const MeshVertex& Corner(const MeshData& m, size_t triangle, int k) {
  return m.vertices.at(m.indices.at(triangle * 3 + k));
}

void ExpectPos(const MeshVertex& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-5f);
  EXPECT_NEAR(v.y, y, 1e-5f);
  EXPECT_NEAR(v.z, z, 1e-5f);
}

// Templates, comments, a named material referenced from the list, an unused
// inline material, nested frames, a quad and normals indexed on their own.
const char* kCarLike = R"(xof 0302txt 0032
// exported by hand
# another comment style
template Vector {
 <3D82AB5E-62DA-11cf-AB39-0020AF71E433>
 FLOAT x;
 FLOAT y;
 FLOAT z;
}
Material Red {
  1.000000;0.000000;0.000000;1.000000;;
  0.000000;
  0.000000;0.000000;0.000000;;
  0.000000;0.000000;0.000000;;
}
Frame Root {
  FrameTransformMatrix {
    1.0,0.0,0.0,0.0,
    0.0,1.0,0.0,0.0,
    0.0,0.0,1.0,0.0,
    10.0,0.0,0.0,1.0;;
  }
  Frame Body {
    FrameTransformMatrix {
      0.0,0.0,-1.0,0.0, 0.0,1.0,0.0,0.0, 1.0,0.0,0.0,0.0, 0.0,2.0,0.0,1.0;;
    }
    Mesh CarBody {
      5;
      0.0;0.0;0.0;,
      1;0;0;,
      1.0;1.0;0.0;,
      0.0;1.0;0.0;,
      2.0;0.0;0.0;;
      2;
      4;0,3,2,1;,
      3;1,2,4;;
      MeshNormals {
        2;
        0.0;0.0;-1.0;,
        0.0;1.0;0.0;;
        2;
        4;0,0,0,0;,
        3;1,1,1;;
      }
      MeshTextureCoords {
        5;
        0.0;1.0;,
        1.0;1.0;,
        1.0;0.0;,
        0.0;0.0;,
        0.5;0.25;;
      }
      MeshMaterialList {
        3;
        2;
        1,
        2;;
        Material Unused {
          0.5;0.5;0.5;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;
          TextureFilename { "skin.png"; }
        }
        {Red}
        Material { 0.0;0.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
      }
    }
  }
}
)";

TEST(GfxXMesh, SubsetsAreMaterialIndicesWithUnusedAndReferencedMaterials) {
  MeshData m = LoadXMesh(Write("car.x", kCarLike));
  EXPECT_EQ(m.subsetCount, 3u);
  ASSERT_EQ(m.indices.size(), 9u);  // the quad becomes two triangles
  // The quad has material 1 and passes it to both of its triangles; the separate triangle has
  // material 2. Material 0 keeps its number although no face uses it.
  EXPECT_EQ(m.faceSubset, (std::vector<uint32_t>{1, 1, 2}));
  // The quad needs four vertices with its normal and the triangle three with another one, so the
  // five positions become 4 + 3 = 7.
  EXPECT_EQ(m.vertices.size(), 7u);  // corners 1 and 2 carry two different normals
}

TEST(GfxXMesh, FramesTransformPositionsAndNormalsInnerFirst) {
  MeshData m = LoadXMesh(Write("car.x", kCarLike));
  // Quad 0,3,2,1 fans into (0,3,2) and (0,2,1); the inner frame turns x to -z
  // and lifts by 2, the outer one moves by 10 along x.
  ExpectPos(Corner(m, 0, 0), 10, 2, 0);
  ExpectPos(Corner(m, 0, 1), 10, 3, 0);
  // Position 2 is (1, 1, 0). The inner frame makes it (0, 3, -1) and the outer one (10, 3, -1); in
  // the opposite order it would end at (0, 3, -11).
  ExpectPos(Corner(m, 0, 2), 10, 3, -1);
  ExpectPos(Corner(m, 1, 2), 10, 2, -1);  // "1;0;0;" reads as 1.0, 0.0, 0.0
  ExpectPos(Corner(m, 2, 2), 10, 2, -2);
  const MeshVertex& a = Corner(m, 0, 0);
  // The frames' offsets of 2 and 10 must not reach a normal, which is a direction and is only
  // turned.
  EXPECT_NEAR(a.nx, -1, 1e-5f);  // (0,0,-1) turned
  EXPECT_NEAR(a.nz, 0, 1e-5f);
  const MeshVertex& b = Corner(m, 2, 0);
  EXPECT_NEAR(b.ny, 1, 1e-5f);
  // uv's follow the positions
  EXPECT_FLOAT_EQ(Corner(m, 0, 1).u, 0.0f);
  EXPECT_FLOAT_EQ(Corner(m, 0, 1).v, 0.0f);
  EXPECT_FLOAT_EQ(Corner(m, 2, 2).u, 0.5f);
  EXPECT_FLOAT_EQ(Corner(m, 2, 2).v, 0.25f);
}

TEST(GfxXMesh, MeshesMergeWithSubsetsNumberedOnAndShortIndexListsExtended) {
  const char* text = R"(xof 0303txt 0032
Mesh A {
  3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;;
  1; 3;0,1,2;;
  MeshMaterialList { 2; 1; 1;;
    Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
    Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
  }
}
Mesh B {
  4; 0.0;0.0;5.0;, 1.0;0.0;5.0;, 1.0;1.0;5.0;, 0.0;1.0;5.0;;
  3; 3;0,1,2;, 3;0,2,3;, 3;3,2,1;;
  MeshMaterialList { 2; 2; 0, 1;;
    Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
    Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
  }
}
)";
  MeshData m = LoadXMesh(Write("two.x", text));
  EXPECT_EQ(m.subsetCount, 4u);
  // B's numbers start after A's two materials, so its 0 and 1 become 2 and 3. Its list covers two
  // of three faces, and the last face repeats the final entry.
  EXPECT_EQ(m.faceSubset, (std::vector<uint32_t>{1, 2, 3, 3}));
  EXPECT_EQ(m.vertices.size(), 7u);
  // Triangle 1 is the first of mesh B. Finding z = 5 there shows that B's indices were moved on by
  // A's three vertices.
  ExpectPos(Corner(m, 1, 0), 0, 0, 5);
  EXPECT_EQ(Corner(m, 1, 0).nx, 0.0f);  // no normals in the file
}

// Binary form: 16-bit token codes, counted names and lists.
struct BinaryX {
  // The 16-byte header is plain text even in the binary form; tokens follow straight after it.
  std::string bytes = "xof 0302bin 0032";
  // Low byte first, so 31 is written as 1F 00.
  void U16(uint16_t v) { bytes.append({char(v & 0xFF), char(v >> 8)}); }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(char((v >> (8 * i)) & 0xFF));
  }
  // Token 1, a 32-bit length, then the characters without a closing zero: "M" becomes 01 00 01 00
  // 00 00 4D.
  void Name(const std::string& s) {
    U16(1);
    U32(uint32_t(s.size()));
    bytes += s;
  }
  void Ints(std::initializer_list<uint32_t> v) {
    U16(6);
    U32(uint32_t(v.size()));
    for (uint32_t i : v) U32(i);
  }
  void Floats(std::initializer_list<float> v) {
    U16(7);
    U32(uint32_t(v.size()));
    for (float f : v) {
      uint32_t bits;
      // Copies the float's bit pattern, so that U32 can write it in the same byte order as the
      // integers.
      std::memcpy(&bits, &f, 4);
      U32(bits);
    }
  }
  void Open() { U16(10); }
  void Close() { U16(11); }
};

TEST(GfxXMesh, ReadsTheBinaryForm) {
  BinaryX x;
  x.U16(31);  // template Foo { <guid> WORD x; }
  x.Name("Foo");
  x.Open();
  x.U16(5);
  // The guid token is followed directly by 16 raw bytes, with no count before them.
  x.bytes.append(16, '\x11');
  x.U16(40);
  x.Name("x");
  x.U16(20);
  x.Close();
  x.Name("Mesh");
  x.Name("M");
  x.Open();
  x.Ints({3});
  x.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0});
  // One list holds the face count and the face itself: 1 face, 3 corners, then corners 0, 1 and 2.
  x.Ints({1, 3, 0, 1, 2});
  x.Name("MeshMaterialList");
  x.Open();
  // Two materials, one face entry, and that entry is material 1.
  x.Ints({2, 1, 1});
  for (int i = 0; i < 2; ++i) {
    x.Name("Material");
    x.Open();
    x.Floats({1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0});
    x.Close();
  }
  x.Close();
  x.Close();
  MeshData m = LoadXMesh(Write("bin.x", x.bytes));
  EXPECT_EQ(m.subsetCount, 2u);
  EXPECT_EQ(m.faceSubset, (std::vector<uint32_t>{1}));
  ExpectPos(Corner(m, 0, 1), 1, 0, 0);
}

TEST(GfxXMesh, RejectsWhatCannotBeParsed) {
  const std::string head = "xof 0302txt 0032\n";
  // A sound vertex list that stops before the faces, so a case built on it fails at the part it
  // adds.
  const std::string tri = "3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; ";
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"not a .x file", "hello world, this is text"},
      {"compressed", "xof 0302tzip0032 garbage"},
      {"unterminated", head + "Mesh { " + tri + "1; 3;0,1,2;;"},
      {"index out of range", head + "Mesh { " + tri + "1; 3;0,1,3;; }"},
      {"two-corner face", head + "Mesh { " + tri + "1; 2;0,1;; }"},
      {"too few values", head + "Mesh { 3; 0.0;0.0;0.0;; 1; 3;0,1,2;; }"},
      {"huge count", head + "Mesh { 4000000000; 0.0; }"},
      {"material index past the list",
       head + "Mesh { " + tri + "1; 3;0,1,2;; MeshMaterialList { 1; 1; 1;; } }"},
      {"unknown material reference",
       head + "Mesh { " + tri + "1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; {Blue} } }"},
      {"no mesh", head + "Frame F { }"},
      {"bad character", head + "Mesh { " + tri + "1; 3;0,1,2;; } @"},
      {"binary cut short", std::string("xof 0302bin 0032") + "\x01\x00\x09\x00\x00\x00Me"},
  };
  for (const auto& c : cases) {
    // Another exception type counts as a failure too. The huge count may therefore not end in
    // std::bad_alloc from trying to reserve the memory.
    EXPECT_THROW(LoadXMesh(Write("bad.x", c.content)), std::runtime_error) << c.name;
  }
  EXPECT_THROW(LoadXMesh(fs::temp_directory_path() / "dravo_no_such_mesh.x"), std::runtime_error);
}

}  // namespace
}  // namespace dravo::gfx
