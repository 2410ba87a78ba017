// Everything a surveyor sends its monitor, parsed into a measurement with
// the BER recording on or off (first byte), then shown on each tab.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "devicelink/shared/command_ring.h"
#include "monitor/engine/surveyor/surveyor_control.h"
#include "monitor/engine/surveyor/surveyor_measurement.h"
#include "monitor/engine/surveyor/surveyor_worker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  monitor::SurveyorThreadParams p;
  p.measurement = std::make_unique<monitor::SurveyorMeasurement>();
  monitor::SurveyorMeasurement& m = *p.measurement;
  p.view = data[0] % 3;
  m.dbmLimit = (data[0] >> 2) % 40;
  if (data[0] & 0x80) m.StartBerRecording();
  std::vector<std::string> lines(1);
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == '\n') lines.emplace_back();
    else if (data[i] != '\r') lines.back().push_back(static_cast<char>(data[i]));
  }
  monitor::LinesListing source(lines);
  m.ParseReplies(source, p);
  devicelink::CommandRingClear();
  monitor::SurveyorControl control(p);
  for (int tab : {0, 1, 2}) {
    control.SetTab(tab);
    control.showTotals = (data[0] & 0x40) != 0;
    (void)control.Refresh("-97");
  }
  devicelink::CommandRingClear();
  return 0;
}
