/*
 * Parses the tool's command line in two stages. ParseOptions walks the arguments once and matches
 * "--name", "-name" and grouped single letters against the fixed option table. It counts every
 * occurrence and keeps the last value of each option in CommandLine, while arguments that are not
 * options, and everything after "--", go to the positional list. InterpretOptions then turns the
 * stored run and port text into numbers and lets a positional "comN" stand for the port when no
 * port option was given. IsLegacyForm checks the fixed two-argument form on its own, and
 * WriteUsage prints the options that have a description.
 */
#include "tools/fwmanage/options.h"

#include <cerrno>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace fwmanage {
namespace {

// The order must match OptionIndex, because counts, values and hasValue are indexed by table
// position; "console" has no description, so it is accepted but not listed in the usage text.
constexpr OptionSpec kOptions[kOptCount] = {
    {"console", 0, kCounted, nullptr},
    {"debug", 'd', kOptionalArg, "Output debug trace to ARG or console"},
    {"list", 'l', kCounted, "List scripts and firmware images in loader"},
    {"run", 'r', kRequiredArg, "Run script/firmware image number ARG"},
    {"force", 'f', kCounted, "Force execution of a hidden script/firmware image"},
    {"danger", 0, kCounted, "Increase acceptable danger level per occurrence"},
    {"port", 'p', kRequiredArg, "Connect to target on COM Port ARG"},
};

// Exact, case-sensitive comparison; -1 means unknown to every caller.
int FindLong(const std::string& name) {
  for (int i = 0; i < kOptCount; ++i)
    if (name == kOptions[i].longName) return i;
  return -1;
}

// Entries without a letter are skipped, so a zero letter finds nothing.
int FindShort(char letter) {
  for (int i = 0; i < kOptCount; ++i)
    if (kOptions[i].shortName != 0 && kOptions[i].shortName == letter) return i;
  return -1;
}

// Case-insensitive prefix test: "COM3", "com3" and a bare "Com" all pass, and the callers check
// what follows.
bool StartsWithCom(const std::string& text) { return text.size() >= 3 && strncasecmp(text.c_str(), "com", 3) == 0; }

// One long option, its value (if any) after '='; may take the next argument.
bool TakeLong(const std::vector<std::string>& args, std::size_t& i, const std::string& body, CommandLine& line,
              std::FILE* err) {
  // With no '=', eq is npos and the whole body is the name.
  const std::size_t eq = body.find('=');
  const std::string name = body.substr(0, eq);
  const int index = FindLong(name);
  if (index < 0) {
    std::fprintf(err, "Unknown option %s\n", args[i].c_str());
    return false;
  }
  const OptionSpec& spec = kOptions[index];
  // Each repetition adds one, so "--danger --danger" leaves counts[kOptDanger] at 2.
  ++line.counts[index];
  // Flags take no value, so "--list=1" is refused rather than ignored.
  if (spec.kind == kCounted || spec.kind == kOrdered) {
    if (eq != std::string::npos) {
      std::fprintf(err, "Option '%s' has illegal argument\n", spec.longName);
      return false;
    }
    return true;
  }
  // "--port=3" stores "3"; "--debug=" stores an empty value but still marks it as given.
  if (eq != std::string::npos) {
    line.values[index] = body.substr(eq + 1);
    line.hasValue[index] = true;
  } else if (spec.kind == kRequiredArg) {
    if (i + 1 >= args.size()) {
      std::fprintf(err, "Option '%s' missing argument\n", spec.longName);
      return false;
    }
    // Advancing i makes the outer loop skip the consumed argument.
    line.values[index] = args[++i];
    line.hasValue[index] = true;
  }
  return true;
}

}  // namespace

const OptionSpec* OptionTable() { return kOptions; }

// Leading white space is refused because strtol would skip it. Base 0 reads "0x10" as 16 and "010"
// as 8. Trailing characters, ERANGE or a value outside min..max fail, and value may then already
// hold the strtol result.
bool ParseWholeNumber(const std::string& text, long min, long max, long& value) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 0);
  return errno == 0 && end != text.c_str() && *end == '\0' && value >= min && value <= max;
}

// Exactly "-port" followed by "com" and one to three decimal digits: "COM12" gives 12, "com257" is
// read but fails the limit, and a bare "com" fails. *port is written before the range test.
bool IsLegacyForm(const std::vector<std::string>& args, int* port) {
  if (args.size() != 2 || args[0] != "-port" || !StartsWithCom(args[1])) return false;
  const std::string digits = args[1].substr(3);
  if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  *port = std::atoi(digits.c_str());
  return *port <= 256;
}

