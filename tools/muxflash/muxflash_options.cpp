/*
 * Turns the argument list into MuxflashSettings, applying options in order over the struct's
 * defaults, so a repeated option keeps its last value. An empty list, an unknown argument or an
 * option missing its value prints usage and exits with code 0. An unsupported device or boot name
 * asks whether to continue and falls back to type 0.
 */
#include "tools/muxflash/muxflash_options.h"

#include <cstdlib>

namespace muxflash {
namespace {

constexpr const char* kProcessorNames[] = {"2144", "2148A"};
constexpr const char* kBootNames[] = {"low", "high"};

void PrintUsage(Console& console, const char* buildName) {
  console.Print(" OSTRANA LABS - 870 SERIES SERIAL_PORT PROGRAMMER, v1.19\r\n\n");
  console.Print(" Useage:  %s [options...]\r\n\n  where: \r\n"
                "      [options...] = [-port comX] [-speed baud] [-device devID] [-boot type] \r\n"
                "          comX     = com1 or com2 (etc) \r\n"
                "          baud     = 115200, 57600, 38400, 19200, 9600, 4800, 2400 \r\n"
                "          devID    = 2144 or 2148A \r\n"
                "          type     = high or low \r\n\n",
                buildName);
}

bool IsYes(int key) { return key == 'y' || key == 'Y'; }

}  // namespace

// Any type other than 1 maps to the first name, so an out-of-range value still gives a valid
// string.
const char* ProcessorName(int type) { return kProcessorNames[type == 1 ? 1 : 0]; }
// Any nonzero boot type prints as "high".
const char* BootName(int type) { return kBootNames[type == 0 ? 0 : 1]; }

ParseOutcome ParseCommandLine(const std::vector<std::string>& args, const char* buildName, Console& console,
                              MuxflashSettings& settings) {
  ParseOutcome usage{ParseOutcome::kExit, 0};
  if (args.empty()) {
    PrintUsage(console, buildName);
    // The speed shown here is fixed text, not the current rateLimit.
    console.Print("Defaults are: -port=%s, -speed=115200 -device=%s, -boot=%s\r\n", settings.portName.c_str(),
                  ProcessorName(settings.processorType), BootName(settings.bootType));
    return usage;
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // When the value is missing, as with "-port" as the last argument, no branch matches and the
    // final else prints usage.
    const bool hasValue = i + 1 < args.size();
    if (arg == "-port" && hasValue) {
      settings.portName = args[++i];
    } else if (arg == "-speed" && hasValue) {
      // One is added because rates at or above the limit are not tried; for example, "-speed
      // 57600" stores 57601, which still allows 57600. Non-numeric text makes atol return 0,
      // giving a limit of 1.
      settings.rateLimit = std::atol(args[++i].c_str()) + 1;
    } else if (arg == "-hangon" && i + 2 < args.size()) {
      settings.runOnRate = std::atol(args[++i].c_str());
      settings.runOnText = args[++i];
    } else if (arg == "-device" && hasValue) {
      const std::string& device = args[++i];
      if (device == "2144") {
        settings.processorType = 0;
      } else if (device == "2148A") {
        settings.processorType = 1;
      } else {
        console.Print(">Error: unsupported CPU type (%s).  Try anyway (Y/N) [N] ? ", device.c_str());
        // Any key other than Y or y, including -1 for no key, ends the run with code 2.
        if (!IsYes(console.AskKey())) return {ParseOutcome::kExit, 2};
        settings.processorType = 0;
      }
    } else if (arg == "-boot" && hasValue) {
      const std::string& boot = args[++i];
      if (boot == "low") {
        settings.bootType = 0;
      } else if (boot == "high") {
        settings.bootType = 1;
      } else {
        console.Print(">Error: unsupported Boot mode (%s).  Try anyway (Y/N) [N] ? ", boot.c_str());
        // Declining here ends the run with code 25.
        if (!IsYes(console.AskKey())) return {ParseOutcome::kExit, 25};
        settings.bootType = 0;
      }
    } else if (arg == "make") {
      settings.developerMode = DeveloperMode::kMake;
      console.Print("MAKE");
    } else if (arg == "kernels" && settings.developerMode == DeveloperMode::kMake) {
      settings.developerMode = DeveloperMode::kKernels;
      console.Print("KERNELS");
    } else if (arg == "-hurry!") {
      settings.hurry = true;
    } else if (arg == "-div") {
      settings.useDeviceFigure = true;
    } else if (arg == "-stop") {
      settings.twoStopBits = true;
    } else if (arg == "-dbg") {
      settings.trace = true;
    } else if (arg == "-oldwsf") {
      settings.oldSerialFlashKernel = true;
    } else {
      PrintUsage(console, buildName);
      // The settings already parsed are left changed, but the kExit outcome stops the run.
      return usage;
    }
  }
  // A default-constructed outcome is kRun with code 0, so parsing continues to the run.
  return {};
}

}  // namespace muxflash
