#pragma once
// The command line: the fixed two-argument form the firmware manager
// passes ("-port comN") and the long/short option form.
#include <cstdio>
#include <string>
#include <vector>

namespace fwmanage {

enum OptionKind { kCounted = 0, kOrdered = 1, kRequiredArg = 2, kOptionalArg = 3 };

struct OptionSpec {
  const char* longName;
  char shortName;  // 0: none
  OptionKind kind;
  const char* description;  // nullptr: not shown in the usage text
};

enum OptionIndex { kOptConsole, kOptDebug, kOptList, kOptRun, kOptForce, kOptDanger, kOptPort, kOptCount };
const OptionSpec* OptionTable();

struct CommandLine {
  bool legacy = false;
  int counts[kOptCount] = {};
  std::string values[kOptCount];
  bool hasValue[kOptCount] = {};
  std::vector<std::string> positional;
  // After interpretation:
  int runIndex = 0;
  int port = 0;
};

// True when the arguments are the fixed "-port comN" form.
bool IsLegacyForm(const std::vector<std::string>& args, int* port);
// Parses the option form; false after writing the error (the caller adds
// the usage text).
bool ParseOptions(const std::vector<std::string>& args, CommandLine& line, std::FILE* err);
// The run number, port option and positional port; false after writing the
// error ("Invalid/Unused Arguments" is the caller's, see `unusedArguments`).
bool InterpretOptions(CommandLine& line, std::FILE* err, bool* unusedArguments);
void WriteUsage(std::FILE* err, const std::string& programName);
// Whole-text number with automatic base (0x hexadecimal, 0 octal).
bool ParseWholeNumber(const std::string& text, long min, long max, long& value);

}  // namespace fwmanage
