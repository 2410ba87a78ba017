// Fuzz target: the readers of a host's maintenance answers ("Delayed Do",
// "Refresh =", "cfg", "Period Shifts =", "ctrl=", " Id=", the two-wire
// banner) line by line, and the unit choice over the whole text as a
// "show units" answer. Values stay within their fields and lists.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hostcfg/logic/host/control_mode_choice.h"
#include "hostcfg/logic/host/host_id.h"
#include "hostcfg/logic/host/host_settings.h"
#include "hostcfg/logic/host/host_transcript.h"
#include "hostcfg/logic/host/two_wire_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  hostcfg::ChooseTranscriptUnit(text);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, std::min<std::size_t>(end - start, 199));
    start = end + 1;
    if (const auto d = hostcfg::DelayFromLine(line); d && (*d < 0 || *d > 63)) std::abort();
    if (const auto r = hostcfg::RefreshFromLine(line); r && (*r < 0 || *r > 255)) std::abort();
    if (const auto p = hostcfg::PeriodShiftFromLine(line); p && (*p < 0 || *p > 7)) std::abort();
    hostcfg::ConfigWordFromLine(line);
    if (const auto m = hostcfg::ModeFromCfgLine(line); m && (*m < 0 || *m >= hostcfg::kModeCount)) std::abort();
    if (const auto id = hostcfg::TestHostIdText(line); id && (*id < 0 || *id > hostcfg::kHostIdMax)) std::abort();
    if (const auto v = hostcfg::TwoWireBannerVersion(line); v && (v->empty() || v->size() > line.size())) std::abort();
    const int index = hostcfg::RefreshIndex(static_cast<int>(line.size()) * 7, !line.empty() && line[0] == 'f');
    if (index < 0 || index >= static_cast<int>(hostcfg::RefreshChoices(!line.empty() && line[0] == 'f').size()))
      std::abort();
  }
  return 0;
}
