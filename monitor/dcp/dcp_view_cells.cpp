// The texts of single cells of the DCP monitor, and the row order of a
// sorted column.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "monitor/dcp/dcp_view_refresh.h"
#include "monitor/engine/common/line_fields.h"
#include "unitsetup/radio/compliance.h"

namespace monitor {

namespace {

// Only the first 40 characters of a cell take part in a comparison.
constexpr std::size_t kSortChars = 40;

// An empty string or a single space is what the text functions below return when there is no
// value.
bool BlankCell(const std::string& text) { return text.empty() || text == " "; }

// The newer firmware of each generation marks an estimated temperature with
// bit 2 of the battery voltage.
bool TemperatureEstimated(uint16_t voltage, uint16_t firmware) {
  if (!(voltage & 0x4)) return false;
  // The %10 drops the type digit that DcpUnitTypeText takes from firmware/2560. For example, 834
  // gives major 3 and minor 66, which counts as newer.
  const int major = (firmware / 256) % 10;
  const int minor = firmware % 256;
  return (major == 2 && minor >= 66) || (major == 3 && minor >= 25) || major == 4;
}

}  // namespace

std::string DcpTemperatureText(uint8_t code, uint16_t voltage, uint16_t firmware) {
  if (code == 0) return " ";
  const char mark = TemperatureEstimated(voltage, firmware) ? '*' : 'C';
  // A code holds half degrees offset by 50 degrees. For example, 100 gives "0.0", 101 gives "0.5",
  // 99 gives "-0.5" and 97 gives "-1.5".
  const int t = code / 2 - 50;
  if (!(code & 1)) return Format("%d.0%c", t, mark);
  // Half degrees below zero round towards zero before the ".5" goes on.
  if (t < 0) return t + 1 == 0 ? Format("-0.5%c", mark) : Format("%d.5%c", t + 1, mark);
  return Format("%d.5%c", t, mark);
}

std::string DcpVoltageText(uint16_t millivolts) {
  // The values 0 and 0xFFFF mean no reading; 3705 gives "3.705V".
  if (millivolts == 0 || millivolts == 0xFFFF) return " ";
  return Format("%d.%03dV", millivolts / 1000, millivolts % 1000);
}

std::string DcpBasePowerText(int code) {
  // The bounds check keeps the index inside the power labels.
  if (code < 0 || code >= radio::kPowerSteps) return " ";
  return radio::RadioPowerLabels()[static_cast<std::size_t>(code)];
}

// Network 1 is "Base" whatever the type. Otherwise the type is firmware/2560; for example, 5376
// gives type 2, "2x2".
std::string DcpUnitTypeText(uint16_t firmware, int networkId, bool dataCollection) {
  if (firmware == 0) return " ";
  if (networkId == 1) return "Base";
  const int type = firmware / 2560;
  if (dataCollection) return type == 0 ? "DCP" : "???";
  static const char* const kTypes[] = {"Tvx", "Tot", "2x2", "2x2T"};
  return type < 4 ? kTypes[type] : "???";
}

std::string DcpFirmwareText(uint16_t firmware, const std::string& firmwareText, bool detailMode) {
  if (firmware == 0) return " ";
  const int major = (firmware / 256) % 10, minor = firmware % 256;
  if (detailMode && !firmwareText.empty()) return Format("%d.%02d %s", major, minor, firmwareText.c_str());
  return Format("%d.%02d", major, minor);
}

std::string DcpReadingTimeText(int32_t time) {
  if (time == 0) return " ";
  const std::time_t t = time;
  std::tm local{};
  // The time is in seconds and is shown in local time as day/month/two-digit year; a failed
  // conversion gives a blank cell.
  if (!localtime_r(&t, &local)) return " ";
  return Format("%2d/%02d/%02d %2d:%02d:%02d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900 - 2000,
             local.tm_hour, local.tm_min, local.tm_sec);
}

std::string DcpDiPeriodText(uint32_t value, bool showRates) {
  // A rate is 7372800/value, so 73728 gives "100.0", and zero is left blank. A period is
  // value*1000/2048, computed in 64 bits; for example, 4096 gives "2000".
  if (showRates) return value == 0 ? " " : Format("%.1f", 7372800.0 / value);
  return std::to_string(static_cast<uint64_t>(value) * 1000 / 2048);
}

bool DcpProblemButton(int problems, std::string& caption) {
  // With no problems there is no button, and the caption is left unchanged.
  if (problems <= 0) return false;
  caption = problems == 1 ? "View System Problem" : Format("View %d System Problems", problems);
  return true;
}

int CompareMonitorCells(const std::string& first, const std::string& second, int sortType, bool descending) {
  const bool blankA = BlankCell(first), blankB = BlankCell(second);
  // Blanks stay at the bottom whichever way the column sorts.
  if (blankA || blankB) return blankA == blankB ? 0 : blankA ? 1 : -1;
  const std::string a = first.substr(0, kSortChars), b = second.substr(0, kSortChars);
  int r = 0;
  if (sortType < kSortNumber) {
    r = std::strncmp(a.c_str(), b.c_str(), kSortChars);
    r = r < 0 ? -1 : r > 0 ? 1 : 0;
  } else {
    // strtod reads only the leading number, and text without one reads as 0.
    const double x = std::strtod(a.c_str(), nullptr), y = std::strtod(b.c_str(), nullptr);
    r = x < y ? -1 : x > y ? 1 : 0;
    if (r == 0 && sortType == kSortNumberThenText) {
      // Equal numbers are ordered by the text after the leading run of digits, signs, dots and
      // spaces. For example, "12 kg" against "12 g" compares "kg" with "g".
      const std::size_t runA = std::strspn(a.c_str(), "0123456789.-+ ");
      const std::size_t runB = std::strspn(b.c_str(), "0123456789.-+ ");
      const std::size_t limit = kSortChars - std::min(runA, runB);
      r = std::strncmp(a.c_str() + runA, b.c_str() + runB, limit);
      r = r < 0 ? -1 : r > 0 ? 1 : 0;
    }
  }
  return descending ? -r : r;
}

int CompareMonitorRows(const DcpMonitorList& list, DcpRowData first, DcpRowData second, const DcpSortParams& sort) {
  // Column 0, no sort, or a row that cannot be found leaves the two rows equal.
  if (sort.column <= 0 || sort.sortType >= kSortNone) return 0;
  const int rowA = list.FindRow(first), rowB = list.FindRow(second);
  if (rowA < 0 || rowB < 0) return 0;
  // Each of the first 32 columns has a bit in the mask. For example, a mask of 0x4 sorts column 2
  // descending; later columns always sort ascending.
  const bool descending = sort.column < 32 && (sort.descendingMask >> sort.column & 1u);
  return CompareMonitorCells(list.CellText(rowA, sort.column), list.CellText(rowB, sort.column), sort.sortType,
                             descending);
}

}  // namespace monitor
