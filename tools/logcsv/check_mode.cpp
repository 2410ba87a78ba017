/*
 * Reads a data CSV into per-unit lists of compact rows, then sorts each unit's rows by Din, date
 * and time. It reports adjacent rows that share Din and moment but differ in totals. Columns are
 * found by substring match on the header names, and units are keyed by their high and low ESN
 * text. Progress lines are rewritten in place with carriage returns. The result is kExitCheckOpen
 * when the file cannot be opened and kExitOk otherwise, whatever is reported.
 */
#include "tools/logcsv/check_mode.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "tools/logcsv/converter.h"
#include "tools/logcsv/csv_table.h"
#include "tools/logcsv/csv_text.h"

namespace logcsv {

namespace {

// These enumerators index both columns[] and kColumnMarks, so the two lists must stay in the same
// order; several located columns are never read below.
enum CheckColumn { kRecord, kError, kEsnHigh, kEsnLow, kDin, kDate, kTime, kType, kFlags, kExtra, kTQual, kFQual,
                   kMaxFlow, kTotalHi, kTotalLo, kDiffTotal, kTariff, kCheckColumns };
const char* const kColumnMarks[kCheckColumns] = {"Record", "Error", "ESN high", "ESN low", "Din", "Date (ymd)",
                                                 "Time (hms)", "Type", "Flags", "Extra", "TQual", "FQual",
                                                 "Max Flow", "Total Hi", "Total Lo", "Diff Total", "Tariff"};

struct CheckRow {
  int64_t din = 0;
  int64_t dateKey = 0, timeKey = 0;
  uint32_t recordKey = 0;
  int64_t totalHi = 0, totalLo = 0;
};

// An offset past the end gives 0, and substr clamps the length, so short or empty fields yield
// zeros rather than failing.
int64_t At(std::string_view text, std::size_t offset, std::size_t length) {
  return offset < text.size() ? LeadingNumber(text.substr(offset, length)) : 0;
}

}  // namespace

int RunCheckMode(const std::string& csvPath) {
  std::printf("\rOpening log file %s\r\n", csvPath.c_str());
  CsvTable t;
  if (csvPath.empty() || !t.Open(csvPath, "ESN low")) {
    std::printf(">Error: Cannot open CSV file: %s\r\n", csvPath.c_str());
    return kExitCheckOpen;
  }
  // Headers are matched by what they contain; the run's own columns ("Ex...")
  // are not the record's.
  int columns[kCheckColumns];
  std::fill(columns, columns + kCheckColumns, -1);
  // Headers are scanned left to right. Each header is assigned to the first mark it contains, and
  // each mark keeps the first header assigned to it.
  for (std::size_t i = 0; i < t.Header().size(); ++i) {
    const std::string& name = t.Header()[i];
    if (name.find("Ex") != std::string::npos) continue;
    for (int c = 0; c < kCheckColumns; ++c) {
      if (name.find(kColumnMarks[c]) != std::string::npos) {
        if (columns[c] < 0) columns[c] = static_cast<int>(i);
        break;
      }
    }
  }

  // Units in the order they first appear.
  std::map<std::string, std::size_t> unitIndex;
  std::vector<std::pair<std::string, std::string>> units;
  std::vector<std::vector<CheckRow>> unitRows;
  while (t.NextRow()) {
    const std::string_view high = t.Text(columns[kEsnHigh]), low = t.Text(columns[kEsnLow]);
    // The comma keeps "1","23" apart from "12","3". emplace leaves an existing entry alone, so
    // it->second is always the unit's index.
    auto [it, added] = unitIndex.emplace(std::string(high).append(",").append(low), units.size());
    if (added) {
      units.emplace_back(std::string(high), std::string(low));
      unitRows.emplace_back();
    }
    CheckRow r;
    r.din = t.Number(columns[kDin]);
    const std::string_view date = t.Text(columns[kDate]), time = t.Text(columns[kTime]);
    // Year is read from characters 0-3, month from 5-6 and day from 8-9; with day below 32 and
    // month below 16, the weights keep year-month-day order.
    r.dateKey = At(date, 0, 4) * 512 + At(date, 5, 2) * 32 + At(date, 8, 2);
    // Hours, minutes and seconds come from characters 0-1, 3-4 and 6-7; minutes and seconds below
    // 64 keep the order.
    r.timeKey = At(time, 0, 2) * 4096 + At(time, 3, 2) * 64 + At(time, 6, 2);
    const std::string_view record = t.Text(columns[kRecord]);
    const std::size_t dot = record.find('.');
    // The key is reported as an unsigned 32-bit number, so it is formed as
    // one: a record field of any length cannot overflow it.
    const auto part = [](std::string_view text) { return static_cast<uint32_t>(LeadingNumber(text)); };
    // Worked values: "12" gives 120, "12.3" gives 123 and "12.34" gives 154, because the whole
    // part after the dot is added.
    r.recordKey = part(record) * 10u + (dot == std::string_view::npos ? 0u : part(record.substr(dot + 1)));
    r.totalHi = t.Number(columns[kTotalHi]);
    r.totalLo = t.Number(columns[kTotalLo]);
    unitRows[it->second].push_back(r);
  }
  std::printf("Found %u units in log file\r\n", static_cast<unsigned>(units.size()));

  for (std::size_t u = 0; u < units.size(); ++u) {
    std::vector<CheckRow>& rows = unitRows[u];
    std::printf("\rDevice %s ESN %s has %u lines\r\n", units[u].first.c_str(), units[u].second.c_str(),
                static_cast<unsigned>(rows.size()));
    std::printf("Loading...");
    std::printf("\rSorting...");
    for (std::size_t n = 1024; n <= rows.size(); n += 1024) std::printf("\rSorting (%u)...", static_cast<unsigned>(n));
    // Stable, so that rows of one moment are compared in the order of the file.
    std::stable_sort(rows.begin(), rows.end(), [](const CheckRow& a, const CheckRow& b) {
      if (a.din != b.din) return a.din < b.din;
      if (a.dateKey != b.dateKey) return a.dateKey < b.dateKey;
      return a.timeKey < b.timeKey;
    });
    std::printf("\rSearching...");
    // Only adjacent rows are compared, so three rows at one moment can give two reports, each
    // against the row before.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
      if ((i + 1) % 1024 == 0) std::printf("\rSearching (%u)...", static_cast<unsigned>(i + 1));
      const CheckRow& a = rows[i];
      const CheckRow& b = rows[i + 1];
      if (a.din == b.din && a.dateKey == b.dateKey && a.timeKey == b.timeKey &&
          (a.totalHi != b.totalHi || a.totalLo != b.totalLo)) {
        // Din and the totals are narrowed for printing.
        std::printf("\rDin %u totals different between records %u (%d:%d) and %u (%d:%d)\r\n",
                    static_cast<unsigned>(a.din), a.recordKey, static_cast<int>(a.totalHi),
                    static_cast<int>(a.totalLo), b.recordKey, static_cast<int>(b.totalHi),
                    static_cast<int>(b.totalLo));
      }
    }
  }
  std::fflush(stdout);
  return kExitOk;
}

}  // namespace logcsv
