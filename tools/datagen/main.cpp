// datagen: builds the game data of the application folder.
//   datagen --out <game folder> --data <data folder> [--fonts <DejaVu folder>]
//           [--liberation-fonts <folder>] [--comic-fonts <folder>]
//           [--icons <folder> <icon name>]   (desktop icons, hicolor layout)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

#include "generate.h"

// Returns 0 on success, 1 when Generate throws and 2 for a bad command line, so a calling build
// script can tell a usage error from a failed run.
int main(int argc, char** argv) {
  dravo::datagen::Options options;
  for (int i = 1; i < argc; ++i) {
    // Captures i by reference, so taking a value also moves the loop past it. Whatever word
    // follows is taken as the value, even one that starts with dashes.
    auto next = [&]() -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "datagen: %s needs a value\n", argv[i]);
        std::exit(2);
      }
      return argv[++i];
    };
    if (!std::strcmp(argv[i], "--out")) options.out = next();
    else if (!std::strcmp(argv[i], "--data")) options.data = next();
    else if (!std::strcmp(argv[i], "--fonts")) options.fonts = next();
    else if (!std::strcmp(argv[i], "--liberation-fonts")) options.liberationFonts = next();
    else if (!std::strcmp(argv[i], "--comic-fonts")) options.comicFonts = next();
    else if (!std::strcmp(argv[i], "--icons")) {
      // Two separate statements fix the order: the folder is read first, then the icon name.
      options.icons = next();
      options.iconName = next();
    }
    else {
      std::fprintf(stderr, "usage: datagen --out <game folder> --data <data folder> [--fonts <folder>]\n"
                   "  [--liberation-fonts <folder>] [--comic-fonts <folder>] [--icons <folder> <icon name>]\n");
      return 2;
    }
  }
  // Checked after the loop because the options may come in any order. These two have to be given;
  // the rest may stay as Options sets them.
  if (options.out.empty() || options.data.empty()) {
    std::fprintf(stderr, "usage: datagen --out <game folder> --data <data folder> [--fonts <folder>]\n"
                   "  [--liberation-fonts <folder>] [--comic-fonts <folder>]\n");
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  try {
    dravo::datagen::Report r = dravo::datagen::Generate(options);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("datagen: %zu tracks, %d files written, %d unchanged, %.2f s\n", r.tracks.size(), r.written,
                r.unchanged, s);
  } catch (const std::exception& e) {
    // The message goes to stderr, which keeps stdout for the summary line.
    std::fprintf(stderr, "datagen: %s\n", e.what());
    return 1;
  }
  return 0;
}
