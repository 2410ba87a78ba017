#pragma once
// The run flow of the firmware manager: command line, item table, finding
// the unit and running the chosen item.
#include <string>
#include <vector>

namespace fwmanage {

// `programPath` is the program's own file (its items are read from it);
// `programName` is argv[0] as given. Returns the exit code.
int FwManageMain(const std::string& programName, const std::string& programPath,
                 const std::vector<std::string>& args);

}  // namespace fwmanage
