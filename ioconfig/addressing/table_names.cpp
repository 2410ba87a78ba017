/*
 * Maps the catalogue's bus types to fixed stems by matching against a table, and builds each
 * derived table or column name from that stem. An unrecognised bus type yields an empty name,
 * which callers test before using it in SQL.
 */
#include "ioconfig/addressing/table_names.h"

#include "configdb/workingcopy/host_records.h"

namespace ioconfig {
namespace {

struct KnownBus {
  const char* busType;
  const char* stem;
};

// Searched in order for the first case-insensitive match, so the bus text from the data never
// reaches the returned name.
constexpr KnownBus kKnownBuses[] = {
    {"MODBUS", "MODBUS"}, {"IVC MUX", "IVC_MUX"}, {"IVC PRO", "IVC_PRO"},
    {"IVC 64", "IVC_64"}, {"ELGAL", "ELGAL"},     {"Parallel Controller", "Parallel_Controller"},
};

}  // namespace

CString BusStem(const CString& busType) {
  for (const KnownBus& bus : kKnownBuses) {
    if (busType.EqualsNoCase(bus.busType)) return bus.stem;
  }
  return CString();
}

CString BusColumn(const CString& busType) {
  CString column = BusStem(busType);
  if (column.IsEmpty()) return column;
  // For example, "IVC_MUX" becomes "[IVC MUX]". The brackets let the blank stand in an SQL column
  // name.
  column.Replace('_', ' ');
  return "[" + column + "]";
}

CString AddrListTable(const CString& busType) {
  const CString stem = BusStem(busType);
  // ELGAL has a stem but no AddrList table.
  if (stem.IsEmpty() || stem == "ELGAL") return CString();
  return stem + "AddrList";
}

CString MapTable(const CString& busType) {
  const CString stem = BusStem(busType);
  return stem.IsEmpty() ? CString() : "Temp" + stem + "Map";
}

CString RangeTableName(const CString& busType, const CString& dataType, const CString& access) {
  const CString stem = BusStem(busType);
  if (stem.IsEmpty()) return CString();
  if (dataType != "BIT" && dataType != "BYTE" && dataType != "WORD") return CString();
  if (access != "W" && access != "R") return CString();
  return stem + "_" + dataType + "_" + access;
}

bool IsTableName(const CString& name) {
  const int dot = name.Find('.');
  // Only the first dot splits the name, and each side must pass the column-name check on its own.
  if (dot < 0) return configdb::IsPlainColumnName(name);
  return configdb::IsPlainColumnName(name.Left(dot)) && configdb::IsPlainColumnName(name.Mid(dot + 1));
}

}  // namespace ioconfig
