// Reader for DirectX .x mesh files, text and binary (uncompressed).
//
// The file is read as a tree of data objects. Every Mesh in it, wherever it
// sits in the Frame hierarchy, is transformed by its frames' matrices and
// merged into one MeshData; each mesh's MeshMaterialList gives its faces'
// subsets, numbered after the materials of the meshes before it. A face of
// more than three corners becomes a fan of triangles.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/formats/xmesh.h"
#include "platform/math/matrix.h"

namespace dravo::gfx {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(".x file: " + what); }

// ---------------------------------------------------------------- tokens

enum class Tok { Name, String, Number, Open, Close, Guid, End };

// A Number fills only `number`, the other kinds only `text`; a Guid from a binary file and the End
// token leave both empty.
struct Token {
  Tok kind = Tok::End;
  std::string text;
  double number = 0;
};

// Digits, '-' and '.' may follow but not start a name, so "Box-1" is one name while "-1" is a
// number. Bytes from 0x80 up are taken as letters, which lets non-ASCII names through.
bool IsNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsNameChar(unsigned char c) {
  return std::isalnum(c) || c == '_' || c == '-' || c == '.' || c >= 0x80;
}

// Commas and semicolons are dropped like blanks, because list lengths come from the counts in the
// data: "3;0,1,2;" becomes the numbers 3, 0, 1, 2.
std::vector<Token> TokenizeText(const std::string& data, size_t pos) {
  std::vector<Token> out;
  const size_t n = data.size();
  while (pos < n) {
    unsigned char c = static_cast<unsigned char>(data[pos]);
    if (std::isspace(c) || c == ',' || c == ';') {
      ++pos;
    } else if (c == '#' || (c == '/' && pos + 1 < n && data[pos + 1] == '/')) {
      while (pos < n && data[pos] != '\n') ++pos;
    } else if (c == '{') {
      out.push_back({Tok::Open, "{", 0});
      ++pos;
    } else if (c == '}') {
      out.push_back({Tok::Close, "}", 0});
      ++pos;
    } else if (c == '<') {
      size_t end = data.find('>', pos);
      if (end == std::string::npos) Fail("unterminated GUID");
      out.push_back({Tok::Guid, data.substr(pos + 1, end - pos - 1), 0});
      pos = end + 1;
    } else if (c == '"') {
      // The string ends at the very next quote; a backslash has no special meaning.
      size_t end = data.find('"', pos + 1);
      if (end == std::string::npos) Fail("unterminated string");
      out.push_back({Tok::String, data.substr(pos + 1, end - pos - 1), 0});
      pos = end + 1;
    } else if (std::isdigit(c) || c == '-' || c == '+' || c == '.') {
      size_t start = pos;
      // std::from_chars accepts a leading minus but no plus, so the plus is stepped over.
      if (c == '+') ++start;
      double value = 0;
      auto [ptr, ec] = std::from_chars(data.data() + start, data.data() + n, value);
      if (ec != std::errc() || ptr == data.data() + start) {
        Fail("bad number near byte " + std::to_string(pos));
      }
      out.push_back({Tok::Number, {}, value});
      // from_chars leaves `ptr` on the first character it did not use, which is where the next
      // token starts.
      pos = static_cast<size_t>(ptr - data.data());
    } else if (IsNameStart(c)) {
      size_t start = pos;
      while (pos < n && IsNameChar(static_cast<unsigned char>(data[pos]))) ++pos;
      out.push_back({Tok::Name, data.substr(start, pos - start), 0});
    } else {
      Fail("unexpected character near byte " + std::to_string(pos));
    }
  }
  // The parser relies on this last token: it is what Peek and Next keep returning once the input
  // is used up.
  out.push_back({Tok::End, {}, 0});
  return out;
}

