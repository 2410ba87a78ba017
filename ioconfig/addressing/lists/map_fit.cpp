// The test the map commands run before they place a parameter (map_fit.h).
#include "ioconfig/addressing/lists/map_fit.h"

#include "ioconfig/addressing/buses/elgal_osr_address.h"
#include "ioconfig/addressing/buses/native_address.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

// Trace ids kTrace+1 to kTrace+5 label the statements below.
constexpr unsigned kTrace = 61330;

// Where the byte placement as bits folds the same points: on bits the bytes
// that hold them, on bytes the bits they hold. False for the word kinds.
bool FoldedWindow(const MappingPageState& state, int a, int s, int& x, int& y) {
  // Worked example on the bit-read range, a = 10009 and s = 16: x = 8/8 + 30001 = 30002 and y =
  // 23/8 + 30001 = 30003. Bits 10009..10024 therefore share bytes 30002..30003. On the byte-read
  // range, a = 30002 and s = 2 give bits 10009..10024 back.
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

// A map row counts when its parameter is one of the system's. Asked of the
// few rows in the window, not as the list of all the system's parameters,
// which SQLite would build again for every address tested.
constexpr const char* kOfSystem =
    "EXISTS (SELECT 1 FROM IOParams_View WHERE IOParams_View.IOParamID = m.IOParamID AND IOParams_View.SystemID = ?)";

}  // namespace

int CheckMapFit(const Connections& db, const MappingPageState& state, int start, int ioParamId, const CString& width,
                const CString& stem, int count, bool force) {
  return MapFitCheck(db, state, width, stem).Check(start, ioParamId, count, force);
}

// The stem uses underscores, while the bus type MapTable expects uses spaces ("IVC_MUX" becomes
// "IVC MUX"). ELGAL keeps no mapTable_, because Taken reads TempELGALMap for it.
MapFitCheck::MapFitCheck(const Connections& db, const MappingPageState& state, const CString& width,
                         const CString& stem)
    : db_(db), state_(state), width_(width), stem_(stem), user_(db.user) {
  CString busType = stem;
  busType.Replace('_', ' ');
  if (stem != "ELGAL") mapTable_ = MapTable(busType);
}

// Only the last parameter is cached, so a run that tests one parameter at many addresses reads it
// once; another id replaces the cache. When no row is found, ioId stays -1, the type is empty and
// the size stays at the default of 1 byte.
const MapFitCheck::ParamFacts& MapFitCheck::FactsOf(int ioParamId) {
  if (haveParam_ && param_.ioParamId == ioParamId) return param_;
  ParamFacts facts;
  facts.ioParamId = ioParamId;
  int ioId = -1;
  CString paramName;
  {
    configdb::CachedRows rows(user_, "SELECT IOID, DataType, ParamName, Access FROM TempIOParams WHERE IOParamID = ?",
                              kTrace + 1, {ioParamId});
    if (rows.Next()) {
      ioId = rows.Int(0);
      facts.dataType = rows.Text(1);
      paramName = rows.Text(2);
      facts.access = rows.Text(3);
    }
  }
  const CString& type = facts.dataType;
  // A "value" parameter of type var takes its byte size from the SIZE parameter of the same I/O. A
  // size below 1 becomes 1.
  if (type.EqualsNoCase("var") && paramName == "value") {
    facts.bytes = user_.QueryInt("SELECT Value FROM TempIOParams WHERE IOID = ? AND upper(ParamName) = 'SIZE'",
                                 kTrace + 2, {ioId});
    if (facts.bytes < 1) facts.bytes = 1;
  } else if (type.EqualsNoCase("u16x4")) {
    facts.bytes = 10;
  } else if (type.EqualsNoCase("drilldown")) {
    facts.bytes = 76;
  } else if (type.EqualsNoCase("bitx256")) {
    facts.bytes = 32;
    facts.alignment = 8;
  } else if (type.EqualsNoCase("bitx512")) {
    facts.bytes = 64;
  }
  facts.systemId = user_.QueryInt("SELECT SystemID FROM IOParams_View WHERE IOID = ?", kTrace + 5, {ioId});
  param_ = facts;
  haveParam_ = true;
  return param_;
}

