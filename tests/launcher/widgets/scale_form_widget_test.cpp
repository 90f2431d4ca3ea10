/*
 * Checks that a form laid out for 96 dpi keeps its layout on such a screen, and that the designed
 * font names lead to fonts installed on the machine.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QLabel>

#include "launcher/widgets/fonts.h"
#include "launcher/widgets/scale_form.h"

namespace dravo::launcher {
namespace {

TEST(ScaleFormWidget, At96DpiTheWindowGetsItsOuterSizeAndNoControlMoves) {
  QWidget window;
  // The numbers below hold only at 96 dpi, where nothing needs scaling.
  ASSERT_EQ(window.logicalDpiX(), 96) << "the offscreen screen is a 96 dpi one";
  auto* label = new QLabel("Race and set", &window);
  label->setGeometry(24, 436, 529, 25);
  label->setFont(QFont("Tahoma", 15));
  auto* plain = new QWidget(&window);  // no font of its own
  plain->setGeometry(614, 427, 128, 27);
  ScaleFormToScreen(&window, 804, 604);
  window.show();
  // The size asked for is the outer one, so it is compared with the frame and not the client area.
  EXPECT_EQ(window.frameGeometry().size(), QSize(804, 604));
  EXPECT_EQ(label->geometry(), QRect(24, 436, 529, 25));
  EXPECT_EQ(plain->geometry(), QRect(614, 427, 128, 27));
  EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 15);
}

TEST(FontSubstitutes, TheDesignedFontNamesFindInstalledFonts) {
  // Must run before the fonts below are looked up.
  InstallFontSubstitutes();
  struct Case {
    const char* designed;
    const char* installed;
  };
  const Case cases[] = {{"Tahoma", "DejaVu Sans"}, {"Comic Sans MS", "Comic Neue"}, {"Courier New", "Liberation Mono"}};
  for (const Case& c : cases) {
    EXPECT_EQ(QFont::substitute(c.designed).toLower(), QString(c.installed).toLower());
    // QFontInfo names the font really found, so a missing installation fails here even when the
    // substitute is registered.
    EXPECT_EQ(QFontInfo(QFont(c.designed, 12)).family(), c.installed) << c.designed;
  }
}

}  // namespace
}  // namespace dravo::launcher
