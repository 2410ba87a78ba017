/*
 * Builds the shared state of one generation. MakeWriterContext reads the bus type, derives the bus
 * word, looks up every keyword once and opens one statement cache per connection. WriterRows reads
 * rows through those caches. WriteLinkLines writes an I/O's link lines from the preloaded links
 * when they are present, and otherwise reads them for each I/O, sending any failure through
 * ReportStatement.
 */
#include "ioconfig/generator/writer_context.h"

#include <sqlite3.h>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "configdb/userdb/user_schema.h"
#include "platform/message_box.h"
#include "sysdef/writer/config_lines.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 81200;

// CachedRows takes values rather than parameters, so each text parameter is copied into a value,
// in the same order.
configdb::SqlValues Values(const configdb::SqlParams& params) {
  configdb::SqlValues values;
  values.reserve(params.size());
  for (const CString& p : params) values.emplace_back(p);
  return values;
}

}  // namespace

WriterRows::WriterRows(configdb::StatementCache& cache, const CString& sql, unsigned trace,
                       const configdb::SqlParams& params)
    : rows_(cache, sql, trace, Values(params)) {}

int WriterRows::Int(int column) const { return rows_.Int(column); }
// Without a prepared statement, Int64 gives 0 and IsNull gives true, so callers need not check
// Prepared first.
long long WriterRows::Int64(int column) const {
  return rows_.Statement() ? sqlite3_column_int64(rows_.Statement(), column) : 0;
}
bool WriterRows::IsNull(int column) const {
  return rows_.Statement() == nullptr || sqlite3_column_type(rows_.Statement(), column) == SQLITE_NULL;
}

StatementKeywords LookupStatementKeywords(sqlite3* catalogue) {
  auto k = [catalogue](const char* description) { return sysdef::LookupKeyword(catalogue, description, 0); };
  StatementKeywords kw;
  kw.system = k("System");
  kw.sysOption = k("SysOption");
  kw.cardDef = k("Card Definition");
  kw.cardPrefix = k("Card Prefix");
  kw.cardDec = k("Card Declaration");
  kw.esn = k("ESN Number");
  kw.ioDec = k("IO Declaration");
  kw.decSize = k("DecSize");
  kw.ioParamValue = k("IO Param Value");
  kw.ioParamMap = k("IO Param Map");
  kw.virtValue = k("VirtIO Param Value");
  kw.virtMap = k("VirtIO Param Map");
  kw.targetIo = k("Target IO");
  kw.functionMap = k("Function Map");
  kw.elgalRtuDi = k("ELGAL RTU_DI Map host function");
  return kw;
}

void WriterContext::ReportStatement(const CString& statement, const char* error) const {
  // Nothing is shown when no worker is set, and a null error gives an empty caption.
  if (worker != nullptr) worker->MessageBox(statement.str(), error ? error : "", platform::kMbOk);
}

WriterContext MakeWriterContext(const Connections& db, int systemId, GeneratorWorker& worker) {
  WriterContext context;
  context.db = db;
  context.systemId = systemId;
  context.busType = configdb::SqlQueryText(db.user, "SELECT BusType FROM TempSystems WHERE SystemID = ?", kTrace + 1,
                                           {configdb::IntToStr(systemId)});
  context.busWord = configdb::BusTablePrefix(context.busType);
  context.kw = LookupStatementKeywords(db.catalogue);
  // Only the worker's address is kept, so the context must not outlive the worker passed in.
  context.worker = &worker;
  // Held by shared_ptr, so copies of the context share the same prepared statements.
  context.userStatements = std::make_shared<configdb::StatementCache>(db.user);
  context.scratchStatements = std::make_shared<configdb::StatementCache>(db.scratch);
  return context;
}

void WriterContext::WriteLinkLines(std::FILE* file, int cardId, int unitId, int ioNumber) const {
  const DirectLinkLines lines = links ? links->Write(file, cardId, unitId, ioNumber)
                                      : WriteDirectLinkLines(db.scratch, file, cardId, unitId, ioNumber);
  if (lines.failed) ReportStatement(lines.statement, lines.error);
}

}  // namespace ioconfig
