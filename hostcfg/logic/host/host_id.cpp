// The host's id for "Enter Host Id" (host_id.h).
#include "hostcfg/logic/host/host_id.h"

#include <cctype>

#include "hostcfg/logic/fieldbus/fieldbus_reply.h"
#include "hostcfg/logic/fieldbus/modbus_settings.h"

namespace hostcfg {

std::optional<int> TestHostIdText(const std::string& text) {
  if (text.empty()) return std::nullopt;
  // A minus sign, letter or tab fails here, so the value is never negative and only the upper
  // bound needs a test.
  for (char c : text)
    if (c != ' ' && !std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  if (!HasNumber(text)) return std::nullopt;
  const long value = LeadingNumber(text);
  if (value > kHostIdMax) return std::nullopt;
  return static_cast<int>(value);
}

bool ReadHostId(devicelink::LinkSession& link, int& id) {
  ReplyLines lines(link);
  if (!lines.Send("show cfg")) return false;
  std::string line;
  for (;;) {
    if (!lines.Next(line)) return false;
    if (const auto found = IdFromShowCfg(line)) {
      // The id is stored before the drain to "ok", so it can change even when the call then
      // returns false.
      id = *found;
      break;
    }
  }
  return lines.UntilOk();
}

std::string HostIdCommand(bool radioLink, int id) {
  return std::string(radioLink ? "host" : "w2s") + " Id = " + std::to_string(id);
}

}  // namespace hostcfg
