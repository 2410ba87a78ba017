#pragma once
// What the v1 monitor dialog shows, as logic: the cells of its summary and
// detail lists drawn from the engine's tree and records, and the order of
// rows when a column is sorted.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "monitor/engine/v1/system_monitor_engine.h"

namespace monitor {

enum MonitorTab : int { kTabNetworks = 0, kTabUnits = 1, kTabDigIns = 2, kTabDigOuts = 3, kTabRouting = 4, kTabSystem = 5 };
constexpr const char* kTabTitles[6] = {"Networks", "Units", "Dig Ins", "Dig Outs", "Routing", "System"};

struct ColumnSpec {
  const char* title;
  const char* sample;  // the widest text expected
  bool number;         // compares by value
  bool right;          // right-aligned
};
// The columns of tabs 0..3 after the hidden first one.
const std::vector<ColumnSpec>& TabColumns(int tab);

// "RTU", "Tot", "2x2", "2x2T", "DCP", "Base", "???"; "" for a word of 0.
std::string UnitTypeText(uint16_t firmware, int networkId);
std::string FirmwareText(uint16_t firmware);  // "2.75"; "" for 0
std::string TemperatureText(uint8_t code);    // "21.0C", "-3.5C"; "" for 0
std::string VoltageText(uint16_t voltage);    // "12.345V"; "" for 65535
std::string BatteryText(uint8_t state);
std::string ReadingTimeText(int32_t time);    // "%2d/%02d/%02d %2d:%02d:%02d", "(Invalid)" for 0
// The "Information" of a DO, from its output word (which a mapped output
// whose word reads a fault is cleaned of, as the host does).
std::string DoInformation(uint16_t& outputWord, uint16_t firmware, uint16_t hostFlags, bool mapped);

// One row of a detail list: the captured tree item that keys it and its
// cells after the hidden first column.
struct DetailRow {
  TreeItem key = 0;
  std::vector<std::string> cells;
};
std::vector<DetailRow> DetailRows(SystemMonitorEngine& engine, int tab, bool ignoreUnused);

// Listed, Present, Missing, Extra, On of networks, units, DIs, DOs, AIs, AOs.
struct SummaryCounts {
  std::array<std::array<int, 5>, 6> rows{};
};
SummaryCounts CountSummary(SystemMonitorEngine& engine);
// The cells of summary row 0..3 ("Listed" ... "On"; On only for rows 2, 3).
std::vector<std::string> SummaryCells(const SummaryCounts& counts, int row);

// Row order of a sorted column (first 40 characters of each cell): a single
// blank after everything in both directions, numbers by value.
bool CellLess(const std::string& a, const std::string& b, bool number, bool descending);

}  // namespace monitor
