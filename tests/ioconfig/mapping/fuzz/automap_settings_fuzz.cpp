// The AutoMap settings file's reader over any bytes: files are carried from
// other installations and may be edited or damaged on the way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ioconfig/mapping/automap/automap_planner.h"
#include "ioconfig/mapping/automap/automap_settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text = ioconfig::FromDiskText(std::string(reinterpret_cast<const char*>(data), size));
  ioconfig::CheckAutoMapSettingsText(text);
  ioconfig::AutoMapGroupTable table;
  for (const char* display : {"DO  Desired", "DI  Value", "AI  Value", "Any  Error"}) {
    ioconfig::AutoMapGroupRecord g;
    g.display = display;
    g.name = display;
    g.rangeKind = 1;
    g.minSizeBits = 8;
    table.groups.push_back(g);
  }
  const ioconfig::AutoMapFileContent content = ioconfig::ParseAutoMapSettingsText(text, table);
  if (content.lines.size() > static_cast<std::size_t>(ioconfig::kAutoMapMaxGroups)) std::abort();
  for (const ioconfig::AutoMapFileLine& line : content.lines) {
    if (line.position < -1 || line.position >= table.Count() || !ioconfig::IsOfferedAutoMapKind(line.kind)) std::abort();
  }
  // Applying what was read keeps every group, once.
  ioconfig::ApplyAutoMapFileLines(table, content.lines);
  if (table.Count() != 4) std::abort();
  for (int p = 0; p < table.Count(); ++p) {
    if (table.groups[p].orderKey != 2 * p + 2) std::abort();
    for (int q = p + 1; q < table.Count(); ++q) {
      if (table.groups[p].name == table.groups[q].name) std::abort();
    }
  }
  // What a file may hold, the planner places inside each group's range.
  ioconfig::PlanAutoMapLayout(table, ioconfig::AutoMapRanges::Defaults());
  for (const ioconfig::AutoMapGroupRecord& g : table.groups) {
    const int first = ioconfig::AutoMapRangeFirst(g.rangeKind);
    if (g.enabled && (g.plannedEnd < first || g.plannedEnd >= first + ioconfig::kAutoMapRangeAddresses)) std::abort();
  }
  return 0;
}
