// The live base of the connected host as its "show units" reply names it,
// after "net 1" (live_base.h).
#include "hostcfg/logic/designer/live_base.h"

#include <cctype>

#include "devicelink/link/link_session.h"
#include "hostcfg/logic/text_format.h"

namespace hostcfg {

bool IsLiveBaseLine(const std::string& line) {
  // A plain substring test; "Unit   1" must have exactly three blanks.
  return line.find("Unit   1") != std::string::npos || line.find("Radio Base") != std::string::npos;
}

LiveBase ParseLiveBase(const std::string& line) {
  LiveBase base;
  const std::size_t open = line.find('(');
  // A line cut short gives what it holds, never more.
  if (open != std::string::npos) base.esn = line.substr(open + 1, 16);
  const std::size_t state = line.find("state=");
  if (state != std::string::npos) {
    std::size_t at = state + 6;
    int value = 0;
    bool any = false;
    // Reading stops once the value reaches 100000, so "state=1234567" gives 123456 and the int
    // cannot overflow.
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])) && value < 100000) {
      value = value * 10 + (line[at++] - '0');
      any = true;
    }
    // "state=" followed by no digit leaves the state empty.
    if (any) base.state = value;
  }
  return base;
}

std::string ReadLiveBase(const std::function<int(int)>& stateProgress, std::vector<std::string>& log) {
  using devicelink::LinkResult;
  using devicelink::SendFlag;
  devicelink::LinkSession link;
  const SendFlag flags = SendFlag::Echo | SendFlag::Playback;
  // If either command fails, the read ends with an empty ESN.
  if (link.Send("net 1", flags) != LinkResult::Ok || link.Send("show units", flags) != LinkResult::Ok) return {};
  std::string line;
  // Any read that is not Ok, such as a timeout, ends the loop with an empty ESN.
  while (link.ReadLine(line, 128, 3500) == LinkResult::Ok) {
    if (!IsLiveBaseLine(line)) continue;
    LiveBase base = ParseLiveBase(line);
    // A base without a state, or with no callback given, counts as present.
    if (base.state && stateProgress && stateProgress(*base.state) < 1) {
      log.push_back(FormatText("[[Live base %s not present (%d)]]", base.esn.c_str(), *base.state));
      base.esn.clear();
    }
    if (!base.esn.empty()) log.push_back(FormatText("[[Detected live base %s]]", base.esn.c_str()));
    // The first base line ends the read even when its ESN is empty.
    return base.esn;
  }
  return {};
}

}  // namespace hostcfg
