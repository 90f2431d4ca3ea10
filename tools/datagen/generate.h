// The whole game-data build: everything under the application folder that
// comes from data/ and from the generator's own recipes.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace dravo::datagen {

struct Options {
  std::filesystem::path out;    // the application folder
  std::filesystem::path data;   // the hand-written sources (data/)
  // Font folders: DejaVu (dashboard and menu lettering), Liberation and
  // Comic Neue (menu and credits lettering).
  std::filesystem::path fonts = "/usr/share/fonts/truetype/dejavu";
  std::filesystem::path liberationFonts = "/usr/share/fonts/truetype/liberation2";
  std::filesystem::path comicFonts = "/usr/share/fonts/opentype/comic-neue";
  // When set, the desktop icons are made there too, named `iconName`.
  std::filesystem::path icons;
  std::string iconName;
};

struct Report {
  int written = 0, unchanged = 0;
  std::vector<std::string> tracks;
};

// Throws std::runtime_error on a bad source file.
Report Generate(const Options& options);

}  // namespace dravo::datagen
