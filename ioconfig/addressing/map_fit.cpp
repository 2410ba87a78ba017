/*
 * Decides whether a parameter fits at a bus start address. It reads the parameter's type, name and
 * access, turns its byte size and bit alignment into units of the range width and multiplies by
 * the count. CheckMapFit then returns s when the window overlaps another map of the same system or
 * the native block lacks room, and -s otherwise. A misaligned start gives kMisalignedBase plus the
 * alignment. On MODBUS the overlap check also covers the same points seen through the other
 * bit/byte placement.
 */
#include "ioconfig/addressing/map_fit.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/elgal_osr_address.h"
#include "ioconfig/addressing/native_address.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 61330;

using configdb::IntToStr;

// ioId stays -1 and the texts stay empty when TempIOParams has no row for the id.
struct ParamFacts {
  int ioId = -1;
  CString dataType;
  CString paramName;
  CString access;
};

ParamFacts ReadParam(sqlite3* user, int ioParamId) {
  ParamFacts facts;
  configdb::SqlRows rows(user,
                         "SELECT IOID, DataType, ParamName, Access FROM TempIOParams WHERE IOParamID = " +
                             IntToStr(ioParamId),
                         kTrace + 1);
  if (rows.Next()) facts = {rows.Int(0), rows.Text(1), rows.Text(2), rows.Text(3)};
  return facts;
}

// Size is in bytes and alignment in bits; an alignment of 0 means none.
struct SizeAndAlignment {
  int bytes = 1;
  int alignment = 0;
};

SizeAndAlignment SizeOf(sqlite3* user, const ParamFacts& param) {
  SizeAndAlignment size;
  const CString& type = param.dataType;
  // Only a 'var' named 'value' takes its size from its I/O's SIZE parameter, at least 1 byte.
  // Types not listed here keep 1 byte and no alignment.
  if (type.EqualsNoCase("var") && param.paramName == "value") {
    size.bytes = configdb::SqlQueryInt(user,
                                       "SELECT Value FROM TempIOParams WHERE IOID = " + IntToStr(param.ioId) +
                                           " AND upper(ParamName) = 'SIZE'",
                                       kTrace + 2);
    if (size.bytes < 1) size.bytes = 1;
  } else if (type.EqualsNoCase("u16x4")) {
    size.bytes = 10;
  } else if (type.EqualsNoCase("drilldown")) {
    size.bytes = 76;
  } else if (type.EqualsNoCase("bitx256")) {
    size = {32, 8};
  } else if (type.EqualsNoCase("bitx512")) {
    size.bytes = 64;
  }
  return size;
}

// Where the byte placement as bits folds the same points: on bits the bytes
// that hold them, on bytes the bits they hold. False for the word kinds.
bool FoldedWindow(const MappingPageState& state, int a, int s, int& x, int& y) {
  // Bit reads, example: a = 10009 and s = 16 give x = 8/8 + 30001 = 30002 and y = 23/8 + 30001 =
  // 30003, the bytes holding bits 10009 to 10024. Byte kinds invert this: 30002 with s = 2 gives
  // 10009 to 10024.
  if (state.IsSelected(RangeKind::kBitR)) {
    x = (a - 10001) / 8 + 30001;
    y = (a + s - 10002) / 8 + 30001;
  } else if (state.IsSelected(RangeKind::kBitW)) {
    x = (a - 1) / 8 + 20001;
    y = (a + s - 2) / 8 + 20001;
  } else if (state.IsSelected(RangeKind::kByteR)) {
    x = (a - 30001) * 8 + 10001;
    y = (a + s - 30001) * 8 + 10000;
  } else if (state.IsSelected(RangeKind::kByteW)) {
    x = (a - 20001) * 8 + 1;
    y = (a + s - 20001) * 8;
  } else {
    return false;
  }
  return true;
}

