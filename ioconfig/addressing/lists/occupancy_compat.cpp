// The MODBUS occupancy rule in the v1-compatible layout. Each row of the
// catalogue's layout is one register block that the word outputs reach
// directly and the other kinds through their alias ranges; a mapping in any
// of them takes the addresses of the chosen kind that share its registers.
#include <sqlite3.h>

#include <vector>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/buses/modbus_compat_mode.h"
#include "ioconfig/addressing/buses/native_address.h"
#include "ioconfig/addressing/lists/occupancy.h"
#include "ioconfig/addressing/sql_batch.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 61300;

using configdb::IntToStr;

// A range of the layout; a NULL start reads 0: the block has no such range.
struct Span {
  int start = 0;
  int end = 0;
  bool Present() const { return start > 0 && end >= start; }
  int Count() const { return end - start + 1; }
};

// One row of the layout: the register block and its aliases.
struct LayoutRow {
  Span wordAddr, wordR, byteR, byteW, bitR, bitW;
};

enum class Width { kBit, kByte, kWord };

class CompatMarker {
public:
  CompatMarker(sqlite3* scratch, const CString& table, int systemId)
      : s_(scratch), table_(table), mapped_("FROM UserDB.MODBUSMappedIO_View WHERE SystemID = " + IntToStr(systemId)) {}

  // Addresses folded from a coarser kind: a mapping at x in the coarse
  // span takes the fine address (x - cs) * r + fs, as a block of its size
  // (or one) scaled to the fine addresses' unit.
  bool FromCoarser(Span coarse, Span fine) {
    if (!coarse.Present() || !fine.Present()) return true;
    const int ratio = fine.Count() / coarse.Count();
    // Two bytes to a word, sixteen bits to a word: sizes count bytes, so a
    // word-sized mapping takes two byte-sized blocks; eight bits to a byte
    // keeps the size. The layout has no other ratios.
    const int scale = ratio == 2 || ratio == 16 ? 2 : ratio == 8 ? 1 : 0;
    if (scale == 0) return true;
    const CString cs = IntToStr(coarse.start), fs = IntToStr(fine.start), r = IntToStr(ratio), m = IntToStr(scale);
    return Exec("UPDATE " + table_ + " SET Occupied = (SELECT CASE WHEN Occupied IS NOT NULL THEN Occupied * " + m +
                " ELSE " + m + " END " + mapped_ + " AND Addr = (" + table_ + ".Addr - " + fs + ") / " + r + " + " +
                cs + ") WHERE Addr IN (SELECT (Addr - " + cs + ") * " + r + " + " + fs + " " + mapped_ +
                " AND Addr BETWEEN " + cs + " AND " + IntToStr(coarse.end) + ")");
  }

  // Addresses of a kind of the chosen width, shifted onto the chosen kind.
  bool SameWidth(Span other, int ownStart, Width width) {
    if (!other.Present() || ownStart <= 0) return true;
    const CString d = IntToStr(ownStart - other.start);
    CString value = "'M'";
    if (width != Width::kBit) {
      value = CString("(SELECT CASE WHEN Occupied IS NOT NULL THEN ") +
              (width == Width::kWord ? "(Occupied + 1) / 2" : "Occupied") + " ELSE 1 END " + mapped_ +
              " AND Addr + " + d + " = " + table_ + ".Addr)";
    }
    return Exec("UPDATE " + table_ + " SET Occupied = " + value + " WHERE Addr IN (SELECT Addr + " + d + " " + mapped_ +
                " AND Addr BETWEEN " + IntToStr(other.start) + " AND " + IntToStr(other.end) + ")");
  }

  // A coarse address is taken when a one-address parameter is mapped on a
  // fine address folded into it.
  bool FromFiner(Span fine, Span coarse) {
    if (!fine.Present() || !coarse.Present()) return true;
    const int ratio = fine.Count() / coarse.Count();
    if (ratio < 1) return true;
    return Exec("UPDATE " + table_ + " SET Occupied = 'M' WHERE Addr IN (SELECT (ADDR - " + IntToStr(fine.start) +
                ") / " + IntToStr(ratio) + " + " + IntToStr(coarse.start) + " " + mapped_ + " AND (ADDR BETWEEN " +
                IntToStr(fine.start) + " AND " + IntToStr(fine.end) + ") AND Occupied IS NULL)");
  }

  bool Spans(int factor) {
    if (factor == 1 && !Exec("UPDATE " + table_ + " SET Occupied = 'M' WHERE Occupied = 1")) return false;
    return SpanBlockSizes(s_, table_, "Occupied > 0 AND Occupied <> 'M'",
                          [factor](int bytes) { return bytes * factor; });
  }

