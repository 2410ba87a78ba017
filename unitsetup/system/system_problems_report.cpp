// The system problems report and its files (system_problems_report.h).
#include "unitsetup/system/system_problems_report.h"

#include <cstdarg>

#include "platform/cstring.h"

#include <cstdio>

#include "devicelink/shared/problem_table.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "sysdef/model/system_compiler.h"
#include "sysdef/tree/system_tree.h"

namespace unitsetup {

namespace {

// Turns the device link's problem words into report text and writes the report files. Count
// categories print one unit line when their word is nonzero, and the bad-card category adds a line
// for each mismatched card in the system tree. Mask categories print a heading and one message per
// set bit. BuildProblemsReport emits all counts first, then the sections, each in table order.
// WriteProblemsReport puts the files under ProblemsFolder inside the program folder. This
// separator is the line the dialog later strips by its exact text.
constexpr const char* kSeparator = "---------------------------------\n";

// The category's problem word is a bit mask: bit n selects messages[n], so the message order
// follows bit order.
struct MaskSection {
  int category;
  const char* heading;
  std::initializer_list<const char*> messages;
};

// Sections print in this order rather than by category number, so the safe-mode section (category
// 2) comes first.
const MaskSection kMaskSections[] = {
    {2, "Host is in Safe mode!! This condition will persist until the system/host is restarted",
     {"All Direct IOs have been disabled", "TVZ Copy of Capture in the Host was not processed",
      "All Tables have been deactivated", "All controller mapping has been disabled",
      "No Unit information could be loaded from the capture",
      "Network information has not been loaded from the capture",
      "No structural information could be loaded from the capture",
      "Host is completely ignoring all information in its system Capture", "Host has stopped writing to its Log!",
      "Host has stopped attempting to communicate with the Base & Radios!!"}},
    {4, "Miscellaneous Problems",
     {"Overlays corrupt! Logging is disabled and inaccessible", "System Files for Activated system should be updated",
      "System Files for Activated system are faulty or incomplete",
      "System Files for Activated system cannot be found", "Database does not contain the current Activated system",
      "Database contains an old version of the Activated system",
      "Database contains an updated version of the Activated system",
      "Host needs firmware upgrade so it can log Serial data RXed from DCPs"}},
    {3, "Problems communicating with the host Controller",
     {"No commands have been received from the host Controller recently",
      "Receiving characters but no valid commands from the host Controller",
      "Some invalid/corrupted commands have been received from the host Controller",
      "Commands received from the host Controller but no action required",
      "All commands from the host Controller have invalid data",
      "Some commands from the host Controller have invalid data"}},
    {0, "Problems with System Capture in Host",
     {"Capture in the Host is Missing", "Capture in the Host is corrupt or incomplete",
      "Capture in the Host has faulty mapping", "Capture in the Host has faulty playbacks",
      "Capture in the Host is not contained in the database", "Capture in the Host should be updated",
      "Capture in the Host is from a v1 system",
      "avail_units is mapped to unsupported address: must be (multiple of 8) + 1 (eg. 10001, 10009, 10017, etc)",
      "Capture in the Host should be upgraded"}},
    {1, "Problems with Route Table in Base",
     {"Route Table has not been programmed yet", "Route Table needs to be updated"}},
};

// The category's word is a count of units; one and many are the texts after "Unit" for a count of
// one and for more.
struct CountLine {
  int category;
  const char* one;
  const char* many;
  const char* description;
  const char* consequence;
};

// Example: category 5 with count 3 gives "   3 Units are currently Missing" and then "        -
// cannot be communicated with" on its own line.
const CountLine kCountLines[] = {
    {5, " is", "s are", "currently Missing              ", "cannot be communicated with"},
    {7, " is", "s are", "not properly Routed            ", "cannot be communicated with"},
    {11, " is", "s are", "unable to handle modbus Serial IOs", "their serial IOs will not work. Upgrade DCP Firmware"},
    {12, " has", "s have", "unmapped Serial Read data      ", "received serial data cannot be read by controller"},
    {13, " has", "s have", "unmapped Serial Write data     ", "controller cannot specify data to send to Serial IOs"},
    {8, " has", "s have", "incorrect plug-in cards (Bad Cards)", "some IOs cannot be used"},
    {9, " has", "s have", "wrong IO setup (BadIOS/BadCfg)", "all IOs disabled. May be able to auto-fix"},
    {10, " is", "s are", "only Part Defined              ", "cards are unknown, IOs cannot be used"},
    {6, " is", "s are", "Extra (unknown) to the capture ", "cards are unknown, IOs cannot be used"},
};

// Checked against its arguments at each call, like printf.
__attribute__((format(printf, 1, 2))) std::string Printf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  CString text;
  text.FormatV(format, args);
  va_end(args);
  return text.str();
}

// The cards of the current system that are not what the system says: the
// type the host found (none when a live unit did not report the card)
// against the type the card was set up with.
std::string BadCardLines(const sysdef::SystemTree& tree) {
  std::string out;
  for (int n = 0; n < tree.NetworkCount(); ++n) {
    const sysdef::NetNode& net = *tree.NetworkAt(n);
    // Networks with an id below 2 are left out.
    if (net.id < 2) continue;
    for (int u = 0; u < net.UnitCount(); ++u) {
      const sysdef::UnitNode& unit = *net.UnitAt(u);
      const bool unitLive = (unit.flags & sysdef::kNodeLive) != 0;
      for (int slot = 0; slot < 6; ++slot) {
        const sysdef::CardNode* card = unit.FindCard(slot);
        if (!card) continue;
        // A card's code counts as found when the card itself is live or its unit is not live. A
        // live unit's card that is not live is taken as missing (0): configured 12 then reads
        // "should be 12 but is Missing".
        const uint32_t found = (card->flags & sysdef::kNodeLive) || !unitLive ? card->code : 0;
        const uint32_t configured = card->codeAsCreated;
        if (found == configured) continue;
        // A configured 0 reads Blank and a found 0 reads Missing; a blank card that was not
        // reported compares equal and is skipped.
        const std::string should = configured == 0 ? "Blank" : std::to_string(configured);
        const std::string is = found == 0 ? "Missing" : std::to_string(found);
        // A unit with no name is shown by its ESN text.
        const std::string& name = unit.name.empty() ? unit.esnText : unit.name;
        out += Printf("\n        - Unit %s Card %u should be %s but is %s", name.c_str(), static_cast<unsigned>(slot),
                      should.c_str(), is.c_str());
      }
    }
  }
  return out;
}

}  // namespace

