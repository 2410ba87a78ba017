#pragma once
// The live base of the connected host as its "show units" reply names it,
// after "net 1": the line of unit 1 or of the radio base holds its ESN in
// parentheses and, on newer hosts, its state.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hostcfg {

// Whether the reply line is the one that names the base.
bool IsLiveBaseLine(const std::string& line);

struct LiveBase {
  std::string esn;           // up to 16 characters after the first "("
  std::optional<int> state;  // the number after "state="
};
LiveBase ParseLiveBase(const std::string& line);

// Sends "net 1" and "show units" and reads the reply, up to 128 characters
// and 3500 ms a line, until the base line; the rest of the reply is left
// unread. A base whose state's progress (`stateProgress`) is below 1 is not
// present. `log` gets the lines for the debug log.
std::string ReadLiveBase(const std::function<int(int)>& stateProgress, std::vector<std::string>& log);

}  // namespace hostcfg
