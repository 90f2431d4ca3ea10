// Texture sets (Texture/<set>/): sky, ground, road, buildings, fences, trees
// and their shapes, reflection map; and texture.ini with each set's fog colour.
#pragma once
#include <string>
#include <vector>

#include "common.h"

namespace dravo::datagen {

struct TextureSetInfo {
  std::string name;
  uint32_t fogColour;  // 0x00RRGGBB
  Colour openGround;   // the open ground's colour at a distance (track pictures)
};

// Every set the generator knows, in texture.ini order.
const std::vector<TextureSetInfo>& TextureSets();
void WriteTextureSet(OutputDir& out, const std::string& name);
void WriteTextureIni(OutputDir& out);
// The reflection map of a set (also the launcher's Texture/Blick.jpg).
Image MakeBlick(const std::string& set, int size);

// Tree shape file: 8 parts of 66 bytes.
struct TreeTriangle {
  float x[3], y[3], z[3], u[3], v[3];
};
Bytes TreeShapeFile(const std::vector<TreeTriangle>& parts);
// Vertical quads crossing at the trunk: `planes` of them, each two triangles.
std::vector<TreeTriangle> CrossedQuads(int planes, float halfWidth, float height, float turn);

}  // namespace dravo::datagen
