/*
 * Recognises the base line of a "show units" reply by either of two marker texts. ParseLiveBase
 * then reads the ESN after the first "(" and the decimal digits after "state=", leaving each unset
 * when absent.
 */
#include "hostcfg/logic/live_base.h"

#include <cctype>

namespace hostcfg {

bool IsLiveBaseLine(const std::string& line) {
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
    // Reading stops once the value reaches 100000, so an overlong digit run cannot overflow.
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])) && value < 100000) {
      value = value * 10 + (line[at++] - '0');
      any = true;
    }
    if (any) base.state = value;
  }
  return base;
}

}  // namespace hostcfg
