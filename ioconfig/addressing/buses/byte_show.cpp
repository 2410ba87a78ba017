// BYTE_SHOW, the per-system flag of the scratch database that tells whether a
// MODBUS system uses the byte ranges (has a mapping between 20001 and 40000)
// (byte_show.h).
#include "ioconfig/addressing/buses/byte_show.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/sql_batch.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 71115;

// IF NOT EXISTS lets AddByteShowRow create the table on first use without dropping existing rows.
constexpr const char* kCreateByteShow =
    "CREATE TABLE IF NOT EXISTS main.BYTE_SHOW (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, SysID INTEGER, "
    "ShowByte INTEGER)";

}  // namespace

int BuildByteShowTable(const Connections& db) {
  // The table is dropped and refilled so that it holds only the current systems. DISTINCT gives
  // one row per system.
  return RunAsOneChange(db.scratch,
                        {"DROP TABLE IF EXISTS main.BYTE_SHOW", kCreateByteShow,
                         "INSERT INTO main.BYTE_SHOW (SysID, ShowByte) SELECT DISTINCT SystemID, 1 FROM "
                         "UserDB.MODBUSMappedIO_VIEW WHERE ADDR BETWEEN 20001 AND 40000"},
                        kTrace);
}

int AddByteShowRow(const Connections& db, int systemId) {
  const CString system = configdb::IntToStr(systemId);
  // This counts the system's mappings in the byte ranges.
  const int mapped = configdb::SqlQueryInt(
      db.user, "SELECT COUNT(*) FROM MODBUSMappedIO_VIEW WHERE SystemID = " + system + " AND ADDR BETWEEN 20001 AND 40000",
      kTrace + 10);
  const int show = mapped != 0 ? 1 : 0;
  RunAsOneChange(db.scratch,
                 {kCreateByteShow, "INSERT INTO main.BYTE_SHOW (SysID, ShowByte) VALUES (" + system + ", " +
                                       configdb::IntToStr(show) + ")"},
                 kTrace + 11);
  return show;
}

int GetShowByte(const Connections& db, int systemId) {
  // Ordering by ID makes the oldest row decide, so a row appended later does not change the
  // result.
  return configdb::SqlQueryInt(
      db.scratch, "SELECT ShowByte FROM main.BYTE_SHOW WHERE SysID = " + configdb::IntToStr(systemId) + " ORDER BY ID",
      kTrace + 20);
}

}  // namespace ioconfig
