// The launcher's windows are laid out for three Windows fonts. Linux has none
// of them, so each name is mapped to a free font of similar shape and width.
#pragma once

namespace dravo::launcher {

// Tahoma -> DejaVu Sans, Comic Sans MS -> Comic Neue, Courier New ->
// Liberation Mono. Call once after the QApplication exists, before any window
// is built. Fonts that are not installed fall back to Qt's usual choice.
void InstallFontSubstitutes();

}  // namespace dravo::launcher
