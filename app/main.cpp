// Entry point of Corvane. Start-up prepares the program folder; the main
// dialog is added by the application shell.
#include <cstdio>

#include "platform/files.h"
#include "platform/paths.h"

int main() {
  if (!platform::EnsureProgramFolder()) {
    std::fprintf(stderr, "Corvane: cannot create the program folder %s\n", platform::ProgramFolder().c_str());
    return 1;
  }
  platform::SetCurrentFolder(platform::ProgramFolder());
  std::printf("Corvane: program folder %s\n", platform::ProgramFolder().c_str());
  std::printf("Corvane: the main dialog is not part of this build yet.\n");
  return 0;
}
