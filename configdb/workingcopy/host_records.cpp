// The working copy's host units and host settings rows: adding them with their
// defaults and aliases, and reading a host's parameters and option bits
// (host_records.h).
#include "configdb/workingcopy/host_records.h"

#include <cctype>
#include <vector>

#include "configdb/workingcopy/model_ids.h"
#include "configdb/workingcopy/physical_ios.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/statements/nested_transaction.h"
#include "configdb/sql_helpers.h"
#include "configdb/workingcopy/temp_tables.h"
#include "configdb/text_utils.h"

namespace configdb {
namespace {

// Each statement in this file passes kTrace plus its own offset as its trace number.
constexpr unsigned kTrace = 91220;

// Keeps only names that pass IsPlainColumnName, because callers splice these names into SQL text.
// Any other name is dropped without notice.
std::vector<CString> CatalogueNames(sqlite3* catalogue, const char* sql, unsigned trace) {
  std::vector<CString> names;
  SqlRows rows(catalogue, sql, trace);
  while (rows.Next()) {
    CString name = rows.Text(0);
    if (IsPlainColumnName(name)) names.push_back(name);
  }
  return names;
}

}  // namespace

// Casting to unsigned char keeps std::isalnum defined for bytes above 127. Such bytes, spaces,
// quotes and brackets all reject the name.
bool IsPlainColumnName(const CString& name) {
  if (name.IsEmpty()) return false;
  for (char c : name.str()) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

int AddHostUnit(sqlite3* db, int systemId) {
  const CString system = IntToStr(systemId);
  const int type = GetSystemTypeId(db, systemId);
  const int existing = SqlQueryInt(db, "SELECT UnitID FROM TempBaseUnit WHERE IsHost = 1 AND SystemID = " + system,
                                   kTrace + 1);
  // A result of 0 is taken to mean the system has no host unit yet.
  if (existing != 0) return existing;
  // A new unit takes the highest UnitID plus one: with 41 as the highest, the host unit becomes
  // 42. Its ESN is the catalogue prefix followed by '0000'. When the catalogue has no host unit
  // joined to firmware for the system's type, no row is inserted, but the new id is still
  // returned.
  const int unitId = MaxUnitId(db) + 1;
  const CString unit = IntToStr(unitId);
  SqlExec(db,
          "INSERT INTO TempBaseUnit (UnitID, SystemID, UnitType, ESN, Description, Version, IsBase, IsTemplate, "
          "CanBeSAF, ScriptSupport, FirmwareName, FirmwareVersion, IsHost) SELECT " +
              unit + ", " + system +
              ", HostUnit.UnitType, HostUnit.ESNPrefix || '0000', HostUnit.Description, HostUnit.Version, 0, 0, 0, 0, "
              "FirmwareHost_View.Name, FirmwareHost_View.FirmwareVersion, 1 FROM SysDB.HostUnit INNER JOIN "
              "SysDB.FirmwareHost_View ON HostUnit.UnitType = FirmwareHost_View.UnitType AND HostUnit.Version = "
              "FirmwareHost_View.HostUnitVersion WHERE HostUnit.SupportSystemTypeID = " +
              IntToStr(type),
          kTrace + 2);
  // LIMIT 1 gives the unit exactly one card 0, even when the catalogue lists several host units
  // for the type.
  SqlExec(db,
          "INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType, Description, Version) SELECT 0, " + unit +
              ", 0, UnitType, Description, Version FROM SysDB.HostUnit WHERE SupportSystemTypeID = " + IntToStr(type) +
              " LIMIT 1",
          kTrace + 3);
  AddPhysicalIOs(db, 0, unitId);
  return unitId;
}

void SetHostDefaults(sqlite3* db, int hostId, const CString& paramName) {
  // The name is spliced into both the column list and a quoted literal, so only plain names go
  // through.
  if (!IsPlainColumnName(paramName)) return;
  CString upper = paramName;
  upper.MakeUpper();
  // The upper-cased name compared with upper(ParamName) makes the catalogue match ignore letter
  // case. The correlated subquery picks the default for the row's own BusType.
  SqlExec(db,
          "UPDATE TempHost SET " + paramName +
              " = (SELECT [Default] FROM SysDB.HostBusView WHERE upper(ParamName) = '" + upper +
              "' AND BusType = TempHost.BusType) WHERE HostID = " + IntToStr(hostId),
          kTrace + 4);
}

void CopyGlobalHostParam(sqlite3* db, int hostId, const CString& paramName) {
  if (!IsPlainColumnName(paramName)) return;
  const CString host = IntToStr(hostId);
  const CString others = "SELECT DISTINCT " + paramName +
                         " FROM TempHost WHERE SystemID = (SELECT SystemID FROM TempHost WHERE HostID = " + host +
                         ") AND BusType <> (SELECT BusType FROM TempHost WHERE HostID = " + host + ")";
  // The probe reader lives in its own block, so it has ended before the UPDATE runs. Without a row
  // on another bus, the column keeps its value.
  bool found = false;
  {
    SqlRows rows(db, others, kTrace + 5);
    found = rows.Next();
  }
  // When other buses hold different values, for example Speed 9600 and 19200, the scalar subquery
  // takes its first row.
  if (found) SqlExec(db, "UPDATE TempHost SET " + paramName + " = (" + others + " ) WHERE HostID = " + host, kTrace + 6);
}

int ApplyPredefAliases(sqlite3* db, int hostId) {
  const CString host = IntToStr(hostId);
  CString sql = "UPDATE TempHost SET ";
  // Pairs six columns: for i = 2 it writes "alias20000 = (SELECT alias2 ...)". A PreDef with no
  // matching mode row sets all six to NULL.
  for (int i = 0; i < 6; ++i) {
    const CString n = IntToStr(i);
    if (i > 0) sql += ", ";
    sql += "alias" + n + "0000 = (SELECT alias" + n +
           " FROM SysDB.MODBUS_PredefMode WHERE Mode = TempHost.PreDef LIMIT 1)";
  }
  sql += " WHERE HostID = " + host;
  SqlExec(db, sql, kTrace + 7);
  NestedTransaction transaction(db, {kTrace + 8, kTrace + 10, kTrace + 9, kTrace + 10});
  // A failed begin, or a non-zero result from CopyTempToTable after a rollback, gives 1; otherwise
  // the result is Commit's.
  if (!transaction.Began()) return 1;
  if (CopyTempToTable(db, "Host") != 0) {
    transaction.Rollback();
    return 1;
  }
  return transaction.Commit();
}

void CreateHostRecord(sqlite3* db, sqlite3* catalogue, int systemId, const CString& busType, int preDef,
                      int keepHost, const CString& esn) {
  const CString system = IntToStr(systemId);
  // A system and bus that already have a TempHost row (HostID 1 or more) are left untouched.
  if (SqlQueryInt(db, "SELECT HostID FROM TempHost WHERE SystemID = " + system + " AND BusType = ?", kTrace + 11,
                  {busType}) >= 1) {
    return;
  }
  const int hostId = MaxHostId(db) + 1;
  const CString host = IntToStr(hostId);
  const CString insert = "INSERT INTO TempHost (SystemID, HostID, BusType, PreDef, ESN) VALUES (" + system + ", " +
                         host + ", ?, " + IntToStr(preDef) + ", ?)";
  // An empty ESN is stored as NULL rather than bound as empty text.
  if (esn.IsEmpty()) {
    SqlExec(db, "INSERT INTO TempHost (SystemID, HostID, BusType, PreDef, ESN) VALUES (" + system + ", " + host +
                    ", ?, " + IntToStr(preDef) + ", NULL)",
            kTrace + 12, {busType});
  } else {
    SqlExec(db, insert, kTrace + 12, {busType, esn});
  }
  // PreDef is skipped here so that the value passed in stays in the row.
  for (const CString& name :
       CatalogueNames(catalogue, "SELECT ParamName FROM HostParams WHERE ParamName <> 'PreDef'", kTrace + 13)) {
    SetHostDefaults(db, hostId, name);
  }
  if (busType.EqualsNoCase("MODBUS")) ApplyPredefAliases(db, hostId);
  // Global parameters are copied after the defaults are set, so a value from another bus of the
  // system replaces the default.
  for (const CString& name : CatalogueNames(catalogue, "SELECT ParamName FROM HostParams WHERE Global = 1", kTrace + 14)) {
    CopyGlobalHostParam(db, hostId, name);
  }

  // A statement that cannot be read counts as "the row is there": nothing is
  // written on a guess.
  auto hasRow = [db](const CString& sql, const SqlParams& params) {
    SqlRows rows(db, sql, kTrace + 15, params);
    if (!rows.Prepared()) return true;
    return rows.Next();
  };
  const bool saved = hasRow("SELECT * FROM Systems WHERE SystemID = " + system, {});
  const bool inHost = hasRow("SELECT * FROM Host WHERE SystemID = " + system + " AND BusType = ?", {busType});
  // The row is written to Host only when the system is already saved in Systems, Host has no row
  // for this bus, and keepHost is 0. Because an unreadable probe counts as a row being there, a
  // failed query writes nothing.
  if (saved && !inHost && keepHost == 0) {
    SqlExec(db,
            "INSERT INTO Host (SystemID, HostID, BusType, BusID, SecondID, Interface, Speed, Parity, TxDelay, "
            "ErrorTimeOut, ErrorsReportID, ReverseBitOrder, RefreshRemotes, DoutDelay, HiResBattery, "
            "DisableTotaliserLogging, DisableEventLogging, DisableDataLogging, ReportDinPeriods, MaximumPeriod, "
            "CoilOffset, CoilOffset2, InputOffset, InputOffset2) SELECT " +
                system + ", " + host +
                ", ?, BusID, SecondID, Interface, Speed, Parity, TxDelay, ErrorTimeOut, ErrorsReportID, "
                "ReverseBitOrder, RefreshRemotes, DoutDelay, HiResBattery, DisableTotaliserLogging, "
                "DisableEventLogging, DisableDataLogging, ReportDinPeriods, MaximumPeriod, CoilOffset, CoilOffset2, "
                "InputOffset, InputOffset2 FROM TempHost WHERE hostid = " +
                host,
            kTrace + 16, {busType});
  }
}

void EnsureSystemHost(sqlite3* db, sqlite3* catalogue, const CString& systemName, const CString& busType) {
  const int systemId = GetSystemId(db, systemName);
  const CString bus =
      busType.IsEmpty() ? SqlQueryText(db, "SELECT BusType FROM TempSystems WHERE SystemName = ?", kTrace + 19, {systemName})
                        : busType;
  {
    SqlRows rows(db, "SELECT HostID, ESN FROM TempHost WHERE SystemID = " + IntToStr(systemId) + " AND BusType = ?",
                 kTrace + 20, {bus});
    // An existing row for the system and bus ends the call before anything is created.
    if (rows.Next()) return;
  }
  CreateHostRecord(db, catalogue, systemId, bus, 0, 0, CString());
}

// "Hosts" also passes, but "host" does not.
bool IsHostTreeItem(const CString& label) { return label.StartsWith("Host"); }

CString GetHostParam(sqlite3* db, int systemId, const CString& busType, const CString& paramName) {
  // A name that is not plain is never put into SQL and yields an empty text.
  if (!IsPlainColumnName(paramName)) return CString();
  return SqlQueryText(db,
                      "SELECT " + paramName + " FROM TempHost WHERE SystemID = " + IntToStr(systemId) +
                          " AND BusType = ?",
                      kTrace + 17, {busType});
}

int GetHostOptionBits(sqlite3* db, sqlite3* catalogue, int systemId, const CString& busType,
                      const CString& paramName) {
  CString value = GetHostParam(db, systemId, busType, paramName);
  // An empty Interface on any bus other than "MODBUS" is looked up as "RS485".
  if (value.IsEmpty() && paramName == "Interface" && busType != "MODBUS") value = "RS485";
  SqlRows rows(catalogue, "SELECT BitValue, Shift FROM HostOptionsView WHERE ParamName = ? AND Option = ?",
               kTrace + 18, {paramName, value});
  if (!rows.Next()) return -1;
  // The first matching option row gives the result: BitValue 2 with Shift 4 yields 32.
  return rows.Int(0) << rows.Int(1);
}

}  // namespace configdb
