// The manifest of a system's bit addresses and mapped DI/DO points (manifest.h).
#include "ioconfig/transfer/export/manifest.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/buses/ivc_mux_numbering.h"
#include "ioconfig/addressing/table_names.h"
#include "platform/files.h"

namespace ioconfig {
namespace {

using configdb::IntToStr;

// Base trace code for this file's queries; each query adds its own offset.
constexpr unsigned kTrace = 74260;

// The defaults make BETWEEN 0 AND -1, which matches no address when the catalogue has no range for
// the bus.
struct BitRange {
  int start = 0;
  int end = -1;  // empty until the catalogue gives one
};

// The bus's bit range of one access, cut to its first `count` addresses.
BitRange ReadBitRange(sqlite3* catalogue, const CString& busType, const char* access, int count) {
  BitRange range;
  // Only the first row, the lowest Start, is used, matched on the bus type without regard to case.
  configdb::SqlRows rows(catalogue,
                         "SELECT Start, End FROM MapAddressRangeView WHERE upper(BusType) = upper(?) AND DataType = "
                         "'BIT' AND Access = ? ORDER BY Start",
                         kTrace, {busType, access});
  if (rows.Next()) {
    range.start = rows.Int(0);
    // For example, Start 1, End 10000 and count 2560 give end 2560. A count of 0 gives end = start
    // - 1, an empty range.
    range.end = std::min(rows.Int(1), range.start + count - 1);
  }
  return range;
}

// For example, "IVC MUX" gives "IVC". A type with no blank, such as "MODBUS", gives "".
CString FirstWord(const CString& busType) {
  const int blank = busType.Find(" ");
  return blank < 0 ? CString() : busType.Left(blank);
}

// Every manifest line ends with CR LF.
void AddLine(std::string& text, const CString& line) { text += line.str() + "\r\n"; }

void WriteAddressLists(std::string& text, const ManifestRequest& request) {
  const CString list = AddrListTable(request.busType);
  // A bus with no address-list table writes no address lines at all.
  if (list.IsEmpty()) return;
  const CString word = FirstWord(request.busType);
  // IVC MUX lists every row of its list, outputs first and then inputs. It is not cut to count or
  // to a catalogue range, and each row shows its channel and its point derived from the address.
  if (BusStem(request.busType) == "IVC_MUX") {
    for (const char* access : {"W", "R"}) {
      configdb::SqlRows rows(request.db.user,
                             "SELECT Channel, Address, Name FROM " + list + " WHERE Access = ? ORDER BY Address, Channel",
                             kTrace + 1, {access});
      while (rows.Next()) {
        AddLine(text, word + " " + rows.Text(0) + (access[0] == 'W' ? " Output " : " Input ") +
                          CString::Printf("%3d", IvcMuxPointOf(rows.Int(1))) + " = " + rows.Text(2));
      }
    }
    return;
  }
  // Parallel-controller lines start with the bus's first word; the other buses use the whole bus
  // type.
  const CString lead = BusStem(request.busType) == "Parallel_Controller" ? word : request.busType;
  const BitRange out = ReadBitRange(request.db.catalogue, request.busType, "W", request.count);
  const BitRange in = ReadBitRange(request.db.catalogue, request.busType, "R", request.count);
  for (const auto& [access, range, label] :
       {std::tuple{"W", out, " Output "}, std::tuple{"R", in, " Input "}}) {
    configdb::SqlRows rows(request.db.user,
                           "SELECT Address, Name FROM " + list + " WHERE Access = ? AND Address BETWEEN ? AND ? "
                           "ORDER BY Address",
                           kTrace + 2, {access, IntToStr(range.start), IntToStr(range.end)});
    while (rows.Next()) {
      // Output numbers are the raw addresses. Inputs are counted from 1 within the read range:
      // with start 10001, address 10005 prints as 5.
      const int number = access[0] == 'W' ? rows.Int(0) : rows.Int(0) - range.start + 1;
      AddLine(text, lead + label + CString::Printf("%3d", number) + " = " + rows.Text(1));
    }
  }
}

// Where the parameter is mapped on the bus; 0 when it is not.
int MappedAddress(sqlite3* user, const CString& mapTable, int ioParamId) {
  if (mapTable.IsEmpty()) return 0;
  // When a parameter has several mapped rows, the one with the lowest ID gives the address.
  return configdb::SqlQueryInt(user, "SELECT ADDR FROM " + mapTable + " WHERE IOParamID = ? AND ADDR > 0 ORDER BY ID",
                               kTrace + 3, {IntToStr(ioParamId)});
}

// Lists one line for each DI 'value' and each DO 'desired' parameter of the card, in table
// insertion order. Each line shows where the parameter is mapped, or "Unused".
void WriteCardIos(std::string& text, const ManifestRequest& request, int unitId, int cardId) {
  const CString map = MapTable(request.busType);
  const CString word = FirstWord(request.busType);
  const bool mux = BusStem(request.busType) == "IVC_MUX";
  const bool modbus = BusStem(request.busType) == "MODBUS";
  configdb::SqlRows rows(request.db.user,
                         "SELECT i.IONumber, i.IOType, p.IOParamID FROM TempIOs i JOIN TempIOParams p ON p.IOID = "
                         "i.IOID WHERE i.UnitID = ? AND i.CardID = ? AND ((i.IOType = 'DI' AND p.ParamName = 'value') "
                         "OR (i.IOType = 'DO' AND p.ParamName = 'desired')) ORDER BY i.rowid, p.rowid",
                         kTrace + 4, {IntToStr(unitId), IntToStr(cardId)});
  while (rows.Next()) {
    const bool input = rows.Text(1) == "DI";
    CString line = "I/O " + rows.Text(0) + " [" + rows.Text(1) + "] = ";
    const int address = MappedAddress(request.db.user, map, rows.Int(2));
    if (address == 0) {
      line += "Unused";
    } else if (mux) {
      // The program's one MUX numbering gives channel and point of either block.
      line += word + IntToStr(IvcMuxChannelOf(address)) + (input ? " Input " : " Output ") +
              IntToStr(IvcMuxPointOf(address));
    } else {
      // Inputs off MODBUS lose their 10000 offset, so 10012 prints as 12. MODBUS inputs keep
      // 10012.
      line += word + (input ? " Input " : " Output ") + IntToStr(input && !modbus ? address - 10000 : address);
    }
    AddLine(text, line);
  }
}

void WriteUnit(std::string& text, const ManifestRequest& request, int unitId, const CString& esn) {
  AddLine(text, "Unit " + esn);
  std::vector<std::pair<int, CString>> cards;
  {
    // The cards are read into a vector and this statement is finished before WriteCardIos runs its
    // own queries for each card.
    configdb::SqlRows rows(request.db.user,
                           "SELECT CardID, CardNumber, CardType FROM TempCards WHERE UnitID = ? ORDER BY CardNumber",
                           kTrace + 5, {IntToStr(unitId)});
    while (rows.Next()) cards.emplace_back(rows.Int(0), "Card " + rows.Text(1) + " - " + rows.Text(2));
  }
  for (const auto& [cardId, heading] : cards) {
    AddLine(text, heading);
    WriteCardIos(text, request, unitId, cardId);
  }
}

}  // namespace

std::string WriteManifest(const ManifestRequest& request, CString* problem) {
  // The name gets "_<date>.TXT" and passes MakeFileNameSafe. An empty joined path means the name
  // could not be used in the folder, and nothing is written.
  const std::string file = request.systemName.str() + "_" + request.date + ".TXT";
  const std::string path = platform::JoinInside(request.folder, platform::MakeFileNameSafe(file));
  if (path.empty()) {
    if (problem != nullptr) *problem = "The manifest name \"" + CString(file) + "\" cannot be used.";
    return "";
  }
  const int systemId = configdb::GetSystemId(request.db.user, request.systemName);
  std::string text;
  AddLine(text, "Tavix " + FirstWord(request.busType) + " config");
  WriteAddressLists(text, request);
  AddLine(text, "");
  AddLine(text, "Network 1");
  const CString sys = IntToStr(systemId);
  std::vector<std::pair<int, CString>> units;
  CString baseEsn;
  {
    // Network 1 holds only the first base unit by rowid. If there is none, baseEsn stays "" and
    // the Network 2 heading ends in "Unit )".
    configdb::SqlRows base(request.db.user,
                           "SELECT UnitID, ESN FROM TempBaseUnit WHERE SystemID = ? AND IsBase = 1 ORDER BY rowid",
                           kTrace + 6, {sys});
    if (base.Next()) {
      baseEsn = base.Text(1);
      units.emplace_back(base.Int(0), baseEsn);
    }
  }
  for (const auto& [unitId, esn] : units) WriteUnit(text, request, unitId, esn);
  AddLine(text, "Network 2 (from Network 1, Unit " + baseEsn + ")");
  units.clear();
  {
    // Network 2 holds every other unit of the system except templates. A NULL IsBase or IsTemplate
    // counts as 0, so such units are listed.
    configdb::SqlRows others(request.db.user,
                             "SELECT UnitID, ESN FROM TempBaseUnit WHERE SystemID = ? AND IFNULL(IsBase, 0) = 0 AND "
                             "IFNULL(IsTemplate, 0) = 0 "
                             "ORDER BY rowid",
                             kTrace + 7, {sys});
    while (others.Next()) units.emplace_back(others.Int(0), others.Text(1));
  }
  for (const auto& [unitId, esn] : units) WriteUnit(text, request, unitId, esn);
  AddLine(text, "End");
  // The whole text is written in one call; on failure the path is named in problem and "" is
  // returned.
  if (!platform::WriteFileAtomic(path, text)) {
    if (problem != nullptr) *problem = "Cannot create the manifest " + CString(path) + ".";
    return "";
  }
  return path;
}

}  // namespace ioconfig
