#pragma once
// The names of the files in a folder that begin and end with given texts,
// letter case ignored, in no particular order. The log folder's few
// patterns need nothing more, and the logic stays free of the system
// loader's search state.
#include <string>
#include <vector>

namespace hostlogs {

std::vector<std::string> NamesLike(const std::string& folder, const std::string& prefix, const std::string& suffix);

}  // namespace hostlogs
