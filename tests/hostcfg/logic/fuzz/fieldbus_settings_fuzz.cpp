// Fuzz target: the readers of a host's "mbs show", "ivc show", "show cfg"
// and max-offset lines. Lines end at CR or LF. Every index the readers set
// stays within its list, and the readers never read past a line.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hostcfg/logic/fieldbus/fieldbus_reply.h"
#include "hostcfg/logic/fieldbus/ivc_settings.h"
#include "hostcfg/logic/fieldbus/modbus_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  hostcfg::ModbusSettings m;
  hostcfg::IvcSettings radio, twoWire;
  hostcfg::ModbusReplyReader modbus(m);
  hostcfg::IvcReplyReader ivcRadio(radio, true), ivcTwoWire(twoWire, false);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, std::min<std::size_t>(end - start, 127));
    start = end + 1;
    modbus.Take(line);
    ivcRadio.Take(line);
    ivcTwoWire.Take(line);
    hostcfg::IdFromShowCfg(line);
    hostcfg::ParseMaxOffsets(line);
    if (hostcfg::PendingFlags(line) > 3) std::abort();
    if (m.speed < 0 || m.speed > 2 || m.parity < 0 || m.parity > 2 || m.mode < 0 || m.mode > 4 || m.mapping > 3) std::abort();
    for (const hostcfg::IvcSettings* s : {&radio, &twoWire})
      if (s->speed > 2 || s->parity > 2 || s->mode < 0 || s->mode > 3 || (s->flags & ~17u) != 0) std::abort();
    if (radio.mode != 0) std::abort();
  }
  return 0;
}