bool ParseOptions(const std::vector<std::string>& args, CommandLine& line, std::FILE* err) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Every argument after "--" is positional, even one such as "-x".
    if (a == "--") {
      line.positional.insert(line.positional.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      return true;
    }
    // Requiring more than two characters leaves "--" itself to the test above; TakeLong gets the
    // name without the dashes.
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      if (!TakeLong(args, i, a.substr(2), line, err)) return false;
      continue;
    }
    // A lone "-" or any text not starting with '-' is positional.
    if (a.size() < 2 || a[0] != '-') {
      line.positional.push_back(a);
      continue;
    }
    // A single dash before a whole long name (as in "-port 3") is that long
    // option rather than a group of letters.
    const std::string body = a.substr(1);
    // "-port=5" and "-list" are read as long options. "-lr3" matches no long name and is read
    // letter by letter, as is any one-character body such as "-d".
    if (FindLong(body.substr(0, body.find('='))) >= 0 && body.size() > 1) {
      if (!TakeLong(args, i, body, line, err)) return false;
      continue;
    }
    // Counted letters continue the group, and the first letter that takes a value ends it. The
    // rest of the group becomes that value ("-r3" gives run "3"); otherwise a required value comes
    // from the next argument ("-lr 3"), and optional "-d" takes none.
    for (std::size_t k = 1; k < a.size(); ++k) {
      const int index = FindShort(a[k]);
      if (index < 0) {
        std::fprintf(err, "Unknown Option %c in group %s\n", a[k], a.c_str());
        return false;
      }
      const OptionSpec& spec = kOptions[index];
      ++line.counts[index];
      if (spec.kind == kCounted || spec.kind == kOrdered) continue;
      const std::string rest = a.substr(k + 1);
      if (!rest.empty()) {
        line.values[index] = rest;
        line.hasValue[index] = true;
      } else if (spec.kind == kRequiredArg) {
        if (i + 1 >= args.size()) {
          std::fprintf(err, "Option '%s' missing argument\n", spec.longName);
          return false;
        }
        line.values[index] = args[++i];
        line.hasValue[index] = true;
      }
      break;
    }
  }
  return true;
}

// Run is given from 1 and stored from 0, so "--run 5" leaves runIndex at 4. Positionals that are
// left over set *unusedArguments and return false without writing anything.
bool InterpretOptions(CommandLine& line, std::FILE* err, bool* unusedArguments) {
  *unusedArguments = false;
  long value = 0;
  if (line.counts[kOptRun]) {
    // Item numbers start at 1; 0 or less names no item.
    if (!ParseWholeNumber(line.values[kOptRun], 1, 64, value)) {
      std::fprintf(err, "Option '%s' invalid numeric argument\n", kOptions[kOptRun].longName);
      return false;
    }
    line.runIndex = static_cast<int>(value) - 1;
  }
  if (line.counts[kOptPort]) {
    if (!ParseWholeNumber(line.values[kOptPort], 0, 256, value)) {
      std::fprintf(err, "Option '%s' invalid numeric argument\n", kOptions[kOptPort].longName);
      return false;
    }
    line.port = static_cast<int>(value);
  }
  std::vector<std::string> rest;
  // Only the first "com" positional is taken, and only when there is no port option; any other one
  // stays in rest and counts as unused.
  const bool portGiven = line.counts[kOptPort] != 0;
  bool portTaken = false;
  for (std::size_t i = 0; i < line.positional.size(); ++i) {
    const std::string& a = line.positional[i];
    if (!portGiven && !portTaken && StartsWithCom(a)) {
      portTaken = true;
      // The text after "com" goes through ParseWholeNumber, so "com0x10" gives 16. The error names
      // the argument by its place counted from 1.
      if (!ParseWholeNumber(a.substr(3), 0, 256, value)) {
        std::fprintf(err, "Argument %d invalid numeric argument\n", static_cast<int>(i) + 1);
        return false;
      }
      line.port = static_cast<int>(value);
      continue;
    }
    rest.push_back(a);
  }
  if (!rest.empty()) {
    *unusedArguments = true;
    return false;
  }
  return true;
}

// Each line holds the letter form (if any), then the long form, padded to column 24. For example "
// -p ARG, --port=ARG" is 20 characters and is padded. "  -d, --debug, --debug=ARG" is 26, so its
// description moves to the next line after 24 spaces.
void WriteUsage(std::FILE* err, const std::string& programName) {
  std::fprintf(err, "\nUsage: %s [options]\n\nOptions:\n", programName.c_str());
  for (const OptionSpec& spec : kOptions) {
    if (!spec.description) continue;
    std::string text = "  ";
    if (spec.shortName) {
      text += '-';
      text += spec.shortName;
      if (spec.kind == kRequiredArg) text += " ARG";
      text += ", ";
    }
    text += "--";
    text += spec.longName;
    if (spec.kind == kOptionalArg) text += std::string(", --") + spec.longName + "=ARG";
    if (spec.kind == kRequiredArg) text += "=ARG";
    if (text.size() >= 23) {
      text += "\n" + std::string(24, ' ');
    } else {
      text.resize(24, ' ');
    }
    std::fprintf(err, "%s%s\n", text.c_str(), spec.description);
  }
  std::fprintf(err, "\n");
}

}  // namespace fwmanage
