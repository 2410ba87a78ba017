// The bus address ranges of the catalogue (MapAddressRangeView) and how each
// becomes rows of a bus address list (address_ranges.h).
#include "ioconfig/addressing/ranges/address_ranges.h"

#include <sqlite3.h>

#include <algorithm>

#include "configdb/sql_helpers.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

// Base of this file's trace codes; each query passes its own offset from it (+1 for the ranges, +2
// for the channels).
constexpr unsigned kTrace = 61150;
// The IVC MUX window counts eight channels whatever the catalogue's channel
// bounds say; its inputs follow 24 channel blocks after the range's start.
constexpr int kMuxWindowChannels = 8;
// Together with kMuxChannelStep, it sets where an IVC MUX input range lies: 24 times the range's
// count above its start.
constexpr int kMuxInputBlocks = 24;
// Channel n's addresses lie 256 * (n - 1) above channel 1's in an IVC MUX list.
constexpr int kMuxChannelStep = 256;
constexpr int kIvcInputShift = 768;

}  // namespace

bool AddressRange::IsIvcMux() const { return BusStem(busType) == "IVC_MUX"; }

// IVC MUX outputs start at the range's start, and its inputs 24 counts later. For example, a read
// range 100..131 (count 32) starts at 100 + 24 * 32 = 868. Other IVC inputs move up 768, and every
// other bus keeps its start.
int AddressRange::WindowLow() const {
  if (IsIvcMux()) return access == "W" ? start : start + kMuxInputBlocks * Count();
  if (access == "R" && BusStem(busType).Find("IVC") >= 0) return start + kIvcInputShift;
  return start;
}

int AddressRange::WindowHigh() const {
  if (IsIvcMux()) {
    if (access == "W") return kMuxWindowChannels * Count();
    // Keeps the part of end below 10000: for end 10031 it is 31, so the high bound is 10000 + 8 *
    // 31 + 24 * Count().
    const int inRange = end % 10000;
    return end - inRange + kMuxWindowChannels * inRange + kMuxInputBlocks * Count();
  }
  if (access == "R" && BusStem(busType).Find("IVC") >= 0) return end + kIvcInputShift;
  return end;
}

// IVC MUX example: a write range starting at 100, point 3 of channel 2, gives 100 + 3 - 1 + 256 =
// 358. Other buses count up from WindowLow.
int AddressRange::ListAddress(int k, int channel) const {
  if (IsIvcMux()) {
    const int first = access == "W" ? start : start + kMuxInputBlocks * Count();
    return first + k - 1 + kMuxChannelStep * (channel - 1);
  }
  return WindowLow() + k - 1;
}

CString AddressRange::Name(int k, int channel) const {
  // The Parallel Controller names its ranges the other way round.
  const bool parallel = BusStem(busType) == "Parallel_Controller";
  // Write means Output on ordinary buses; the Parallel Controller inverts it, so its "W" ranges
  // are named Input.
  const bool output = (access == "W") != parallel;
  CString bus = busType;
  // An IVC MUX point takes its channel's number in place of "MUX": point 5 of channel 3 of a write
  // range is "IVC 3 Output 5".
  if (IsIvcMux()) bus.Replace("MUX", CString::Printf("%d", channel));
  return CString::Printf("%s %s %d", bus.GetString(), output ? "Output" : "Input", k);
}

bool ReadAddressRanges(sqlite3* db, const char* view, std::vector<AddressRange>& ranges) {
  // Cleared first, so on a false return the vector holds only the rows read before the failure.
  ranges.clear();
  configdb::SqlRows rows(db,
                         CString("SELECT BusType, DataType, Access, Start, End FROM ") + view +
                             " WHERE BusType <> 'ELGAL'",
                         kTrace + 1);
  if (!rows.Prepared()) return false;
  while (rows.Next()) {
    AddressRange range;
    range.busType = rows.Text(0);
    range.dataType = rows.Text(1);
    range.access = rows.Text(2);
    range.start = rows.Int(3);
    range.end = rows.Int(4);
    // Drops rows whose bus, width or access RangeTableName rejects, and rows whose end lies below
    // their start.
    if (RangeTableName(range.busType, range.dataType, range.access).IsEmpty() || range.Count() < 1) continue;
    ranges.push_back(range);
  }
  return rows.LastStep() == SQLITE_DONE;  // every row was read
}

ChannelSpan ReadIvcMuxChannels(sqlite3* db, const char* view) {
  ChannelSpan span;
  configdb::SqlRows rows(db,
                         CString("SELECT Start, End FROM ") + view +
                             " WHERE BusType = 'IVC MUX' AND ParamName = 'Channel'",
                         kTrace + 2);
  // Only the first matching row counts. With none, the span stays 1..0, so a loop from first to
  // last runs no times.
  if (rows.Next()) {
    // Clamps the catalogue's bounds to the eight channels the MUX window holds.
    span.first = std::max(1, rows.Int(0));
    span.last = std::min(kMuxWindowChannels, rows.Int(1));
  }
  return span;
}

}  // namespace ioconfig
