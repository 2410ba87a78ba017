/*
 * Turns the argument list into a RadflashOptions that starts from kDefaultActions. Dash options
 * set single fields or action bits, a "+" argument replaces the action set through
 * ApplyActionList, and any other argument becomes the file name. A final pass lets verify-only
 * mode strip every action that would change the device. Unknown options and letters are reported
 * and skipped; they do not end the parse.
 */
#include "tools/radflash/radflash_options.h"

#include <cctype>
#include <cstdio>

namespace radflash {
namespace {

// The cast through unsigned char keeps std::tolower defined for characters with the high bit set.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

void ApplyActionList(RadflashOptions& options, const std::string& letters) {
  // Clears the six lowest action bits plus kActLoaderRunning and kActKeepInfoA, sets
  // kActTestLineEntry and ends verify-only mode, then adds one bit per letter. Bits outside that
  // mask, such as kActChangeSpeed, survive. Example: "+EPV" leaves mass erase, program, verify and
  // test-line entry.
  options.actions &= ~static_cast<unsigned>(0x003F | kActLoaderRunning | kActKeepInfoA);
  options.actions |= kActTestLineEntry;
  options.verifyOnly = false;
  for (char letter : letters) {
    switch (std::toupper(static_cast<unsigned char>(letter))) {
      case 'A': options.actions |= kActKeepInfoA | kActMassErase; break;
      case 'E': options.actions |= kActMassErase; break;
      case 'C': options.actions |= kActEraseCheck; break;
      case 'F': options.actions |= kActFastEraseCheck; break;
      case 'P': options.actions |= kActProgram; break;
      case 'R': options.actions |= kActRestart; break;
      case 'U': options.actions |= kActLoaderRunning; break;
      case 'V': options.actions |= kActVerify; break;
      case 'W': options.actions |= kActWaitKey; break;
      // 'X' takes effect wherever it appears, because kActTestLineEntry is set only before the
      // loop.
      case 'X': options.actions &= ~static_cast<unsigned>(kActTestLineEntry); break;
      default:
        std::printf("ERROR: Illegal action specified!\n");
        break;
    }
  }
}

}  // namespace

RadflashOptions ParseCommandLine(const std::vector<std::string>& args) {
  RadflashOptions options;
  if (args.empty()) {
    options.showUsage = true;
    return options;
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() >= 2 && arg[0] == '-') {
      // Only the second character decides, ignoring case, so "-Verify" and "-v" are the same;
      // "-po..." sets the port and any other "-p..." means program.
      switch (Lower(arg[1])) {
        case 'h':
          options.showUsage = true;
          break;
        case 'p':
          if (arg.size() >= 3 && Lower(arg[2]) == 'o') {
            if (i + 1 < args.size()) options.portName = args[++i];
          } else {
            options.actions |= kActProgram;
            options.verifyOnly = false;
          }
          break;
        case 's':
          // Only the first digit of the rate is read: "9600" gives 0, "19200" gives 1 and "38400"
          // gives 2, while anything else leaves the speed as it was. An option whose value is
          // missing at the end is ignored.
          if (i + 1 < args.size()) {
            const std::string& rate = args[++i];
            int index = -1;
            if (!rate.empty() && rate[0] == '9') index = 0;
            if (!rate.empty() && rate[0] == '1') index = 1;
            if (!rate.empty() && rate[0] == '3') index = 2;
            if (index >= 0) {
              options.speedIndex = index;
              options.actions |= kActChangeSpeed;
            }
          }
          break;
        case 'v':
          options.actions |= kActVerify;
          options.verifyOnly = true;
          break;
        case 'n':
          options.actions &= ~static_cast<unsigned>(kActVerify);
          break;
        case 'd':
          options.debug = true;
          break;
        case 'i':
          options.actions |= kActEmbeddedImage;
          break;
        default:
          std::printf("Unknown option %s\r\n", arg.c_str());
          break;
      }
    } else if (!arg.empty() && arg[0] == '+') {
      ApplyActionList(options, arg.substr(1));
    } else {
      // The last plain argument wins; a lone "-" also ends up here.
      options.fileName = arg;
    }
  }
  // Applied after all arguments, so "-v -n" still verifies, while "-v -p" programs because -p ends
  // verify-only mode.
  if (options.verifyOnly) {
    // Verifying must leave the device as it is: no erase, no writes.
    options.actions &= ~static_cast<unsigned>(kActMassErase | kActProgram | kActKeepInfoA);
    options.actions |= kActVerify;
  }
  return options;
}

void PrintUsage(const char* buildName) {
  std::printf(" Usage:  %s [action] [options]\r\n\n  where:\r\n  [action]  = {-prog (the default), -verify, -help}\r\n"
              "  [options] = [-noverify, -port comX, -speed rate] \r\n"
              "    comX    = com1 (the default) or com2 (or com3, etc)\r\n"
              "    rate    = 38400 or 19200 (the default) or 9600\r\n\n",
              buildName);
}

}  // namespace radflash
