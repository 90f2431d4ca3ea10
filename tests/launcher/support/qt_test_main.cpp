// main() of the launcher's Qt test programs: one QApplication for the whole
// run (Qt allows only one), then every GoogleTest case. The platform comes
// from QT_QPA_PLATFORM (ctest sets offscreen for widgets, xcb for GL).
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>

#include "launcher/preview/car_view.h"
#include "launcher/support/display_wait.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qgetenv("QT_QPA_PLATFORM") == "xcb" && !dravo::test::DisplayAnswers())
    std::fprintf(stderr, "the X display %s does not answer\n", qgetenv("DISPLAY").constData());
  dravo::launcher::UseFixedFunctionGl();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