bool Taken(const Connections& db, const MappingPageState& state, const CString& stem, int a, int s, int systemId) {
  const CString ofSystem = "IOParamID IN (SELECT IOParamID FROM IOParams_View WHERE SystemID = " + IntToStr(systemId) + ")";
  const CString window = "ADDR BETWEEN " + IntToStr(a) + " AND " + IntToStr(a + s - 1);
  CString sql;
  if (stem == "ELGAL") {
    EnsureElgalOsrAddr(db);
    sql = "SELECT IOParamID FROM TempELGALMap WHERE OSRAddr BETWEEN " + IntToStr(a) + " AND " + IntToStr(a + s - 1) +
          " AND " + ofSystem;
  } else {
    CString busType = stem;
    // The stem uses underscores where the stored BusType has spaces, so they are swapped back for
    // MapTable. A bus without a map table counts as free.
    busType.Replace('_', ' ');
    const CString table = MapTable(busType);
    if (table.IsEmpty()) return false;
    sql = "SELECT IOParamID FROM " + table + " WHERE " + ofSystem + " AND ((" + window + ")";
    int x = 0;
    int y = 0;
    if (stem == "MODBUS" && FoldedWindow(state, a, s, x, y)) {
      sql += " OR (ADDR BETWEEN " + IntToStr(x) + " AND " + IntToStr(y) + ")";
    }
    if (stem == "Parallel_Controller") sql += " AND (Access <> 'W')";
    sql += ")";
  }
  configdb::SqlRows rows(db.user, sql, kTrace + 3);
  return rows.Next();
}

// r is a's offset in its native block, and each bus returns the addresses left to the block's end.
// Example: IVC_PRO at a = 250, with r = 249 when kNativeRangeSize exceeds it, has 256 - 249 = 7.
// ELGAL instead counts the listed OSR addresses in the window.
int RoomFrom(sqlite3* user, const CString& stem, const CString& width, int a, int s) {
  const int r = (a - 1) % kNativeRangeSize;
  if (stem == "ELGAL") {
    return configdb::SqlQueryInt(user,
                                 "SELECT COUNT(*) FROM ELGALAddrList WHERE OSRAddr BETWEEN " + IntToStr(a) + " AND " +
                                     IntToStr(a + s - 1),
                                 kTrace + 4);
  }
  if (stem == "MODBUS") return width.EqualsNoCase("BYTE") ? 1250 - r : kNativeRangeSize - r;
  if (stem == "IVC_PRO") return 256 - r % 256;
  if (stem == "IVC_MUX") return 2048 - r % 2048;
  if (stem == "IVC_64") return 64 - r % 256;
  return 48 - r;
}

}  // namespace

int CheckMapFit(const Connections& db, const MappingPageState& state, int start, int ioParamId, const CString& width,
                const CString& stem, int count, bool force) {
  if (start == 0 || count == 0) return 0;
  const ParamFacts param = ReadParam(db.user, ioParamId);
  SizeAndAlignment size = SizeOf(db.user, param);
  int s = size.bytes;
  int g = size.alignment;
  // Example: bitx256 is 32 bytes aligned at 8 bits. On BIT it needs 256 bits starting at 1, 9, 17
  // and so on. On BYTE it needs 32 bytes with g = 1, so no alignment check. On WORD it needs
  // (32+1)/2 = 16 words with g = 0.
  if (width.EqualsNoCase("BIT")) {
    if (!param.dataType.EqualsNoCase("bit")) s *= 8;
  } else if (width.EqualsNoCase("WORD")) {
    if (!param.dataType.EqualsNoCase("word")) s = (s + 1) / 2;
    g /= 16;
  } else if (width.EqualsNoCase("BYTE")) {
    g /= 8;
  }
  s *= count;
  if (s == 0) return 0;
  // A write-access parameter gets -s at once unless force is set; occupancy and room are not
  // checked.
  if (param.access == "W" && !force) return -s;
  if (g > 1 && (start - 1) % g != 0) return kMisalignedBase + g;
  const int systemId = configdb::SqlQueryInt(
      db.user, "SELECT SystemID FROM IOParams_View WHERE IOID = " + IntToStr(param.ioId), kTrace + 5);
  if (Taken(db, state, stem, start, s, systemId)) return s;
  return RoomFrom(db.user, stem, width, start, s) < s ? s : -s;
}

}  // namespace ioconfig
