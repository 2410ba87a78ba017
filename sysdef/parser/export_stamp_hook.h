#pragma once
// Every "// Exported: " comment the configuration-file parser meets is handed
// to one check: the system loader installs the comparison of the stamps of a
// load with each other and with the program's version text. Until a check is
// installed, stamps are read and not compared.
#include <functional>
#include <string>

namespace sysdef {

// Receives the text after "Exported: "; the parser ignores the result.
using ExportStampCheck = std::function<int(const std::string& stamp)>;

// An empty function removes the check.
void SetExportStampCheck(ExportStampCheck check);
// Runs the installed check; 0 when none is installed.
int RunExportStampCheck(const std::string& stamp);

}  // namespace sysdef