// Puts little-endian values together byte by byte, so neither alignment nor the machine's byte
// order matters. Each read calls Need before touching the data. The string is held by reference
// and must outlive the reader.
class BinaryReader {
 public:
  BinaryReader(const std::string& data, size_t pos) : data_(data), pos_(pos) {}
  bool AtEnd() const { return pos_ >= data_.size(); }
  uint16_t U16() {
    Need(2);
    auto v = static_cast<uint16_t>(static_cast<unsigned char>(data_[pos_]) |
                                   static_cast<unsigned char>(data_[pos_ + 1]) << 8);
    pos_ += 2;
    return v;
  }
  uint32_t U32() {
    Need(4);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(data_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return v;
  }
  float F32() {
    uint32_t bits = U32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  double F64() {
    // The two initializers run left to right, so the low half is read first.
    uint64_t lo = U32(), hi = U32();
    uint64_t bits = lo | hi << 32;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }
  std::string Chars(uint32_t count) {
    Need(count);
    std::string s = data_.substr(pos_, count);
    pos_ += count;
    return s;
  }
  void Skip(size_t count) {
    Need(count);
    pos_ += count;
  }
  void Need(size_t count) const {
    // Compared by subtraction because pos_ + count could wrap around for a huge count. This needs
    // pos_ <= size, which holds as the header check guarantees the 16 bytes skipped at the start
    // and each later step is checked here.
    if (count > data_.size() - pos_) Fail("binary data ends early");
  }

 private:
  const std::string& data_;
  size_t pos_;
};

// Produces the same token kinds as TokenizeText, so one parser serves both forms. `doubles` comes
// from the file header and sets the width of the values in float lists.
std::vector<Token> TokenizeBinary(const std::string& data, size_t pos, bool doubles) {
  std::vector<Token> out;
  BinaryReader r(data, pos);
  while (!r.AtEnd()) {
    uint16_t type = r.U16();
    switch (type) {
      case 1: out.push_back({Tok::Name, r.Chars(r.U32()), 0}); break;
      case 2: {
        std::string s = r.Chars(r.U32());
        r.U16();  // the separator after the string
        out.push_back({Tok::String, s, 0});
        break;
      }
      case 3: out.push_back({Tok::Number, {}, static_cast<double>(r.U32())}); break;
      case 5:
        // The GUID's value is not kept, but its token is, since the parser uses it to recognise
        // the start of an object.
        r.Skip(16);
        out.push_back({Tok::Guid, {}, 0});
        break;
      case 6: {
        uint32_t count = r.U32();
        // Checks the whole list at once, so a damaged count fails before the token vector grows.
        r.Need(static_cast<size_t>(count) * 4);
        for (uint32_t i = 0; i < count; ++i) out.push_back({Tok::Number, {}, static_cast<double>(r.U32())});
        break;
      }
      case 7: {
        uint32_t count = r.U32();
        r.Need(static_cast<size_t>(count) * (doubles ? 8 : 4));
        for (uint32_t i = 0; i < count; ++i)
          out.push_back({Tok::Number, {}, doubles ? r.F64() : static_cast<double>(r.F32())});
        break;
      }
      case 10: out.push_back({Tok::Open, "{", 0}); break;
      case 11: out.push_back({Tok::Close, "}", 0}); break;
      case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19: case 20:
        break;  // punctuation
      // Given the same spelling as in text files, so that ParseFile skips templates of both forms
      // alike.
      case 31: out.push_back({Tok::Name, "template", 0}); break;
      default:
        // The made-up name only has to be some Name token; SkipTemplate passes over it.
        if (type >= 40 && type <= 53) {  // type keywords, only inside templates
          out.push_back({Tok::Name, "type" + std::to_string(type), 0});
          break;
        }
        Fail("unknown binary token " + std::to_string(type));
    }
  }
  out.push_back({Tok::End, {}, 0});
  return out;
}

// ---------------------------------------------------------------- objects

struct Object {
  std::string type, name;
  // All numbers written directly in this object, flat and in file order; those of child objects
  // stay with the children.
  std::vector<double> numbers;
  std::vector<std::string> strings;
  // Held by pointer, so an object's address stays the same when the vectors grow or move; the name
  // map keeps raw pointers to these objects.
  std::vector<std::unique_ptr<Object>> children;
  std::vector<std::string> references;  // {Name} inside this object, in order
  // Children and references in file order: index >= 0 child, else -(ref + 1).
  std::vector<int> order;
};

// Recursive descent over a token list that must end with End. References returned by Peek and Next
// stay valid while parsing, because t_ is not changed after construction.
class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

  std::vector<std::unique_ptr<Object>> ParseFile() {
    std::vector<std::unique_ptr<Object>> top;
    while (Peek().kind != Tok::End) {
      const Token& tok = Next();
      if (tok.kind != Tok::Name) Fail("expected an object name, found '" + tok.text + "'");
      if (tok.text == "template") {
        SkipTemplate();
        continue;
      }
      top.push_back(ParseObject(tok.text));
    }
    return top;
  }

 private:
  // Looking past the end gives the End token instead of reading outside the vector.
  const Token& Peek(size_t ahead = 0) const { return t_[std::min(i_ + ahead, t_.size() - 1)]; }
  const Token& Next() {
    const Token& tok = Peek();
    // Never steps beyond End, so a loop that runs out of input meets End and can fail there.
    if (i_ < t_.size() - 1) ++i_;
    return tok;
  }

  void SkipTemplate() {
    if (Next().kind != Tok::Name) Fail("template without a name");
    if (Next().kind != Tok::Open) Fail("template without a body");
    // The body is not interpreted; counting braces is enough to find its end, even with braces
    // inside it.
    int depth = 1;
    while (depth > 0) {
      const Token& tok = Next();
      if (tok.kind == Tok::End) Fail("unterminated template");
      if (tok.kind == Tok::Open) ++depth;
      if (tok.kind == Tok::Close) --depth;
    }
  }

  // After the type name: [name] [<guid>] { contents }
  std::unique_ptr<Object> ParseObject(const std::string& type) {
    // Limits the recursion, so a deeply nested file gives an error rather than exhausting the call
    // stack. The matching decrement is at the closing brace; on failure the exception ends the
    // whole parse.
    if (++depth_ > 64) Fail("objects nested too deeply");
    auto obj = std::make_unique<Object>();
    obj->type = type;
    if (Peek().kind == Tok::Name) obj->name = Next().text;
    if (Peek().kind == Tok::Guid) Next();
    if (Next().kind != Tok::Open) Fail("expected '{' after " + type);
    for (;;) {
      const Token& tok = Next();
      switch (tok.kind) {
        case Tok::Number: obj->numbers.push_back(tok.number); break;
        case Tok::String: obj->strings.push_back(tok.text); break;
        case Tok::Guid: break;
        case Tok::Close: --depth_; return obj;
        case Tok::End: Fail("unterminated " + type);
        case Tok::Open: {  // reference: { Name [<guid>] }
          std::string ref;
          // The first name is the reference; GUIDs and further names are passed over.
          while (Peek().kind == Tok::Name || Peek().kind == Tok::Guid) {
            const Token& r = Next();
            if (r.kind == Tok::Name && ref.empty()) ref = r.text;
          }
          if (Next().kind != Tok::Close) Fail("bad reference in " + type);
          // The first reference is stored as -1, the second as -2, which leaves 0 free for the
          // first child. A child, a reference and another child give 0, -1, 1.
          obj->order.push_back(-static_cast<int>(obj->references.size()) - 1);
          obj->references.push_back(ref);
          break;
        }
        case Tok::Name: {
          // A name starts a child when a brace or GUID follows, directly or after one more name:
          // "Material {", "Material <...>", "Material Red {" or "Material Red <...>". This needs
          // two tokens of lookahead, as nothing may be consumed before the choice is made.
          bool child = Peek().kind == Tok::Open || Peek().kind == Tok::Guid ||
                       (Peek().kind == Tok::Name &&
                        (Peek(1).kind == Tok::Open || Peek(1).kind == Tok::Guid));
          if (!child) break;  // a bare word in data: nothing we read
          std::string childType = tok.text;
          // The size before the push is the index the new child will get.
          obj->order.push_back(static_cast<int>(obj->children.size()));
          obj->children.push_back(ParseObject(childType));
          break;
        }
      }
    }
  }

  std::vector<Token> t_;
  size_t i_ = 0;
  int depth_ = 0;
};

// ---------------------------------------------------------------- meshes

// Sequential reader over an object's numbers.
class Numbers {
 public:
  // Keeps a reference to the object, and every reader starts again at its first number.
  explicit Numbers(const Object& obj) : obj_(obj) {}
  size_t Left() const { return obj_.numbers.size() - at_; }
  double Real() {
    if (at_ >= obj_.numbers.size()) Fail(obj_.type + " has too few values");
    return obj_.numbers[at_++];
  }
  float Float() { return static_cast<float>(Real()); }
  // Reads a count and checks that it can be true before the caller allocates for it. `valuesEach`
  // is the least number of values each counted item needs: a count of 1000 with 3 each fails
  // unless 3000 values are left. 0 turns that check off.
  uint32_t Count(size_t valuesEach) {
    double v = Real();
    // Counts arrive as doubles, so they must be whole and fit 32 bits; the negated comparison also
    // refuses NaN.
    if (!(v >= 0) || v != std::floor(v) || v > 4294967295.0) Fail(obj_.type + " has a bad count");
    auto count = static_cast<uint32_t>(v);
    if (valuesEach > 0 && static_cast<double>(count) * valuesEach > static_cast<double>(Left()))
      Fail(obj_.type + " has too few values for its count");
    return count;
  }
  // Valid indices are 0 to limit - 1, so a limit of 0 refuses every index.
  uint32_t Index(uint32_t limit) {
    uint32_t i = Count(0);
    if (i >= limit) Fail(obj_.type + " has an index out of range");
    return i;
  }

