// The sample patterns of a demo installation, drawn into the installation.
#include "tool_command.h"

#include "demo_patterns.h"

#include <QGuiApplication>

#include <iostream>
#include <memory>

namespace velano::tool {
namespace {

Registration
    demoPatterns({"demo-patterns",
                  "demo-patterns   (draws four sample patterns and the model photo into the installation; prints "
                  "FRAMES<n>, slot count, thumbnail and title per line)",
                  [](Args &args) {
                      args.finish();
                      // Text on the pictures needs the font database, which needs a GUI application;
                      // no display is needed.
                      if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                          qputenv("QT_QPA_PLATFORM", "offscreen");
                      std::unique_ptr<QGuiApplication> app;
                      if (!QCoreApplication::instance()) {
                          static int argc = 1;
                          static char name[] = "velano-tool";
                          static char *argv[] = {name, nullptr};
                          app = std::make_unique<QGuiApplication>(argc, argv);
                      }
                      for (const demo::InstalledPattern &pattern : demo::installDemoPatterns())
                          std::cout << "FRAMES" << pattern.entry << "\t" << pattern.slotCount << "\t"
                                    << pattern.thumbnail << "\t" << pattern.title << "\n";
                      return 0;
                  }});

} // namespace
} // namespace velano::tool
