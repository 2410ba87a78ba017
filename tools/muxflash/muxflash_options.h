#pragma once
// The muxflash command line and the settings it gives the programming run.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/muxflash/console.h"

namespace muxflash {

enum class DeveloperMode { kNone, kMake, kKernels };

// Without "-speed" the highest rate the usage's defaults line names.
constexpr long kDefaultRateLimit = 115200 + 1;

struct MuxflashSettings {
  std::string portName = "com1";
  int processorType = 0;  // 0 "2144", 1 "2148A"
  int bootType = 1;       // 0 "low", 1 "high"
  long rateLimit = kDefaultRateLimit;
  long runOnRate = 0;  // 0: no run-on
  std::string runOnText = "\r";
  bool hurry = false;
  bool useDeviceFigure = false;
  bool twoStopBits = false;
  bool trace = false;
  bool oldSerialFlashKernel = false;
  DeveloperMode developerMode = DeveloperMode::kNone;
};

const char* ProcessorName(int type);
const char* BootName(int type);

struct ParseOutcome {
  enum Kind { kRun, kExit } kind = kRun;
  int exitCode = 0;
};

// Parses the arguments (without the program name); usage texts and the
// questions about unsupported types are handled here.
ParseOutcome ParseCommandLine(const std::vector<std::string>& args, const char* buildName, Console& console,
                              MuxflashSettings& settings);

}  // namespace muxflash