 private:
  const Object& obj_;
  size_t at_ = 0;
};

using Faces = std::vector<std::vector<uint32_t>>;

Faces ReadFaces(Numbers& in, uint32_t vertexLimit, const std::string& what) {
  // 2 is only a loose lower bound to stop absurd counts, since a valid face takes at least 4
  // values (3;0,1,2). The exact check follows for each face.
  uint32_t faceCount = in.Count(2);
  Faces faces(faceCount);
  for (auto& f : faces) {
    uint32_t k = in.Count(1);
    if (k < 3) Fail(what + " has a face with fewer than 3 corners");
    f.reserve(k);
    for (uint32_t c = 0; c < k; ++c) f.push_back(in.Index(vertexLimit));
  }
  return faces;
}

// Looks at direct children only and returns the first match, or nullptr when there is none;
// callers treat that as an optional part left out.
const Object* FindChild(const Object& obj, const char* type) {
  for (const auto& c : obj.children)
    if (c->type == type) return c.get();
  return nullptr;
}

// Multiplies a row vector by the upper 3x3, so translation has no effect, and scales the result
// back to length 1. A zero normal stays zero instead of being divided by its length.
Vec3 TransformNormal(const Matrix& inverseTranspose, Vec3 n) {
  Vec3 r{n.x * inverseTranspose.m[0][0] + n.y * inverseTranspose.m[1][0] + n.z * inverseTranspose.m[2][0],
         n.x * inverseTranspose.m[0][1] + n.y * inverseTranspose.m[1][1] + n.z * inverseTranspose.m[2][1],
         n.x * inverseTranspose.m[0][2] + n.y * inverseTranspose.m[1][2] + n.z * inverseTranspose.m[2][2]};
  float len = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  if (len > 0) r = {r.x / len, r.y / len, r.z / len};
  return r;
}

// Inverse transpose of the upper 3x3 (what normals are multiplied by).
Matrix NormalMatrix(const Matrix& m) {
  // cRC is the signed cofactor of row R, column C. A scale of 2 along x gives c00 = 1, c11 = c22 =
  // 2 and det = 2, so the result scales x by 0.5 and leaves y and z alone.
  const auto& a = m.m;
  float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
  float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  float c10 = a[0][2] * a[2][1] - a[0][1] * a[2][2];
  float c11 = a[0][0] * a[2][2] - a[0][2] * a[2][0];
  float c12 = a[0][1] * a[2][0] - a[0][0] * a[2][1];
  float c20 = a[0][1] * a[1][2] - a[0][2] * a[1][1];
  float c21 = a[0][2] * a[1][0] - a[0][0] * a[1][2];
  float c22 = a[0][0] * a[1][1] - a[0][1] * a[1][0];
  float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
  Matrix r = MatrixIdentity();
  // A matrix that flattens space has no inverse; the normals then keep their file direction.
  if (det == 0) return r;
  // The cofactor matrix divided by the determinant is the inverse transpose.
  float cof[3][3] = {{c00, c01, c02}, {c10, c11, c12}, {c20, c21, c22}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = cof[i][j] / det;
  return r;
}

// Gathers all meshes into one MeshData. Walk may be called for any number of top-level objects;
// Take comes last and once, because it moves the result out. The name map is held by reference and
// must outlive the builder.
class MeshBuilder {
 public:
  explicit MeshBuilder(const std::map<std::string, const Object*>& named) : named_(named) {}

  void Walk(const Object& obj, const Matrix& parent) {
    if (obj.type == "Mesh") {
      AddMesh(obj, parent);
      return;
    }
    // Objects other than frames and meshes end the walk here, so whatever is nested in them is not
    // looked at.
    if (obj.type != "Frame") return;
    Matrix world = parent;
    if (const Object* ftm = FindChild(obj, "FrameTransformMatrix")) {
      Numbers in(*ftm);
      // Checked up front for a clearer message than the reader's own; values after the sixteenth
      // are ignored.
      if (in.Left() < 16) Fail("FrameTransformMatrix needs 16 values");
      Matrix local{};
      for (auto& row : local.m)
        for (float& v : row) v = in.Float();
      world = MatrixMultiply(local, parent);  // the frame's own matrix acts first
    }
    for (const auto& c : obj.children) Walk(*c, world);
  }

  MeshData Take() {
    // Tells a file without a Mesh object from one whose mesh is merely empty, which is accepted.
    if (!sawMesh_) Fail("no mesh in the file");
    return std::move(out_);
  }

 private:
  void AddMesh(const Object& mesh, const Matrix& world) {
    sawMesh_ = true;
    Numbers in(mesh);
    uint32_t positionCount = in.Count(3);
    std::vector<Vec3> positions(positionCount);
    // Braces, unlike function arguments, are evaluated left to right, so x, y and z take the
    // numbers in file order. The normals and texture coordinates below depend on this too.
    for (auto& p : positions) p = TransformCoord(world, {in.Float(), in.Float(), in.Float()});
    Faces faces = ReadFaces(in, positionCount, "Mesh");

    // Normals may be indexed apart from the positions: a vertex is a
    // (position, normal) pair.
    std::vector<Vec3> normals;
    Faces normalFaces;
    if (const Object* mn = FindChild(mesh, "MeshNormals")) {
      Numbers nin(*mn);
      uint32_t count = nin.Count(3);
      Matrix nm = NormalMatrix(world);
      normals.resize(count);
      for (auto& n : normals) n = TransformNormal(nm, {nin.Float(), nin.Float(), nin.Float()});
      normalFaces = ReadFaces(nin, count, "MeshNormals");
      // Corner c of face f takes its normal from normalFaces[f][c], so both lists must have the
      // same shape.
      if (normalFaces.size() != faces.size()) Fail("MeshNormals has a different face count");
      for (size_t f = 0; f < faces.size(); ++f)
        if (normalFaces[f].size() != faces[f].size()) Fail("MeshNormals face differs from its mesh face");
    }

    std::vector<std::pair<float, float>> uvs;
    if (const Object* tc = FindChild(mesh, "MeshTextureCoords")) {
      Numbers tin(*tc);
      uint32_t count = tin.Count(2);
      // Texture coordinates are looked up by position index, hence one pair for each position.
      if (count != positionCount) Fail("MeshTextureCoords count differs from the vertex count");
      uvs.resize(count);
      for (auto& uv : uvs) uv = {tin.Float(), tin.Float()};
    }

    // Material index per face; subsets after those of earlier meshes.
    std::vector<uint32_t> faceMaterial(faces.size(), 0);
    // A mesh without a material list still takes up one subset, which keeps it apart from the next
    // mesh.
    uint32_t materialCount = 1;
    if (const Object* ml = FindChild(mesh, "MeshMaterialList")) {
      Numbers min(*ml);
      // No check against the values left: materials are child objects or references, not numbers
      // of this list.
      materialCount = min.Count(0);
      uint32_t indexCount = min.Count(1);
      if (indexCount > faces.size()) Fail("MeshMaterialList has more indices than faces");
      // The fill below copies the entry at indexCount - 1, so there must be at least one. A single
      // index of 2 for 12 faces puts all 12 in material 2.
      if (indexCount == 0 && !faces.empty()) Fail("MeshMaterialList has no face indices");
      for (uint32_t f = 0; f < indexCount; ++f) faceMaterial[f] = min.Index(materialCount);
      // Fewer indices than faces: the last one holds for the rest.
      for (size_t f = indexCount; f < faces.size(); ++f) faceMaterial[f] = faceMaterial[indexCount - 1];
      size_t materials = 0;
      for (int o : ml->order) {
        if (o >= 0) {
          if (ml->children[static_cast<size_t>(o)]->type == "Material") ++materials;
        } else {
          // Undoes the encoding of `order`: -1 gives reference 0, -2 gives reference 1.
          const std::string& ref = ml->references[static_cast<size_t>(-o - 1)];
          auto it = named_.find(ref);
          if (it == named_.end() || it->second->type != "Material")
            Fail("MeshMaterialList refers to unknown material '" + ref + "'");
          ++materials;
        }
      }
      // A list that names no materials at all is accepted; one that names some must name as many
      // as it announced.
      if (materials != 0 && materials != materialCount)
        Fail("MeshMaterialList lists " + std::to_string(materials) + " materials, expected " +
             std::to_string(materialCount));
    }

    // Maps a (position, normal) pair to its vertex in the output. Position 5 used with normals 0
    // and 3 makes two vertices, and a second use with normal 0 finds the first again. The map
    // starts empty for each mesh, since its indices count within that mesh only.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> vertexOf;
    auto vertex = [&](uint32_t p, uint32_t n) {
      auto key = std::make_pair(p, normals.empty() ? 0u : n);
      auto it = vertexOf.find(key);
      if (it != vertexOf.end()) return it->second;
      // Zeroed first, so a mesh without normals or texture coordinates gets zeros there.
      MeshVertex v{};
      v.x = positions[p].x;
      v.y = positions[p].y;
      v.z = positions[p].z;
      if (!normals.empty()) {
        v.nx = normals[n].x;
        v.ny = normals[n].y;
        v.nz = normals[n].z;
      }
      if (!uvs.empty()) {
        v.u = uvs[p].first;
        v.v = uvs[p].second;
      }
      // The size before the push is the new vertex's index in the merged mesh, so indices run on
      // from earlier meshes without an offset.
      auto index = static_cast<uint32_t>(out_.vertices.size());
      out_.vertices.push_back(v);
      vertexOf.emplace(key, index);
      return index;
    };
    // Creates every vertex up front, unused ones included, so position p lands at the mesh's first
    // vertex plus p. With normals, only pairs used by a face become vertices, in order of first
    // use.
    if (normals.empty()) {
      for (uint32_t p = 0; p < positionCount; ++p) vertex(p, 0);  // keep the file's order
    }
    for (size_t f = 0; f < faces.size(); ++f) {
      const auto& face = faces[f];
      // The fan turns around corner 0: a four-cornered face gives (0, 1, 2) and (0, 2, 3), and k
      // corners give k - 2 triangles, all in the face's own winding.
      for (size_t k = 1; k + 1 < face.size(); ++k) {
        for (size_t corner : {size_t{0}, k, k + 1}) {
          uint32_t n = normals.empty() ? 0 : normalFaces[f][corner];
          out_.indices.push_back(vertex(face[corner], n));
        }
        // One entry for each triangle, not each face. If earlier meshes took 3 subsets, a face
        // with material 1 goes to subset 4.
        out_.faceSubset.push_back(out_.subsetCount + faceMaterial[f]);
      }
    }
    // Raised only after the faces are written, because they use the old value as their base.
    out_.subsetCount += materialCount;
  }

  const std::map<std::string, const Object*>& named_;
  MeshData out_;
  bool sawMesh_ = false;
};

// emplace keeps the first object of a name. The walk visits an object before its children, so with
// duplicates the one that starts earlier in the file wins.
void CollectNamed(const Object& obj, std::map<std::string, const Object*>& named) {
  if (!obj.name.empty()) named.emplace(obj.name, &obj);
  for (const auto& c : obj.children) CollectNamed(*c, named);
}

}  // namespace

MeshData LoadXMesh(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot open " + path.string());
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) Fail("cannot read " + path.string());
  return ParseXMesh(data, path);
}

