#pragma once
// Answers the main program needs from the user database and the catalogue
// while the configuration tool is not open. Each call opens the database it
// needs into the given connection set and closes it again before returning.
#include <vector>

#include "configdb/sql_helpers.h"

struct sqlite3;

namespace configdb {

class DbConnectionSet;

struct CountryScheme {
  int countrySchemeId = 0;
  int cobs = 0;
  int radioSchemeId = 0;
  int powerMax = 0;
  int freqMin = 0;
  int freqMax = 0;
  int freqSpace = 0;
  CString otaAbbrev;
  CString countryName;
  CString countrySchemeName;
  CString abbrev;
  CString schemeName;
};

struct CountrySchemeResult {
  int maxCountrySchemeId = 0;
  int maxRadioSchemeId = 0;
  std::vector<CountryScheme> rows;
};

// Rows of CountrySchemes_View. `condition` is SQL the program writes itself
// ("WHERE CountryPhone = ? ORDER BY CountrySchemeID DESC"); every value from
// outside goes in `params`, bound to its '?'. With maximum 0 only the two
// maxima are read. Returns the number of rows read; -1 the catalogue did not
// open; -2 the query failed.
int LoadCountrySchemes(DbConnectionSet& set, const CString& condition, const SqlParams& params, int maximum,
                       CountrySchemeResult& out);

// What a host reports about its programmed system, and the answers.
struct LastProgrammedQuery {
  CString name;
  CString programmedStamp;
  CString hostEsn;
  CString versionStamp;
  CString candidateStamp;
};

// The result word (row flags of the name, active and candidate rows in bits
// 0-7, 8-15, 16-23; bit 24 several exact rows; bit 25 several newest rows);
// -1 the user database did not open; -2 the query failed.
int FindLastProgrammedSystem(DbConnectionSet& set, LastProgrammedQuery& query);

// 0 recorded; 1 the update failed; -1 the database did not open or no
// system has that name.
int RecordLastProgrammed(DbConnectionSet& set, const CString& hostEsn, const CString& systemName,
                         const CString& modifyStamp);

// The last-programmed record of a host archive being imported.
struct LastProgrammedRecord {
  CString name;
  CString stamp;
  CString dateTime;
  CString hostEsn;
};
// Copies the record of source SystemID to destination SystemID in TempSystems;
// `fromArchive`, when given, is copied instead of the source row. Returns
// the error count.
int CopyLastProgrammedInfo(sqlite3* source, sqlite3* destination, int sourceId, int destinationId,
                           const LastProgrammedRecord* fromArchive);

}  // namespace configdb
