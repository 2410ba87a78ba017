/*
 * Prepares and drops the helpers the writers need for each card and I/O. PrepareWriterLookups adds
 * the user-side indexes and rebuilds two scratch tables from the catalogue views.
 * ReleaseWriterLookups drops those tables, the TempIOs index and the I/O lookup indexes.
 */
#include "ioconfig/generator/writer_lookups.h"

#include "configdb/workingcopy/physical_ios.h"
#include "configdb/sql_helpers.h"
#include "ioconfig/addressing/lists/mapping_indexes.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 81240;

}  // namespace

void PrepareWriterLookups(const WriterContext& context) {
  configdb::AddIoLookupIndexes(context.db.user);
  EnsureMappingListIndexes(context.db.user);
  // Script targets are looked up by their I/O.
  configdb::SqlExec(context.db.user, "CREATE INDEX IF NOT EXISTS TempIOs_WriterByIo ON TempIOs (IOID)", kTrace);
  sqlite3* scratch = context.db.scratch;
  // Each table is dropped before it is made, so a repeat run rebuilds it from the current
  // catalogue; its index then needs no IF NOT EXISTS because the table is new.
  const char* statements[] = {
      "CREATE INDEX IF NOT EXISTS main.ParamList_ByParam ON ParamList (IOParamID)",
      "CREATE INDEX IF NOT EXISTS main.ParamList_ByIo ON ParamList (UnitID, CardID, IONumber)",
      "DROP TABLE IF EXISTS main.WriterDecSize",
      "CREATE TABLE main.WriterDecSize AS SELECT DISTINCT IOType, Version, DecSize FROM SysDB.IOTypes_View WHERE "
      "DecSize IS NOT NULL AND DecSize <> ''",
      "CREATE INDEX main.WriterDecSize_ByType ON WriterDecSize (IOType, Version)",
      "DROP TABLE IF EXISTS main.WriterTargetParam",
      "CREATE TABLE main.WriterTargetParam AS SELECT DISTINCT IOType, IOVersion, ParamName, TargetIOParam FROM "
      "SysDB.IOParameters_View WHERE TargetIOParam IS NOT NULL",
      "CREATE INDEX main.WriterTargetParam_ByParam ON WriterTargetParam (IOType, IOVersion, ParamName)",
  };
  unsigned trace = kTrace;
  // Each statement gets its own trace number, from kTrace + 1 through kTrace + 8.
  for (const char* sql : statements) configdb::SqlExec(scratch, sql, ++trace);
}

void ReleaseWriterLookups(const WriterContext& context) {
  configdb::SqlExec(context.db.scratch, "DROP TABLE IF EXISTS main.WriterDecSize", kTrace + 20);
  configdb::SqlExec(context.db.scratch, "DROP TABLE IF EXISTS main.WriterTargetParam", kTrace + 21);
  configdb::SqlExec(context.db.user, "DROP INDEX IF EXISTS TempIOs_WriterByIo", kTrace + 22);
  configdb::DropIoLookupIndexes(context.db.user);
}

}  // namespace ioconfig
