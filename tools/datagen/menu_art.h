// The launcher's pictures in Texture/Menu/ of the application folder: the
// main menu's background (which carries the menu's labels, arrows and
// frames), the nine tile overlays, the lock banner, the slider and button
// skins, the credits picture and the program icon.
#pragma once
#include <filesystem>

#include "common.h"

namespace dravo::datagen {

// Folders of the fonts the lettering is drawn with (Debian's fonts-dejavu-core,
// fonts-liberation2 and fonts-comic-neue).
struct MenuFontFolders {
  std::filesystem::path dejavu, liberation, comicNeue;
};

struct PixelRect {
  int x, y, w, h;
};

// The main menu's tiles on the 800 x 600 background, in the menu's pixels:
// 0..4 the menu column (free race, task race, options, about, quit), 5..8 the
// arrows (track back, track forward, car back, car forward).
inline constexpr int kMenuTiles = 9;
PixelRect MenuTileRect(int tile);

// The part of a tile's overlay picture that is not grey 128, in the tile's
// own pixels. The launcher adds (overlay - 128) to the background under the
// tile, so everything outside this rectangle leaves the background as it is.
PixelRect TileHighlightRect(int tile);

// Draws every picture and writes it into Texture/Menu/. Throws
// std::runtime_error when a font cannot be read.
void WriteMenuArt(OutputDir& out, const MenuFontFolders& fonts);

// The program icon for the desktop's icon theme, at each of these sizes:
// hicolor/<n>x<n>/apps/<name>.png below `out`.
inline constexpr int DesktopIconSizes[] = {48, 128, 256};
void WriteDesktopIcons(OutputDir& out, const MenuFontFolders& fonts, const std::string& name);

}  // namespace dravo::datagen
