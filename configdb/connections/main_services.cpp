// The main program's database answers: the country schemes, the last-programmed
// record of a host and its lookup and copy (main_services.h).
#include "configdb/connections/main_services.h"

#include <sqlite3.h>

#include <cstring>

#include "configdb/connections/db_connections.h"
#include "configdb/text_utils.h"

namespace configdb {

namespace {

// Each query below passes kTrace plus its own offset, so every call site carries a distinct
// number.
constexpr unsigned kTrace = 11200;
// Read-write, and the connection stays open for the caller.
constexpr int kServiceOpenFlags = 0x40002;

// The columns that older databases lack are added before they are written.
void EnsureLastProgColumns(sqlite3* db) {
  // Each entry pairs a column name with the SQL type it is added with.
  static const char* const kColumns[][2] = {{"LastProgSysName", "CHAR(20)"},
                                            {"LastProgSysLMT", "CHAR(20)"},
                                            {"LastProgDateTime", "DATETIME"},
                                            {"LastProgHostESN", "CHAR(20)"}};
  for (const auto& c : kColumns)
    if (!ColumnExists(db, "Systems", c[0])) AddColumn(db, "Systems", c[0], c[1]);
}

// Byte-wise strcmp order, so stamps sort by time only when they share one fixed-width layout.
int CompareText(const CString& a, const CString& b) { return std::strcmp(a, b); }

}  // namespace

int LoadCountrySchemes(DbConnectionSet& set, const CString& condition, const SqlParams& params, int maximum,
                       CountrySchemeResult& out) {
  // The catalogue file is closed, unlocked and removed again on every way out.
  const ScopedCatalogue catalogue(set);
  // -1 when the catalogue did not open; 0 when maximum is 0, after only the two MAX values are
  // filled; -2 when the row query cannot be prepared; otherwise the count of rows read.
  if (catalogue.Result() != 0) return -1;
  sqlite3* db = catalogue.Db();
  out.rows.clear();
  out.maxCountrySchemeId = SqlQueryInt(db, "SELECT MAX(CountrySchemeID) AS ID FROM CountrySchemes_View", kTrace + 1);
  out.maxRadioSchemeId = SqlQueryInt(db, "SELECT MAX(RadioSchemeID) AS ID FROM CountrySchemes_View", kTrace + 2);
  if (maximum == 0) return 0;
  // `condition` is appended to the SQL text as it stands, while `params` are bound to its
  // placeholders.
  const int total = SqlQueryInt(db, "SELECT COUNT(*) FROM CountrySchemes_View " + condition, kTrace + 3, params);
  SqlRows rows(db,
               "SELECT CountrySchemeID,OTAAbbrev,CountryName,CountrySchemeName,Cobs, RadioSchemeID,Abbrev,"
               "SchemeName,PowerMax,FreqMin,FreqMax,FreqSpace FROM CountrySchemes_View " +
                   condition,
               kTrace + 4, params);
  if (!rows.Prepared()) return -2;
  // When the highest scheme ID is below the asked maximum, the cap becomes total + 1 so every
  // matching row is read: maximum 500, highest ID 120, 40 matching rows gives a cap of 41 and the
  // loop ends after row 40.
  if (out.maxCountrySchemeId < maximum) maximum = total + 1;
  int result = 0;
  while (result < maximum && rows.Next()) {
    CountryScheme s;
    s.countrySchemeId = rows.Int(0);
    s.otaAbbrev = rows.Text(1);
    s.countryName = rows.Text(2);
    s.countrySchemeName = rows.Text(3);
    s.cobs = rows.Int(4);
    s.radioSchemeId = rows.Int(5);
    s.abbrev = rows.Text(6);
    s.schemeName = rows.Text(7);
    s.powerMax = rows.Int(8);
    s.freqMin = rows.Int(9);
    s.freqMax = rows.Int(10);
    s.freqSpace = rows.Int(11);
    out.rows.push_back(std::move(s));
    ++result;
  }
  return result;
}

int RecordLastProgrammed(DbConnectionSet& set, const CString& hostEsn, const CString& systemName,
                         const CString& modifyStamp) {
  // The connection opened here is closed again on every return from this function.
  const ScopedUserDatabase user(set, kServiceOpenFlags);
  sqlite3* db = user.Db();
  if (user.Result() != 0 || !db) return -1;
  // The UPDATE below names these columns, so an older Systems table gains them first.
  EnsureLastProgColumns(db);
  const int id = SqlQueryInt(db, "SELECT SystemID FROM Systems WHERE SystemName = ?", kTrace + 10, {systemName});
  if (id < 1) return -1;
  return SqlExec(db,
                 "UPDATE Systems SET LastProgHostESN = ?, LastProgSysName = ?, LastProgSysLMT = ?, "
                 "LastProgDateTime = datetime('now') WHERE SystemID = " +
                     IntToStr(id),
                 kTrace + 11, {hostEsn, systemName, modifyStamp});
}

int FindLastProgrammedSystem(DbConnectionSet& set, LastProgrammedQuery& q) {
  struct Row {
    CString progName, progStamp, progEsn, systemName, modifyStamp;
    bool active = false;
  };
  std::vector<Row> rows;
  int activeIndex = -1;
  {
    // This block closes the user connection before the rows are scored, so the scoring runs on
    // copies only.
    const ScopedUserDatabase user(set, kServiceOpenFlags);
    if (user.Result() != 0 || !user.Db()) return -1;
    SqlRows r(user.Db(),
              "SELECT LastProgSysName, LastProgSysLMT, LastProgHostESN, SystemName, "
              "strftime('%Y%m%d_%H%M%S', LastModifyTime, 'localtime'), Description FROM Systems "
              "WHERE LastProgSysName = ? OR SystemName = ?",
              kTrace + 20, {q.name, q.name});
    if (!r.Prepared()) return -2;
    while (r.Next()) {
      Row row{r.Text(0), r.Text(1), r.Text(2), r.Text(3), r.Text(4), false};
      // A later row with Description "Active" (any case) replaces an earlier one.
      if (r.Text(5).EqualsNoCase("Active")) activeIndex = static_cast<int>(rows.size());
      rows.push_back(std::move(row));
    }
  }
  if (activeIndex >= 0) rows[static_cast<std::size_t>(activeIndex)].active = true;

  const CString n = q.name;
  const CString e = q.hostEsn;
  const CString t = q.versionStamp;
  // The programmed stamp falls back to the version stamp when it is empty.
  const CString s = q.programmedStamp.IsEmpty() ? t : q.programmedStamp;

  int result = 0;
  CString best = "0";
  int exactCount = 0, newestCount = 0;
  int exact = -1, newest = -1, nameRow = -1;
  std::vector<int> flagsOf(rows.size(), 0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    int flags = 0;
    const bool isName = row.systemName == n;
    if (isName) {
      nameRow = static_cast<int>(i);
      // 0x40 marks the requested name; 0x10 and 0x20 mean its modify stamp is at most or at least
      // `t`, both together meaning equal.
      flags |= 0x40;
      const int c = CompareText(row.modifyStamp, t);
      if (c <= 0) flags |= 0x10;
      if (c >= 0) flags |= 0x20;
    }
    if (row.progName == n) flags |= 0x04;
    if (!e.IsEmpty() && row.progEsn == e) flags |= 0x08;
    if (row.active) flags |= 0x80;
    const int c = CompareText(row.progStamp, s);
    // 0x01 and 0x02 compare the programmed stamp with `s` the same way; both set means an exact
    // match, and the last exact row is kept.
    if (c <= 0) flags |= 0x01;
    if (c >= 0) flags |= 0x02;
    if (c == 0) {
      ++exactCount;
      exact = static_cast<int>(i);
    }
    flagsOf[i] = flags;
    // Bits 8 to 15 collect the active row's flags and bits 0 to 7 those of name rows.
    if (row.active) result |= flags << 8;
    if (isName) result |= flags;
    // `best` starts at "0" and rises to the greatest programmed stamp; ties add to the count only
    // on a name row.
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
  // Bit 24 means several exact matches, bit 25 several rows sharing the newest stamp.
  if (exactCount > 1) result |= 1 << 24;
  if (newestCount > 1) result |= 1 << 25;
  int candidate = exact;
  // The exact row gives way to the newest one when a name row or the active row matched `s`
  // exactly; stamps "A" and "C" with `s` = "A" and row 0 the name row pick row 1.
  if (exact >= 0 && newest >= 0 && ((result & 0x3) == 0x3 || (result & 0x300) == 0x300)) candidate = newest;
  if (exact < 0) candidate = newest;
  // Bits 16 to 23 hold the chosen row's flags.
  if (candidate >= 0) result |= flagsOf[static_cast<std::size_t>(candidate)] << 16;

  auto at = [&](int i) -> const Row* { return i >= 0 ? &rows[static_cast<std::size_t>(i)] : nullptr; };
  // The query's fields are overwritten as outputs: the name row's modify stamp, the active row's
  // name and modify stamp, then the candidate's name and modify stamp.
  q.name = at(nameRow) ? at(nameRow)->modifyStamp : CString();
  q.programmedStamp = at(activeIndex) ? at(activeIndex)->systemName : CString();
  q.hostEsn = at(activeIndex) ? at(activeIndex)->modifyStamp : CString();
  q.versionStamp = at(candidate) ? at(candidate)->systemName : CString();
  q.candidateStamp = at(candidate) ? at(candidate)->modifyStamp : CString();
  return result;
}

int CopyLastProgrammedInfo(sqlite3* source, sqlite3* destination, int sourceId, int destinationId,
                           const LastProgrammedRecord* fromArchive) {
  int errors = 0;
  LastProgrammedRecord r;
  if (fromArchive) {
    // An archive record replaces the read from `source` entirely.
    r = *fromArchive;
  } else {
    SqlRows rows(source,
                 "SELECT LastProgSysName, LastProgSysLMT, LastProgDateTime, LastProgHostESN FROM TempSystems "
                 "WHERE SystemID =" +
                     IntToStr(sourceId),
                 kTrace + 30);
    if (!rows.Prepared()) ++errors;
    else if (rows.Next()) r = {rows.Text(0), rows.Text(1), rows.Text(2), rows.Text(3)};
  }
  // The result counts a failed prepare plus whatever SqlExec returns.
  errors += SqlExec(destination,
                    "UPDATE TempSystems SET LastProgSysName=?, LastProgSysLMT=?, LastProgDateTime=?, "
                    "LastProgHostESN=? WHERE SystemID =" +
                        IntToStr(destinationId),
                    kTrace + 31, {r.name, r.stamp, r.dateTime, r.hostEsn});
  return errors;
}

}  // namespace configdb
