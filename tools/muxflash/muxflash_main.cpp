/*
 * Runs one invocation. It parses the arguments, then goes to a developer mode if one was chosen,
 * and otherwise opens the optional trace file and hands the settings to BootProgrammer. The trace
 * is attached to the console only for the programming run.
 */
#include "tools/muxflash/muxflash_main.h"

#include <cstdio>

#include "platform/paths.h"

#include "tools/muxflash/boot_programmer.h"
#include "tools/muxflash/developer_modes.h"
#include "tools/muxflash/muxflash_options.h"

namespace muxflash {

int MuxflashMain(const std::vector<std::string>& args, const BuildTables& tables, Console& console) {
  MuxflashSettings settings;
  ParseOutcome outcome = ParseCommandLine(args, tables.buildName, console, settings);
  if (outcome.kind == ParseOutcome::kExit) return outcome.exitCode;
  if (settings.developerMode == DeveloperMode::kMake) return WriteImageTables(tables, console);
  if (settings.developerMode == DeveloperMode::kKernels) return ConvertKernelFiles(console);

  std::FILE* trace = nullptr;
  if (settings.trace) {
    trace = std::fopen(platform::ResolvePath("dbg.txt").c_str(), "w");
    if (trace != nullptr) {
      // The trace starts with the arguments as given, on one line.
      for (const std::string& arg : args) std::fprintf(trace, "%s ", arg.c_str());
      std::fputs("\r\n", trace);
    }
  }
  console.SetTrace(trace);
  console.Message("Settings are: -port=%s, -speed=%ld -device=%s, -boot=%s\r\n", settings.portName.c_str(),
                  settings.rateLimit - 1, ProcessorName(settings.processorType), BootName(settings.bootType));
  int code = BootProgrammer(settings, tables, console).Run();
  // The trace is detached before the file is closed so the console never writes to a closed
  // stream.
  console.SetTrace(nullptr);
  if (trace != nullptr) std::fclose(trace);
  return code;
}

}  // namespace muxflash
