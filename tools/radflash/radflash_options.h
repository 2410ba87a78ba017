#pragma once
// The radflash command line: actions as bits of one word, the port, the
// loader speed and the debug switch.
#include <string>
#include <vector>

namespace radflash {

enum Action : unsigned {
  kActMassErase = 0x0001,
  kActEraseCheck = 0x0002,
  kActFastEraseCheck = 0x0004,
  kActProgram = 0x0008,
  kActVerify = 0x0010,
  kActRestart = 0x0020,
  kActWaitKey = 0x0040,
  kActEmbeddedImage = 0x0080,
  kActChangeSpeed = 0x0100,
  kActLoaderRunning = 0x0200,
  kActTestLineEntry = 0x0400,
  kActExtendedAddress = 0x2000,
  kActKeepInfoA = 0x4000,
};

constexpr unsigned kDefaultActions = 0x2599;

struct RadflashOptions {
  unsigned actions = kDefaultActions;
  int speedIndex = 1;  // 0 = 9600, 1 = 19200, 2 = 38400
  std::string portName = "com1";
  std::string fileName;  // kept; the embedded image is what gets programmed
  bool debug = false;
  bool showUsage = false;
  // "-verify" asks for a check of what the device holds, nothing more.
  bool verifyOnly = false;
};

// Parses arguments (without the program name). Messages about unknown
// options and illegal action letters are printed as they are met.
RadflashOptions ParseCommandLine(const std::vector<std::string>& args);

void PrintUsage(const char* buildName);

}  // namespace radflash
