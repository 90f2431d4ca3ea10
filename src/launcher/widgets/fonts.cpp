#include "launcher/widgets/fonts.h"

#include <QFont>

namespace dravo::launcher {

void InstallFontSubstitutes() {
  // The windows name their fonts as designed; these stand in for them
  // (Debian packages fonts-dejavu-core, fonts-comic-neue, fonts-liberation2).
  QFont::insertSubstitution("Tahoma", "DejaVu Sans");
  QFont::insertSubstitution("Comic Sans MS", "Comic Neue");
  QFont::insertSubstitution("Courier New", "Liberation Mono");
}

}  // namespace dravo::launcher
