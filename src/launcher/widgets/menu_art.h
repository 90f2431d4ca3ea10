// The launcher's pictures, made by the game-data generator into
// Texture/Menu/ of the application folder (a modder may repaint them). A
// picture that is missing or unreadable is replaced by a plain one of the
// right size, so the launcher still works.
#pragma once
#include <QImage>
#include <array>
#include <filesystem>

namespace dravo::launcher {

// File names below Texture/Menu/, and the sizes the controls expect.
struct MenuArtFiles {
  static constexpr const char* Background = "Background.png";  // 800 x 600
  static constexpr const char* TilePattern = "Tile%1.png";     // tiles 0..8 at their sizes
  static constexpr const char* Locked = "Locked.png";          // 256 x 32
  static constexpr const char* FaderTrack = "FaderTrack.png";  // 120 x 20
  static constexpr const char* FaderKnob = "FaderKnob.png";    // 10 x 20
  static constexpr const char* ButtonFace = "ButtonFace.png";  // 48 x 16
  static constexpr const char* ButtonSelected = "ButtonSelected.png";  // 48 x 16
  static constexpr const char* Credits = "Credits.png";        // 800 x 600
  static constexpr const char* Icon = "Icon.png";              // 64 x 64
};

struct MenuArt {
  QImage background;
  std::array<QImage, 9> tiles;
  QImage locked, faderTrack, faderKnob, buttonFace, buttonSelected, credits, icon;

  // Loads every picture from <appFolder>/Texture/Menu/ (any letter case).
  static MenuArt Load(const std::filesystem::path& appFolder);
  // Every picture but the credits, which stay null: what the menu and its
  // dialogs show. The credits are the largest picture and only the about
  // screen shows them, so the menu decodes them when that opens.
  static MenuArt LoadWithoutCredits(const std::filesystem::path& appFolder);
  static QImage LoadCredits(const std::filesystem::path& appFolder);
};

}  // namespace dravo::launcher
