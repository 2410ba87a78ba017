// What a radio answers its unit monitor: the first byte picks the reply
// (a card slot, the allowed units, the route table, the cycle, an I/O group,
// a reading) and the radio's kind, the rest are its lines. The tree and the
// list rows are built from whatever was read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "monitor/engine/radio/radio_monitor_data.h"
#include "tests/monitor/engine/fuzz/listing_input.h"

using monitortest::ListingLines;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  using devicelink::DeviceType;
  monitor::RadioKind kind;
  kind.deviceType = kind.linkType = (data[0] & 0x80) ? DeviceType::RadioV1 : DeviceType::Radio;
  kind.role = devicelink::UnitRole::Base;
  monitor::RadioMonitorData d;
  d.allowedEsn[1] = "7530000000000101";
  d.allowedEsn[2] = "7530000000000102";
  d.allowedOrder = {2, 1};
  monitor::LinesListing lines(ListingLines(data + 1, size - 1));
  switch (data[0] % 11) {
    case 0: (void)monitor::ReadCardReply(lines, (data[0] >> 4) % 8, d); break;
    case 1: (void)monitor::ReadAllowedUnits(lines, kind, d); break;
    case 2: (void)monitor::ReadRouteTable(lines, d); break;
    case 3: (void)monitor::ReadCycle(lines, d); break;
    case 4: (void)monitor::ReadIoReply(lines, monitor::kRadioDi, d); break;
    case 5: (void)monitor::ReadIoReply(lines, monitor::kRadioDo, d); break;
    case 6: (void)monitor::ReadIoReply(lines, monitor::kRadioAi, d); break;
    case 7: (void)monitor::ReadBattery(lines, kind, d); break;
    case 8: (void)monitor::ReadRssi(lines, kind, d); break;
    case 9: (void)monitor::ReadTemperature(lines, kind, d); break;
    default:
      for (const std::string& l : ListingLines(data + 1, size - 1)) (void)monitor::CardModelCode(l);
  }
  std::vector<std::string> log;
  (void)monitor::BuildRouteTree(d, &log);
  (void)monitor::CardRows(d);
  (void)monitor::IoRows(d, "v2.22");
  return 0;
}