MeshData ParseXMesh(std::span<const uint8_t> bytes, const std::filesystem::path& path) {
  // The bytes are copied into a string, which selects the overload below; `path` serves only for
  // error messages.
  return ParseXMesh(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
}

MeshData ParseXMesh(const std::string& data, const std::filesystem::path& path) {
  // The header is 16 bytes: the mark "xof " at 0, the format at 8 and the float size at 12. Bytes
  // 4 to 7 are not looked at.
  if (data.size() < 16 || data.compare(0, 4, "xof ") != 0) Fail(path.string() + " is not a .x file");
  std::string format = data.substr(8, 4);
  std::string floatBits = data.substr(12, 4);
  std::vector<Token> tokens;
  // The float size does not matter for text, so it is checked only for binary files.
  if (format == "txt ") {
    tokens = TokenizeText(data, 16);
  } else if (format == "bin ") {
    if (floatBits != "0032" && floatBits != "0064") Fail("unknown float size in " + path.string());
    tokens = TokenizeBinary(data, 16, floatBits == "0064");
  } else {
    Fail(path.string() + ": format '" + format + "' is not supported");
  }
  Parser parser(std::move(tokens));
  auto top = parser.ParseFile();
  // Names are collected from the whole file before any mesh is built, so a mesh may refer to a
  // material defined after it. The pointers lead into `top`, which has to stay alive until the
  // builder is done.
  std::map<std::string, const Object*> named;
  for (const auto& o : top) CollectNamed(*o, named);
  MeshBuilder builder(named);
  // One builder takes all top-level objects, so vertex and subset numbers continue from mesh to
  // mesh.
  for (const auto& o : top) builder.Walk(*o, MatrixIdentity());
  return builder.Take();
}

}  // namespace dravo::gfx
