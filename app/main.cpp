// Entry point of Corvane: the UI framework's application object (which says
// so and stops when there is no display), the program icon, the interaction
// hook, then the application's own start-up.
#include <string>

#include "app/corvane_app.h"
#include "resources/icons/icons.h"
#include "ui/application.h"
#include "ui/interaction.h"

int main(int argc, char** argv) {
  ui::Application application(argc, argv);
  ui::Application::SetWindowIcon(ui::Image(resources::ProgramIconPng(64)));
  if (!ui::InstallInteraction()) return 2;
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (!commandLine.empty()) commandLine += ' ';
    commandLine += argv[i];
  }
  return app::RunCorvane(commandLine);
}
