#pragma once
// The system problems report: the device link's problem table turned into
// text (mask categories as headed sections of messages, count categories as
// unit lines, the bad cards of the current system named card by card), and
// the report files below the host system's folder.
#include <ctime>
#include <string>

namespace sysdef {
class SystemTree;
}

namespace unitsetup {

struct ProblemsReportContext {
  std::string hostSystemName;
  std::string hostSystemVersion;
  int appearance = 0;                        // 1: the customer brand
  const sysdef::SystemTree* tree = nullptr;  // the current system; none: no card lines
  std::tm now{};
};

// The report; with `separator` the line under the header.
std::string BuildProblemsReport(const ProblemsReportContext& context, bool separator);

// Reports/Problems of the host system's folder, relative to the program
// folder ("UnknownSystems" for a blank name; the name is made safe and
// kept inside Tavix_Systems). Empty when it cannot be formed.
std::string ProblemsFolder(const std::string& hostSystemName);

// Appends the report to the history file and, with `last`, rewrites the
// last-viewed file and gives its absolute path in `lastPath`. False when the
// folder cannot be made (then nothing is written).
bool WriteProblemsReport(const std::string& report, const std::string& hostSystemName, bool last,
                         std::string* lastPath);

}  // namespace unitsetup