  // The block parameters mapped on the table's own addresses take their
  // full size there.
  bool BlockSizes() {
    return Exec("UPDATE " + table_ +
                " SET Occupied = (SELECT CASE ParamName WHEN 'drilldown' THEN 76 WHEN 'bitmap_sizes' THEN 10 ELSE 32 "
                "END " + mapped_ + " AND Addr = " + table_ +
                ".Addr AND ParamName IN ('drilldown', 'bitmap_sizes', 'avail_units')) WHERE Addr IN (SELECT Addr " +
                mapped_ + " AND ParamName IN ('drilldown', 'bitmap_sizes', 'avail_units'))");
  }

  bool Exec(const CString& sql) { return configdb::SqlExec(s_, sql, kTrace + 10) == 0; }

private:
  sqlite3* s_;
  CString table_;
  CString mapped_;
};

std::vector<LayoutRow> ReadLayout(sqlite3* catalogue, const CString& restriction) {
  std::vector<LayoutRow> layout;
  configdb::SqlRows rows(catalogue,
                         "SELECT WordAddrStart, WordAddrEnd, WordRAliasStart, WordRAliasEnd, ByteRAliasStart, "
                         "ByteRAliasEnd, ByteWAliasStart, ByteWAliasEnd, BitRAliasStart, BitRAliasEnd, BitWAliasStart, "
                         "BitWAliasEnd FROM MODBUS_CompatMode_View" + restriction,
                         kTrace + 11);
  while (rows.Next()) {
    LayoutRow row;
    Span* spans[] = {&row.wordAddr, &row.wordR, &row.byteR, &row.byteW, &row.bitR, &row.bitW};
    for (int i = 0; i < 6; ++i) *spans[i] = {rows.Int(2 * i), rows.Int(2 * i + 1)};
    layout.push_back(row);
  }
  return layout;
}

bool MarkRow(CompatMarker& marker, const LayoutRow& row, Width width, bool write) {
  switch (width) {
    case Width::kBit: {
      const Span own = write ? row.bitW : row.bitR;
      return marker.FromCoarser(row.wordAddr, own) && marker.FromCoarser(row.wordR, own) &&
             marker.FromCoarser(row.byteR, own) && marker.FromCoarser(row.byteW, own) &&
             marker.SameWidth(row.bitW, own.start, width) && marker.SameWidth(row.bitR, own.start, width) &&
             marker.Spans(8);
    }
    case Width::kByte: {
      const Span own = write ? row.byteW : row.byteR;
      return marker.FromCoarser(row.wordAddr, own) && marker.FromCoarser(row.wordR, own) &&
             marker.SameWidth(row.byteR, own.start, width) && marker.SameWidth(row.byteW, own.start, width) &&
             marker.FromFiner(row.bitW, own) && marker.FromFiner(row.bitR, own) && marker.Spans(1);
    }
    case Width::kWord: {
      const Span own = write ? row.wordAddr : row.wordR;
      return marker.SameWidth(row.wordAddr, own.start, width) && marker.SameWidth(row.wordR, own.start, width) &&
             marker.FromFiner(row.byteR, own) && marker.FromFiner(row.byteW, own) && marker.FromFiner(row.bitW, own) &&
             marker.FromFiner(row.bitR, own) && marker.Spans(1);
    }
  }
  return false;
}

}  // namespace

int CompatMarkOccupancy(const Connections& db, const MappingPageState& state, const CString& table) {
  if (!IsTableName(table)) return 1;
  const WidthAccess kind = GetRangeWidthAccess(state);
  const bool write = kind.access == "W";
  const Width width = kind.width == "WORD" ? Width::kWord : kind.width == "BYTE" ? Width::kByte : Width::kBit;
  // Word outputs are the register blocks themselves; every other kind
  // takes only the blocks that it has an alias range in.
  const CString prefix = width == Width::kBit ? "Bit" : width == Width::kByte ? "Byte" : "Word";
  const CString restriction =
      width == Width::kWord && write ? CString() : " WHERE " + prefix + (write ? "W" : "R") + "AliasStart IS NOT NULL";
  const std::vector<LayoutRow> layout = ReadLayout(db.catalogue, restriction);
  CompatMarker marker(db.scratch, table, state.systemId);
  return RunAsOneChange(db.scratch, kTrace, [&] {
    if (!marker.Exec("UPDATE " + table + " SET Occupied = NULL")) return false;
    for (const LayoutRow& row : layout) {
      if (!MarkRow(marker, row, width, write)) return false;
    }
    return ComputeCompatModbus(db, state, table) == 0 && marker.BlockSizes() && marker.Spans(1);
  });
}

}  // namespace ioconfig
