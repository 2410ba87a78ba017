/*
 * Dumps every row of one system as sorted text lines in which ids are replaced by keys of what
 * they name, so that copies with renumbered ids compare equal. DumpSystem finds the system's id by
 * name and builds a WITH clause of unit, card, I/O and parameter keys. Its add lambda then appends
 * one SELECT per existing table, and all of them are joined by UNION ALL into a single query run
 * through QueryRows. Joined builds the SQL for a row's values, and KeyOf builds the SQL for a key
 * in place of an id.
 */
#include "tests/support/userdb/system_dump.h"

#include <sqlite3.h>

#include <algorithm>

#include "tests/support/userdb/query.h"

namespace testsupport::userdb {
namespace {

// Each expression quoted, joined by "|".
std::string Joined(const std::vector<std::string>& expressions) {
  // Example: {"a", "b"} becomes quote(a) || '|' || quote(b), so NULL shows as NULL and texts show
  // in single quotes.
  std::string joined;
  for (const std::string& e : expressions) {
    if (!joined.empty()) joined += " || '|' || ";
    joined += "quote(" + e + ")";
  }
  return joined;
}

// A reference by id shown as the key of what it names; an id that names
// nothing of the system shows as "outside".
std::string KeyOf(const std::string& idExpression, const std::string& keys, const std::string& keyId) {
  // NULL stays NULL, and an id of zero or below shows as the number itself. Otherwise the key of
  // the keys row whose keyId matches is shown, or 'outside' when no row of this system matches.
  // Example: a ParentID of 5 with no unit 5 in the system shows as 'outside'.
  return "CASE WHEN " + idExpression + " IS NULL THEN NULL WHEN " + idExpression + " <= 0 THEN " + idExpression +
         " ELSE COALESCE((SELECT k FROM " + keys + " AS r WHERE r." + keyId + " = " + idExpression +
         "), 'outside') END";
}

}  // namespace

std::vector<std::string> DumpSystem(sqlite3* db, const std::string& systemName, bool working) {
  // T prefixes every table name, so a working dump reads TempSystems, TempIOs and the other Temp
  // tables.
  const std::string T = working ? "Temp" : "";
  std::vector<std::string> dump;
  std::string quotedName = "'";
  // Single quotes are doubled for the SQL literal, so a'b becomes 'a''b'.
  for (char c : systemName) quotedName += c == '\'' ? std::string("''") : std::string(1, c);
  quotedName += "'";
  const long long id = QueryInt(db, "SELECT SystemID FROM " + T + "Systems WHERE SystemName = " + quotedName);
  // An id of 0 is taken as no such system and gives an empty dump.
  if (id == 0) return dump;
  const std::string S = std::to_string(id);

  // u keys a unit by its quoted ESN and description. c appends '#' and the card number. i appends
  // the card number, or '?' when the I/O's card is not found, then '.' and the I/O number. p
  // appends ':' and the parameter name. Example: ESN E1, description Base, card 1, I/O 3 and
  // parameter Value give 'E1'/'Base'#1.3:Value.
  const std::string keys =
      "WITH u AS (SELECT UnitID, quote(ESN) || '/' || quote(Description) AS k FROM " + T + "BaseUnit WHERE SystemID = " +
      S + "), c AS (SELECT x.CardID, x.UnitID, u.k || '#' || x.CardNumber AS k FROM " + T +
      "Cards AS x JOIN u ON x.UnitID = u.UnitID), i AS (SELECT x.IOID, u.k || '#' || IFNULL((SELECT CardNumber FROM " +
      T + "Cards AS y WHERE y.CardID = x.CardID AND y.UnitID = x.UnitID), '?') || '.' || x.IONumber AS k FROM " + T +
      "IOs AS x JOIN u ON x.UnitID = u.UnitID), p AS (SELECT x.IOParamID, i.k || ':' || x.ParamName AS k FROM " + T +
      "IOParams AS x JOIN i ON x.IOID = i.IOID) ";
  // Every table's rows come from one statement, so that the keys above are
  // worked out once and not again for each table (on a large system they
  // cost far more than the rows themselves).
  std::string selects;
  auto add = [&](const std::string& table, const std::vector<std::string>& columns, const std::string& from) {
    // Tables missing from this database are skipped, so the query never names a table that is not
    // there.
    if (!TableExists(db, T + table)) return;
    if (!selects.empty()) selects += " UNION ALL ";
    // Each row starts with its table name and a bar, so the sort below groups rows by table.
    selects += "SELECT '" + table + "|' || " + Joined(columns) + " FROM " + from;
  };
  // This filter serves tables that carry SystemID themselves; the other tables are limited to the
  // system by their joins to u, c, i or p.
  const std::string own = " WHERE SystemID = " + S;

  add("Systems",
      {"SystemName", "BusType", "Description", "LastModifyTime", "Playback", "LastProgSysName", "LastProgSysLMT",
       "LastProgDateTime", "LastProgHostESN", "SystemTypeID"},
      T + "Systems" + own);
  add("BaseUnit",
      {"u.k", "UnitType", "Version", KeyOf("x.ParentID", "u", "UnitID"), "RouteGroupNum", "IsBase", "CanBeSAF",
       "FirmwareName", "FirmwareVersion", "RadioPower", "ScriptSupport", "CreatedBy", "IsTemplate", "IsHost", "W2sID"},
      T + "BaseUnit AS x JOIN u ON x.UnitID = u.UnitID");
  add("Cards", {"c.k", "CardType", "Description", "Version"},
      T + "Cards AS x JOIN c ON x.CardID = c.CardID AND x.UnitID = c.UnitID");
  add("IOs",
      {"i.k", "IOName", "IOType", "Description", "Version", "AllowRename",
       "CASE WHEN x.TemplateID IS NULL THEN NULL ELSE COALESCE((SELECT TemplateName FROM " + T +
           "Templates AS t WHERE t.TemplateID = x.TemplateID), 'outside') END"},
      T + "IOs AS x JOIN i ON x.IOID = i.IOID");
  add("IOParams",
      {"p.k", "DataType", "Access", "Storage", "Value", "Description", KeyOf("x.TargetIOID", "i", "IOID"),
       "TargetIOParam"},
      T + "IOParams AS x JOIN p ON x.IOParamID = p.IOParamID");
  // Each bus family has a map table and a direct-map table. IVC_MUX adds Channel to the map
  // columns, and ELGAL shows its card as slot and type instead of an id.
  for (const char* bus : {"MODBUS", "IVC_MUX", "IVC_PRO", "IVC_64", "ELGAL", "Parallel_Controller"}) {
    const std::string map = std::string(bus) + "Map";
    std::vector<std::string> columns = {"p.k", "Access", "ADDR"};
    if (map == "IVC_MUXMap") columns = {"p.k", "Access", "Channel", "ADDR"};
    if (map == "ELGALMap") {
      columns = {"p.k", "Access",
                 "(SELECT Slot || '/' || CardType FROM " + T + "ELGALCards AS e WHERE e.CardID = x.CardID)", "IOType",
                 "Unit", "ADDR"};
    }
    add(map, columns, T + map + " AS x JOIN p ON x.IOParamID = p.IOParamID");
    const std::string direct = std::string(bus) + "DirectMap";
    // A direct map row is reached through its source parameter, and its target is shown by key.
    add(direct, {"p.k", KeyOf("x.ToIOParamID", "p", "IOParamID")},
        T + direct + " AS x JOIN p ON x.FromIOParamID = p.IOParamID");
  }
  add("DirectMapping", {"p.k", KeyOf("x.ToIOParamID", "p", "IOParamID")},
      T + "DirectMapping AS x JOIN p ON x.FromIOParamID = p.IOParamID");
  add("ELGALCards", {"Slot", "CardType"}, T + "ELGALCards" + own);
  add("Playback", {"i.k", "Addr"}, T + "Playback AS x JOIN i ON x.IOID = i.IOID");
  add("RouteCycles", {"Cycle", "Optimisation"}, T + "RouteCycles" + own);
  add("Host",
      {"ESN", "BusType", "BusID", "SecondID", "Interface", "Speed", "Parity", "TxDelay", "ErrorTimeOut",
       "ErrorsReportID", "ReverseBitOrder", "RefreshRemotes", "DoutDelay", "HiResBattery", "DisableTotaliserLogging",
       "DisableEventLogging", "Active", "PreDef", "alias00000", "alias10000", "alias20000", "alias30000", "alias40000",
       "alias50000", "MODBUSPredefMode", "MaximumPeriod", "ReportDinPeriods", "DisableDataLogging", "CoilOffset",
       "CoilOffset2", "InputOffset", "InputOffset2"},
      T + "Host" + own);
  add("W2SHost",
      {"MaxRTUID", "CommSlots", "CommBitWidth", "ClearDelay", "Stagger", "StaggerRate", "TripCurrent", "TripPeriod"},
      T + "W2SHost" + own);
  add("RadioSetting", {"Region", "Frequency", "BandWidth", "Offset", "Power", "NetworkID"}, T + "RadioSetting" + own);
  add("UnitSetting", {"u.k", "SettingItemID", "SettingValue", "CardNumber", "IONumber"},
      T + "UnitSetting AS x JOIN u ON x.UnitID = u.UnitID");
  add("Templates", {"TemplateName", "TemplateType", "Description", "Version", "Variation"}, T + "Templates" + own);
  add("TemplateParams",
      {"t.TemplateName", "x.TemplateParamID", "x.ParamName", "x.DataType", "x.Access", "x.Storage", "x.Value",
       "x.Description"},
      T + "TemplateParams AS x JOIN " + T + "Templates AS t ON x.TemplateID = t.TemplateID AND t.SystemID = " + S);
  add("Automap", {"Description", "OsrRange", "StartAddr", "Allocate", "MapOrder", "Flags"}, T + "Automap" + own);
  // When no table exists, selects is empty and the query is skipped, giving an empty dump.
  if (!selects.empty()) dump = QueryRows(db, keys + selects);
  // Sorting makes the order of the dump independent of UNION ALL and of row ids.
  std::sort(dump.begin(), dump.end());
  return dump;
}

}  // namespace testsupport::userdb
