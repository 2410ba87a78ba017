/*
 * Services that each do one job on a database held in a DbConnectionSet: listing country and radio
 * schemes from the catalogue, storing which system was last programmed, matching saved systems
 * against a last-programmed query, and copying the last-programmed columns between working copies.
 * The first three open their own database and close it on every return after a successful open, so
 * they leave no connection open for the caller. RecordLastProgrammed adds the LastProg columns
 * that older databases lack before it writes them. A failed open gives -1, and a row query that
 * cannot be prepared gives -2.
 */
#include "configdb/main_services.h"

#include <sqlite3.h>

#include <cstring>
#include <strings.h>

#include "configdb/db_connections.h"

namespace configdb {

namespace {

constexpr unsigned kTrace = 11200;
// Read-write, and the connection stays open for the caller.
constexpr int kServiceOpenFlags = 0x40002;

std::string Str(const CString& s) { return s.str(); }

// Nulls the pointer after closing so that later checks of currentUser see the connection as
// closed.
void CloseUser(DbConnectionSet& set) {
  if (set.currentUser) sqlite3_close_v2(set.currentUser);
  set.currentUser = nullptr;
}

void CloseCatalogue(DbConnectionSet& set) {
  // Also releases the catalogue file's lock and removes the file again, as
  // the configuration tool does when it closes.
  set.CloseAllDatabases();
}

// The columns that older databases lack are added before they are written.
void EnsureLastProgColumns(sqlite3* db) {
  static const char* const kColumns[][2] = {{"LastProgSysName", "CHAR(20)"},
                                            {"LastProgSysLMT", "CHAR(20)"},
                                            {"LastProgDateTime", "DATETIME"},
                                            {"LastProgHostESN", "CHAR(20)"}};
  for (const auto& c : kColumns)
    if (!ColumnExists(db, "Systems", c[0])) AddColumn(db, "Systems", c[0], c[1]);
}

int CompareText(const std::string& a, const std::string& b) { return std::strcmp(a.c_str(), b.c_str()); }

}  // namespace

// Opens the catalogue, always fills in the highest country and radio scheme ids, then reads up to
// `maximum` rows matching `condition`. `condition` is SQL pasted after the view name, and its
// placeholders are filled from `params`. Returns the number of rows read. A maximum of 0 asks only
// for the two ids and returns 0.
int LoadCountrySchemes(DbConnectionSet& set, const std::string& condition, const SqlParams& params, int maximum,
                       CountrySchemeResult& out) {
  if (set.OpenSystemDatabase() != 0) return -1;
  sqlite3* db = set.catalogue;
  out.rows.clear();
  out.maxCountrySchemeId = SqlQueryInt(db, "SELECT MAX(CountrySchemeID) AS ID FROM CountrySchemes_View", kTrace + 1);
  out.maxRadioSchemeId = SqlQueryInt(db, "SELECT MAX(RadioSchemeID) AS ID FROM CountrySchemes_View", kTrace + 2);
  if (maximum == 0) {
    CloseCatalogue(set);
    return 0;
  }
  const int total =
      SqlQueryInt(db, ("SELECT COUNT(*) FROM CountrySchemes_View " + condition).c_str(), kTrace + 3, params);
  int result = 0;
  {
    SqlRows rows(db,
                 ("SELECT CountrySchemeID,OTAAbbrev,CountryName,CountrySchemeName,Cobs, RadioSchemeID,Abbrev,"
                  "SchemeName,PowerMax,FreqMin,FreqMax,FreqSpace FROM CountrySchemes_View " +
                  condition)
                     .c_str(),
                 kTrace + 4, params);
    if (!rows.Prepared()) {
      CloseCatalogue(set);
      return -2;
    }
    // When the highest country scheme id is below the requested maximum, the limit becomes total +
    // 1, so every matching row is read. For example, maximum 500, highest id 120 and 80 matching
    // rows give a limit of 81, and all 80 rows are read.
    if (out.maxCountrySchemeId < maximum) maximum = total + 1;
    while (result < maximum && rows.Next()) {
      CountryScheme s;
      s.countrySchemeId = rows.Int(0);
      s.otaAbbrev = Str(rows.Text(1));
      s.countryName = Str(rows.Text(2));
      s.countrySchemeName = Str(rows.Text(3));
      s.cobs = rows.Int(4);
      s.radioSchemeId = rows.Int(5);
      s.abbrev = Str(rows.Text(6));
      s.schemeName = Str(rows.Text(7));
      s.powerMax = rows.Int(8);
      s.freqMin = rows.Int(9);
      s.freqMax = rows.Int(10);
      s.freqSpace = rows.Int(11);
      out.rows.push_back(std::move(s));
      ++result;
    }
  }
  CloseCatalogue(set);
  return result;
}

// Returns -1 when the database cannot be opened or the system name is unknown. Otherwise it
// returns SqlExec's result: 0 for a stored record, 1 for a failed update.
int RecordLastProgrammed(DbConnectionSet& set, const std::string& hostEsn, const std::string& systemName,
                         const std::string& modifyStamp) {
  if (set.OpenDefaultUserDatabase(kServiceOpenFlags) != 0 || !set.currentUser) return -1;
  sqlite3* db = set.currentUser;
  // Must run before the UPDATE below, which names the four columns that older databases lack.
  EnsureLastProgColumns(db);
  const int id = SqlQueryInt(db, "SELECT SystemID FROM Systems WHERE SystemName = ?", kTrace + 10,
                             {CString(systemName.c_str())});
  if (id < 1) {
    CloseUser(set);
    return -1;
  }
  const int result = SqlExec(db,
                             ("UPDATE Systems SET LastProgHostESN = ?, LastProgSysName = ?, LastProgSysLMT = ?, "
                              "LastProgDateTime = datetime('now') WHERE SystemID = " +
                              std::to_string(id))
                                 .c_str(),
                             kTrace + 11,
                             {CString(hostEsn.c_str()), CString(systemName.c_str()), CString(modifyStamp.c_str())});
  CloseUser(set);
  return result;
}

// Reads every saved system that is named q.name or was last programmed under that name, then packs
// flag bytes into the result. Bits 0-7 come from the row named q.name, bits 8-15 from the last row
// whose Description is 'Active', and bits 16-23 from the chosen candidate. Bit 24 is set when
// several programmed stamps equal the target, and bit 25 when a row named q.name ties the newest
// programmed stamp.
int FindLastProgrammedSystem(DbConnectionSet& set, LastProgrammedQuery& q) {
  if (set.OpenDefaultUserDatabase(kServiceOpenFlags) != 0 || !set.currentUser) return -1;
  struct Row {
    std::string progName, progStamp, progEsn, systemName, modifyStamp;
    bool active = false;
  };
  std::vector<Row> rows;
  int activeIndex = -1;
  {
    SqlRows r(set.currentUser,
              "SELECT LastProgSysName, LastProgSysLMT, LastProgHostESN, SystemName, "
              "strftime('%Y%m%d_%H%M%S', LastModifyTime, 'localtime'), Description FROM Systems "
              "WHERE LastProgSysName = ? OR SystemName = ?",
              kTrace + 20, {CString(q.name.c_str()), CString(q.name.c_str())});
    if (!r.Prepared()) {
      CloseUser(set);
      return -2;
    }
    while (r.Next()) {
      Row row{Str(r.Text(0)), Str(r.Text(1)), Str(r.Text(2)), Str(r.Text(3)), Str(r.Text(4)), false};
      if (strcasecmp(Str(r.Text(5)).c_str(), "Active") == 0) activeIndex = static_cast<int>(rows.size());
      rows.push_back(std::move(row));
    }
  }
  CloseUser(set);
  if (activeIndex >= 0) rows[static_cast<std::size_t>(activeIndex)].active = true;

  const std::string n = q.name;
  const std::string e = q.hostEsn;
  const std::string t = q.versionStamp;
  // The programmed stamp falls back to the version stamp when the query gives none.
  const std::string s = q.programmedStamp.empty() ? t : q.programmedStamp;

  int result = 0;
  std::string best = "0";
  int exactCount = 0, newestCount = 0;
  int exact = -1, newest = -1, nameRow = -1;
  std::vector<int> flagsOf(rows.size(), 0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    // Per-row bits: 0x40 when named q.name, with 0x10 and 0x20 for a modify stamp at or before and
    // at or after t; 0x04 when programmed under q.name; 0x08 with host ESN e; 0x80 when active;
    // 0x01 and 0x02 for a programmed stamp at or before and at or after s, both set when the
    // stamps are equal.
    int flags = 0;
    const bool isName = row.systemName == n;
    if (isName) {
      nameRow = static_cast<int>(i);
      flags |= 0x40;
      const int c = CompareText(row.modifyStamp, t);
      if (c <= 0) flags |= 0x10;
      if (c >= 0) flags |= 0x20;
    }
    if (row.progName == n) flags |= 0x04;
    if (!e.empty() && row.progEsn == e) flags |= 0x08;
    if (row.active) flags |= 0x80;
    const int c = CompareText(row.progStamp, s);
    if (c <= 0) flags |= 0x01;
    if (c >= 0) flags |= 0x02;
    if (c == 0) {
      ++exactCount;
      exact = static_cast<int>(i);
    }
    flagsOf[i] = flags;
    if (row.active) result |= flags << 8;
    if (isName) result |= flags;
    // best starts at "0", so a programmed stamp beginning with a higher digit becomes the newest,
    // while an empty stamp never does. A later tie counts only for the row named q.name.
    const int b = CompareText(best, row.progStamp);
    if (b < 0) {
      newest = static_cast<int>(i);
      newestCount = 1;
      best = row.progStamp;
    } else if (b == 0 && isName) {
      ++newestCount;
      newest = static_cast<int>(i);
    }
  }
  if (exactCount > 1) result |= 1 << 24;
  if (newestCount > 1) result |= 1 << 25;
  int candidate = exact;
  // The candidate is the last exact stamp match. It is replaced by the newest row when the named
  // row or the active row itself matches exactly (both 0x01 and 0x02 set), and it is the newest
  // row whenever no stamp matches.
  if (exact >= 0 && newest >= 0 && ((result & 0x3) == 0x3 || (result & 0x300) == 0x300)) candidate = newest;
  if (exact < 0) candidate = newest;
  if (candidate >= 0) result |= flagsOf[static_cast<std::size_t>(candidate)] << 16;

  auto at = [&](int i) -> const Row* { return i >= 0 ? &rows[static_cast<std::size_t>(i)] : nullptr; };
  q.name = at(nameRow) ? at(nameRow)->modifyStamp : "";
  q.programmedStamp = at(activeIndex) ? at(activeIndex)->systemName : "";
  q.hostEsn = at(activeIndex) ? at(activeIndex)->modifyStamp : "";
  q.versionStamp = at(candidate) ? at(candidate)->systemName : "";
  q.candidateStamp = at(candidate) ? at(candidate)->modifyStamp : "";
  return result;
}

// Takes the record from the archive when one is given, else from the source working copy's row. A
// failed prepare counts one error. A missing source row leaves the record empty, so the
// destination's four columns are written blank. Returns the number of failures, 0 to 2.
int CopyLastProgrammedInfo(sqlite3* source, sqlite3* destination, int sourceId, int destinationId,
                           const LastProgrammedRecord* fromArchive) {
  int errors = 0;
  LastProgrammedRecord r;
  if (fromArchive) {
    r = *fromArchive;
  } else {
    SqlRows rows(source,
                 ("SELECT LastProgSysName, LastProgSysLMT, LastProgDateTime, LastProgHostESN FROM TempSystems "
                  "WHERE SystemID =" +
                  std::to_string(sourceId))
                     .c_str(),
                 kTrace + 30);
    if (!rows.Prepared()) ++errors;
    else if (rows.Next()) r = {Str(rows.Text(0)), Str(rows.Text(1)), Str(rows.Text(2)), Str(rows.Text(3))};
  }
  errors += SqlExec(destination,
                    ("UPDATE TempSystems SET LastProgSysName=?, LastProgSysLMT=?, LastProgDateTime=?, "
                     "LastProgHostESN=? WHERE SystemID =" +
                     std::to_string(destinationId))
                        .c_str(),
                    kTrace + 31,
                    {CString(r.name.c_str()), CString(r.stamp.c_str()), CString(r.dateTime.c_str()),
                     CString(r.hostEsn.c_str())});
  return errors;
}

}  // namespace configdb
