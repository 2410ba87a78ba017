// Fuzz target: every reader of a radio's or surveyor's reply line, on any
// bytes; a value it gives lies in the range the setup can use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "unitsetup/radio/radio_editing.h"
#include "unitsetup/radio/radio_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  if (auto r = radio::ReadRange(line); r && r->max < r->min) std::abort();
  if (auto t = radio::ReadBattsWord(line); t && (t->good > 255 || t->fail < 0)) std::abort();
  for (const char* label : {"good =", "warn =", "level ="})
    if (auto v = radio::ReadTenths(line, label, 6); v && (*v < 0 || *v > 0xFFFF)) std::abort();
  if (auto rf = radio::ReadRfTimeouts(line); rf && rf->outputOnSeconds < 0) std::abort();
  for (const char* label : {"Frequency:", "dBm Limit:", "Network ID:", "oc test =", "Max:"})
    (void)radio::NumberAt(line, label, 10);
  if (auto f = radio::ParseRadioFrequency(line); f && *f % 6250 != 0) std::abort();
  if (auto f = radio::ParseSurveyorFrequency(line); f && *f % 6250 != 0) std::abort();
  (void)radio::ParseVolts(line);
  (void)radio::ParseMinutesSeconds(line);
  radio::RxStats stats;
  stats.AddLine(line);
  if (stats.AverageText().empty()) std::abort();
  return 0;
}