// The window is a..a+s-1. It counts as taken when a single map row of the same system falls inside
// it, and LIMIT 1 stops the search at the first such row.
bool MapFitCheck::Taken(int a, int s, int systemId) {
  const int last = a + s - 1;
  if (stem_ == "ELGAL") {
    EnsureElgalOsrAddr(db_);
    configdb::CachedRows rows(
        user_, CString("SELECT 1 FROM TempELGALMap m WHERE OSRAddr BETWEEN ? AND ? AND ") + kOfSystem + " LIMIT 1",
        kTrace + 3, {a, last, systemId});
    return rows.Next();
  }
  if (mapTable_.IsEmpty()) return false;
  const CString select = "SELECT 1 FROM " + mapTable_ + " m WHERE ";
  int x = 0;
  int y = 0;
  // On MODBUS bit and byte ranges, the folded window is tested as well. A byte window is then
  // taken when any of its bits is already mapped, and the reverse.
  if (stem_ == "MODBUS" && FoldedWindow(state_, a, s, x, y)) {
    configdb::CachedRows rows(user_,
                              select + "(ADDR BETWEEN ? AND ? OR ADDR BETWEEN ? AND ?) AND " + kOfSystem + " LIMIT 1",
                              kTrace + 3, {a, last, x, y, systemId});
    return rows.Next();
  }
  // On the parallel controller, rows with Access 'W' do not block the window.
  const char* access = stem_ == "Parallel_Controller" ? " AND Access <> 'W'" : "";
  configdb::CachedRows rows(user_, select + "ADDR BETWEEN ? AND ?" + access + " AND " + kOfSystem + " LIMIT 1",
                            kTrace + 3, {a, last, systemId});
  return rows.Next();
}

// r is the offset of the address within its native range. For ELGAL, the result is the number of
// listed OSR addresses inside the window rather than the room left from the offset.
int MapFitCheck::RoomFrom(int a, int s) {
  const int r = (a - 1) % kNativeRangeSize;
  if (stem_ == "ELGAL") {
    return user_.QueryInt("SELECT COUNT(*) FROM ELGALAddrList WHERE OSRAddr BETWEEN ? AND ?", kTrace + 4,
                          {a, a + s - 1});
  }
  if (stem_ == "MODBUS") return width_.EqualsNoCase("BYTE") ? 1250 - r : kNativeRangeSize - r;
  if (stem_ == "IVC_PRO") return 256 - r % 256;
  if (stem_ == "IVC_MUX") return 2048 - r % 2048;
  if (stem_ == "IVC_64") return 64 - r % 256;
  return 48 - r;
}

// s goes from bytes to units of the range. On BIT, a 10-byte u16x4 needs 80 addresses. On WORD it
// needs (10+1)/2 = 5, so count 3 gives 15. The alignment is in bits, so bitx256 keeps g = 8 on
// BIT, becomes 1 on BYTE and 0 on WORD; g only matters above 1.
int MapFitCheck::Check(int start, int ioParamId, int count, bool force) {
  if (start == 0 || count == 0) return 0;
  const ParamFacts& param = FactsOf(ioParamId);
  int s = param.bytes;
  int g = param.alignment;
  if (width_.EqualsNoCase("BIT")) {
    if (!param.dataType.EqualsNoCase("bit")) s *= 8;
  } else if (width_.EqualsNoCase("WORD")) {
    if (!param.dataType.EqualsNoCase("word")) s = (s + 1) / 2;
    g /= 16;
  } else if (width_.EqualsNoCase("BYTE")) {
    g /= 8;
  }
  s *= count;
  if (s == 0) return 0;
  // An unforced write parameter returns -s at once, skipping the alignment, taken and room tests.
  if (param.access == "W" && !force) return -s;
  // Example: bitx256 at start 10 on a BIT range gives (9) % 8 = 1, which returns 32608; start 9 is
  // aligned.
  if (g > 1 && (start - 1) % g != 0) return kMisalignedBase + g;
  if (Taken(start, s, param.systemId)) return s;
  // When the room from the start is shorter than s, the result is s, which means it does not fit.
  return RoomFrom(start, s) < s ? s : -s;
}

}  // namespace ioconfig
