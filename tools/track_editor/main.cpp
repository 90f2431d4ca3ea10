// te: the track editor. `te [track name]` opens Maps/<track name>.race_map of
// the application folder; without a name (or with the launcher's argument,
// the seconds since midnight) it starts a new track.
#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "editor_window.h"
#include "platform/files.h"

namespace {

bool LooksLikeNumber(const std::string& s) {
  if (s.empty()) return false;
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  return end && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  using namespace dravo;
  QApplication app(argc, argv);
  QApplication::setApplicationName("Track editor");
  editor::EditorWindow window(platform::ApplicationFolder());
  if (argc > 1) {
    std::string arg = argv[1];
    arg.erase(0, arg.find_first_not_of(' '));
    arg.erase(arg.find_last_not_of(' ') + 1);
    const auto names = editor::TrackNames(platform::ApplicationFolder());
    const auto path = editor::TrackFilePath(platform::ApplicationFolder(), arg);
    const bool known = std::find(names.begin(), names.end(), arg) != names.end() ||
                       (path && std::filesystem::exists(*path));
    if (known) window.openTrack(arg);
    else if (!LooksLikeNumber(arg)) window.newTrack(arg);
  }
  window.show();
  return app.exec();
}
