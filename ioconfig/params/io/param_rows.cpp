// The parameter list of one I/O as the IO Configuration dialog shows it (param_rows.h).
#include "ioconfig/params/io/param_rows.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/buses/ivc_mux_numbering.h"
#include "ioconfig/addressing/table_names.h"
#include "ioconfig/params/io/param_display.h"
#include "ioconfig/params/io/param_lookups.h"

namespace ioconfig {
namespace {

// Base of the numbers passed with this file's statements, each query adding its own offset.
constexpr unsigned kTrace = 52200;

using configdb::IntToStr;

// Columns 0 to 7 of every query: name, value, description, storage, target IOID, target parameter,
// IOParamID and catalogue unit; LoadParamRows reads them by these indexes.
const CString kCommonColumns =
    "SELECT DISTINCT TempIOParams.ParamName, TempIOParams.Value, TempIOParams.Description, TempIOParams.Storage, "
    "TempIOParams.TargetIOID, TempIOParams.TargetIOParam, TempIOParams.IOParamID, IOParameters_View.Unit";
// Type, version and name together pick the catalogue row of the I/O's own version, which supplies
// the unit and the order.
const CString kCatalogueJoin =
    " JOIN SysDB.IOParameters_View ON IOParameters_View.IOType = TempIOs.IOType AND IOParameters_View.IOVersion = "
    "TempIOs.Version AND TempIOParams.ParamName = IOParameters_View.ParamName";

// Columns from index 8 on, by bus.
CString RowsSql(const CString& stem) {
  const CString from = " FROM TempIOParams ";
  const CString ioJoin = " JOIN TempIOs ON TempIOParams.IOID = TempIOs.IOID";
  const CString where = " WHERE TempIOParams.IOID = ? ORDER BY IOParameters_View.IOParamID";
  // ELGAL adds Addr (8), CardType (9), Slot (10) and the map's Unit (11); the outer joins keep
  // parameters without a catalogue row or mapping.
  if (stem == "ELGAL") {
    return kCommonColumns + ", TempELGALMap.Addr, TempELGALCards.CardType, TempELGALCards.Slot, TempELGALMap.Unit" +
           from + "LEFT OUTER" + ioJoin + " LEFT OUTER" + kCatalogueJoin +
           " LEFT OUTER JOIN TempELGALMap ON TempIOParams.IOParamID = TempELGALMap.IOParamID LEFT OUTER JOIN "
           "TempELGALCards ON TempELGALMap.CardID = TempELGALCards.CardID" +
           where + ", TempELGALCards.Slot, TempELGALMap.Unit, TempELGALMap.Addr";
  }
  // IVC_MUX adds Addr (8) and Channel (9), again keeping unmapped parameters through outer joins.
  if (stem == "IVC_MUX") {
    return kCommonColumns + ", TempIVC_MUXMap.Addr, TempIVC_MUXMap.Channel" + from + "LEFT OUTER" + ioJoin +
           " LEFT OUTER" + kCatalogueJoin +
           " LEFT OUTER JOIN TempIVC_MUXMap ON TempIOParams.IOParamID = TempIVC_MUXMap.IOParamID" + where +
           ", TempIVC_MUXMap.Channel, TempIVC_MUXMap.Addr";
  }
  // An unknown bus has no map table: its rows show no address.
  const CString map = stem.IsEmpty() ? CString() : MapTable(stem);
  // NULL holds column 8 in place, so offset, condition and value stay at 9, 10 and 11 with or
  // without a map table.
  const CString mapColumn = map.IsEmpty() ? CString(", NULL") : ", " + map + ".Addr";
  const CString mapJoin =
      map.IsEmpty() ? CString() : " LEFT OUTER JOIN " + map + " ON TempIOParams.IOParamID = " + map + ".IOParamID";
  // Here the I/O and catalogue joins are INNER, so parameters without a catalogue row are dropped;
  // IOValuesView matches the stored value, leaving 9 to 11 NULL when the catalogue lists no such
  // value.
  return kCommonColumns + mapColumn + ", IOValuesView.MODBUSOffset, IOValuesView.Condition, IOValuesView.Value" + from +
         "INNER" + ioJoin + mapJoin + " INNER" + kCatalogueJoin +
         " LEFT OUTER JOIN SysDB.IOValuesView ON IOValuesView.IOType = TempIOs.IOType AND IOValuesView.Version = "
         "TempIOs.Version AND IOValuesView.ParamName = TempIOParams.ParamName AND IOValuesView.Value = "
         "TempIOParams.Value" +
         where;
}

}  // namespace

// Indexes 0 to 3 name their fields; any other index, kColMapAddress among them, gives mapAddress.
const CString& ParamRow::Column(int column) const {
  switch (column) {
    case kColName: return name;
    case kColValue: return value;
    case kColUnit: return unit;
    case kColDescription: return description;
    default: return mapAddress;
  }
}

CString& ParamRow::Column(int column) {
  // The mutable overload reuses the const switch; the reference it returns is to a field of this
  // non-const row.
  return const_cast<CString&>(static_cast<const ParamRow&>(*this).Column(column));
}

CString PortConfigOf(const std::vector<ParamRow>& rows, sqlite3* user, int ioId) {
  for (const ParamRow& row : rows) {
    // During loading `rows` holds only the rows already read, so a 'port_cfg' listed later is not
    // found yet and the stored value is used.
    if (row.name.EqualsNoCase("port_cfg")) return row.value;
  }
  return configdb::SqlQueryText(user, "SELECT Value FROM TempIOParams WHERE IOID = ? AND ParamName = 'port_cfg'",
                                kTrace + 2, {IntToStr(ioId)});
}

std::vector<ParamRow> LoadParamRows(const ParamRowsSource& source) {
  std::vector<ParamRow> rows;
  // The bus stem picks both the SQL shape and the map address layout; `general` covers every stem
  // but the two with their own columns.
  const CString stem = BusStem(BusTypeOfIo(source.user, source.ioId));
  const bool general = stem != "ELGAL" && stem != "IVC_MUX";
  // Stays -1 until a 'function' row passes; only an 'addr' row read after it, in IOParamID order,
  // gets decorated.
  int functionOffset = -1;
  configdb::SqlRows result(source.user, RowsSql(stem), kTrace + 3, {IntToStr(source.ioId)});
  while (result.Next()) {
    ParamRow row;
    row.name = result.Text(0);
    const CString stored = result.Text(1);
    CString shown = stored;
    // Only values stored in EE that the catalogue lists for this parameter are looked up for a
    // description.
    if (result.Text(3) == "EE" && CatalogueListsValue(source.catalogue, row.name, stored)) {
      const CString description =
          DescriptionOfValue(source.user, source.catalogue, stored, row.name, source.ioId, source.headIoId);
      // Without a description that applies the stored value is shown, so
      // that saving the row unchanged keeps it.
      if (!description.IsEmpty()) shown = description;
    }
    row.value = shown + RealValueSuffix(source.ioTypeDescription, row.name, shown,
                                        PortConfigOf(rows, source.user, source.ioId));
    row.description = result.Text(2);
    if (general) {
      // Column 11 is set only when the stored value matched a catalogue row; when that row's
      // condition fails, the row is kept with its shown value but no decoration, map address,
      // target text or unit.
      const bool listed = !result.IsNull(11);
      if (listed && !ConditionHolds(source.user, result.Text(10), source.ioId, source.headIoId)) {
        rows.push_back(row);
        continue;
      }
      // Column 9 is the catalogue MODBUS offset of the function's current value.
      if (row.name.EqualsNoCase("function")) functionOffset = result.Int(9);
      if (row.name.EqualsNoCase("addr") && functionOffset >= 0) {
        // The stored value is parsed with atoi, so a text that is no number counts as address 0.
        row.value = DecorateAddress(shown, std::atoi(stored.GetString()), functionOffset);
      }
      row.mapAddress = FormatMapAddress(stem, {result.Text(8), "", "", "", ""});
    } else if (stem == "IVC_MUX") {
      // The map keeps absolute list addresses; the column shows the point on its channel.
      const int point = result.IsNull(8) ? 0 : IvcMuxPointOf(result.Int(8));
      // A NULL or non-positive point falls back to the map's raw address text.
      const CString addr = point > 0 ? IntToStr(point) : result.Text(8);
      row.mapAddress = FormatMapAddress(stem, {addr, result.Text(9), "", "", ""});
    } else {
      // ELGAL's address parts: address, an empty second part, card type, slot and the map's unit.
      row.mapAddress = FormatMapAddress(stem, {result.Text(8), "", result.Text(9), result.Text(10), result.Text(11)});
    }
    // A target parameter replaces the whole shown value, suffix and decoration included, with the
    // target text, which can be "".
    if (!result.Text(5).IsEmpty()) row.value = FormatTargetText(source.user, result.Int(4), result.Text(5));
    CString unit = result.Text(7);
    // Leading blanks of the catalogue unit are dropped.
    unit.TrimLeft(" ");
    row.unit = unit;
    rows.push_back(row);
  }
  return rows;
}

}  // namespace ioconfig
