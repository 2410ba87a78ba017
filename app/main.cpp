// Entry point of Corvane: the UI framework, the interaction hook, then the
// application's own start-up.
#include <string>

#include <QApplication>

#include "app/corvane_app.h"
#include "ui/interaction.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (!ui::InstallInteraction()) return 2;
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (!commandLine.empty()) commandLine += ' ';
    commandLine += argv[i];
  }
  return app::RunCorvane(commandLine);
}