std::string BuildProblemsReport(const ProblemsReportContext& c, bool separator) {
  // Appearance 1 selects VELTRANE, and any other value selects TAVIX. tm_year counts from 1900 and
  // tm_mon from 0, hence the +1900 and the +1.
  std::string report = Printf("CURRENT PROBLEMS FOR %sSYSTEM: %s - %s\nReported on: %4u-%02u-%02u  %2u:%02u:%02u\n",
                              c.appearance == 1 ? "VELTRANE " : "TAVIX ", c.hostSystemName.c_str(),
                              c.hostSystemVersion.c_str(), static_cast<unsigned>(c.now.tm_year + 1900),
                              static_cast<unsigned>(c.now.tm_mon + 1), static_cast<unsigned>(c.now.tm_mday),
                              static_cast<unsigned>(c.now.tm_hour), static_cast<unsigned>(c.now.tm_min),
                              static_cast<unsigned>(c.now.tm_sec));
  if (separator) report += kSeparator;
  for (const CountLine& line : kCountLines) {
    const uint32_t count = devicelink::ProblemWord(line.category);
    // For these categories the word is a unit count, and zero leaves the line out.
    if (count == 0) continue;
    report += Printf("\n%4u Unit%s %s\n        - %s", count, count == 1 ? line.one : line.many, line.description,
                     line.consequence);
    // Only the bad-card category gets card lines, and only when a tree was given.
    if (line.category == 8 && c.tree) report += BadCardLines(*c.tree);
  }
  for (const MaskSection& section : kMaskSections) {
    const uint32_t word = devicelink::ProblemWord(section.category);
    if (word == 0) continue;
    report += "\n\n";
    report += section.heading;
    // bit walks alongside the message list, so set bits past the last message print nothing.
    // Example: word 5 in category 1 sets bits 0 and 2, but only "Route Table has not been
    // programmed yet" prints.
    uint32_t bit = 0;
    for (const char* message : section.messages) {
      if (word & (1u << bit)) {
        report += "\n - ";
        report += message;
      }
      ++bit;
    }
    // The safe-mode advice follows that section's messages.
    if (section.category == 2) report += "\nPlease resolve any capture problems and then reprogram the capture in the host.";
  }
  return report;
}

std::string ProblemsFolder(const std::string& hostSystemName) {
  // A single space counts as no name, just as an empty string does.
  const bool named = !hostSystemName.empty() && hostSystemName != " ";
  const std::string system = named ? platform::MakeFileNameSafe(hostSystemName) : "UnknownSystems";
  // An empty result means the path could not be formed, and WriteProblemsReport tests for that.
  return platform::JoinInside("Tavix_Systems", system + "/Reports/Problems");
}

bool WriteProblemsReport(const std::string& report, const std::string& hostSystemName, bool last,
                         std::string* lastPath) {
  const std::string relative = ProblemsFolder(hostSystemName);
  // The relative folder is created before the absolute path is formed; any failure here returns
  // false with nothing written.
  if (relative.empty() || !sysdef::SystemCompiler::MakeFolderPath(relative)) return false;
  const std::string folder = platform::JoinInside(platform::ProgramFolder(), relative);
  if (folder.empty()) return false;
  (void)platform::AppendToFile(platform::JoinPath(folder, "History_Viewed_System_Problems.txt"), "\n" + report + "\n",
                               false);
  if (last) {
    const std::string path = platform::JoinPath(folder, "Last_Viewed_System_Problems.txt");
    // lastPath is set only when the atomic write succeeded and a pointer was given.
    if (platform::WriteFileAtomic(path, report + "\n") && lastPath) *lastPath = path;
  }
  return true;
}

}  // namespace unitsetup
