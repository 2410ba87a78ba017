// What a two-wire host sends its monitors: the first byte picks the reply
// (a unit list, the capture flags, "ivc show", "show cfg", a measurement
// line) and the cycle length, the rest are its lines. The rows and counts
// are built from whatever was read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "monitor/engine/common/format_scaled.h"
#include "monitor/engine/twowire/two_wire_poller.h"
#include "monitor/engine/twowire/two_wire_rows.h"
#include "tests/monitor/engine/fuzz/listing_input.h"

using monitortest::ListingLines;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  monitor::TwoWireMonitorData d({"v1.50", "Two-wire"});
  // Cycles of every length an 8-bit "cycle=" can give, past the table too.
  d.unitCount = data[1];
  d.missThreshold = (data[0] & 0x80) ? 1 : monitor::kLoadingMissThreshold;
  monitor::TwoWirePollerParams p;
  monitor::LinesListing lines(ListingLines(data + 2, size - 2));
  switch (data[0] % 10) {
    case 0: (void)monitor::ReadListReply(lines, 0, d); break;
    case 1: (void)monitor::ReadListReply(lines, 1, d); break;
    case 2: (void)monitor::ReadCaptureReply(lines, d); break;
    case 3: {
      int on = -1;
      (void)monitor::ReadIvcMappingSwitch(lines, on);
      break;
    }
    case 4: (void)monitor::ReadCycleReply(lines, d.unitCount); break;
    case 5: (void)monitor::ReadMeasureReply(lines, monitor::MeasureReply::Adc, p); break;
    case 6: (void)monitor::ReadMeasureReply(lines, monitor::MeasureReply::AdcStats, p); break;
    case 7: (void)monitor::ReadMeasureReply(lines, monitor::MeasureReply::Trip, p); break;
    case 8: (void)monitor::ReadMeasureReply(lines, monitor::MeasureReply::Errors, p); break;
    default:
      (void)monitor::ReadListReply(lines, 0, d);
      (void)monitor::ReadListReply(lines, 1, d);
  }
  for (int id = 0; id < d.UnitsShown(); ++id) {
    const monitor::TwoWireUnitState& u = d.units[static_cast<std::size_t>(id)];
    (void)monitor::TwoWireRowCode(0, u, true, true);
    (void)monitor::TwoWireRowTexts(u);
  }
  (void)monitor::CountTwoWireUnits(d);
  (void)monitor::FormatScaled(p.vOut.latest, data[1] % 8);
  return 0;
}
