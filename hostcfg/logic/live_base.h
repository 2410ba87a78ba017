#pragma once
// The live base of the connected host as its "show units" reply names it,
// after "net 1": the line of unit 1 or of the radio base holds its ESN in
// parentheses and, on newer hosts, its state.
#include <optional>
#include <string>

namespace hostcfg {

// Whether the reply line is the one that names the base.
bool IsLiveBaseLine(const std::string& line);

struct LiveBase {
  std::string esn;           // up to 16 characters after the first "("
  std::optional<int> state;  // the number after "state="
};
LiveBase ParseLiveBase(const std::string& line);

}  // namespace hostcfg
