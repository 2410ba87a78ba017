/*
 * Thin wrappers over SQLite that prepare statements, bind every parameter as text and step them.
 * Failed prepares and steps are logged as "##:" lines tagged with a kind letter, the result code,
 * the caller's trace number and the statement handle. Statements pass through AcquireStatement and
 * ReleaseStatement. The single-value queries and SqlExec take one step only, while SqlRows steps
 * on demand and keeps the last step's code. On failure each function gives its absent value: 0,
 * 0.0, an empty text, or 1 from SqlExec.
 */
#include "configdb/sql_helpers.h"

#include <cstdio>
#include <sqlite3.h>
#include <strings.h>

#include "configdb/statements/statement_reuse.h"
#include "configdb/text_utils.h"
#include "platform/clock.h"

namespace configdb {
namespace {

constexpr unsigned kTrace = 10000;

constexpr const char* kFail = "##";

// Statement handles print as 8 hexadecimal digits: the low 32 bits of the
// address, or 00000000 when no statement was made.
unsigned long HandleWord(const sqlite3_stmt* stmt) {
  return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(stmt) & 0xFFFFFFFFu);
}

// Prepare (kind 'I' or 'D'), bind, one silent step; logs a failed step in the
// query's own line form and hands back the statement on ROW.
template <typename Read, typename Value>
Value QueryOne(sqlite3* db, const char* sql, unsigned trace, char kind, const SqlParams& params, Read read,
               Value absent) {
  sqlite3_stmt* stmt = nullptr;
  if (AcquireStatement(db, sql, trace, kind, &stmt) != SQLITE_OK) return absent;
  Value value = absent;
  int rc = SqlBindAll(stmt, params);
  if (rc == SQLITE_OK) rc = SqlStep(stmt, trace, kKindSilent);
  // A NULL first column keeps the absent value, as does DONE with no row, so MAX over an empty
  // table reads 0 or "".
  if (rc == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL) value = read(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    // The value read (none: 0) in the query's own form, six decimals for a
    // real as for every other real value.
    char line[128];
    // A failed query logs as "##:i<rc>\t<trace>\t<handle>=0", or with 'd' and "=0.000000" for a
    // real query. A bind failure lands here too, with its bind code.
    std::snprintf(line, sizeof line, "%s:%c%d\t%u\t%08lX=%s\r\n", kFail, kind == kKindDoublePrepare ? 'd' : 'i', rc,
                  trace, HandleWord(stmt), kind == kKindDoublePrepare ? "0.000000" : "0");
    SqlLog(line);
  }
  ReleaseStatement(stmt);
  return value;
}

}  // namespace

int SqlPrepare(sqlite3* db, const char* sql, int byteLength, unsigned trace, sqlite3_stmt** stmt, const char** tail,
               char kind) {
  *stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, byteLength, stmt, tail);
  if (rc != SQLITE_OK) {
    char head[96];
    // A zero kind prints '?'. The statement text follows "=", cut to byteLength when that is not
    // negative.
    std::snprintf(head, sizeof head, "%s:%c%d\t%u\t%08lX=", kFail, kind ? kind : '?', rc, trace, HandleWord(*stmt));
    std::string text = sql ? (byteLength < 0 ? std::string(sql) : std::string(sql, static_cast<std::size_t>(byteLength)))
                           : std::string();
    SqlLog(head + text + "\r\n");
  }
  return rc;
}

int SqlStep(sqlite3_stmt* stmt, unsigned trace, char kind) {
  int rc = sqlite3_step(stmt);
  // kKindSilent leaves the logging to the caller, as QueryOne does.
  if (kind != kKindSilent && rc != SQLITE_ROW && rc != SQLITE_DONE) {
    char line[96];
    std::snprintf(line, sizeof line, "%s:%c%d\t%u\t%08lX\r\n", kFail, kind, rc, trace, HandleWord(stmt));
    SqlLog(line);
  }
  return rc;
}

int SqlBindAll(sqlite3_stmt* stmt, const SqlParams& params) {
  for (std::size_t i = 0; i < params.size(); ++i) {
    // Placeholders are numbered from 1. SQLITE_TRANSIENT makes SQLite copy each text, so params
    // may go away once binding is done. Binding stops at the first failure.
    int rc = sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].GetString(), params[i].GetLength(),
                               SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

int SqlExec(sqlite3* db, const char* sql, unsigned trace) { return SqlExec(db, sql, trace, SqlParams{}); }

int SqlExec(sqlite3* db, const char* sql, unsigned trace, const SqlParams& params) {
  sqlite3_stmt* stmt = nullptr;
  if (AcquireStatement(db, sql, trace, kKindExecPrepare, &stmt) != SQLITE_OK) return 1;
  int rc = SqlBindAll(stmt, params);
  // One step only: a busy database is a failure the caller counts, not a
  // reason to wait.
  if (rc == SQLITE_OK) rc = SqlStep(stmt, trace, kKindExecStep);
  // Masking to the primary code, DONE (101) and ROW (100) give 0, while any error code, which lies
  // below 100, gives 1.
  int result = (rc & 0xFF) < SQLITE_ROW ? 1 : 0;
  ReleaseStatement(stmt);
  return result;
}

int SqlQueryInt(sqlite3* db, const char* sql, unsigned trace) { return SqlQueryInt(db, sql, trace, SqlParams{}); }

int SqlQueryInt(sqlite3* db, const char* sql, unsigned trace, const SqlParams& params) {
  return QueryOne(db, sql, trace, kKindIntPrepare, params,
                  [](sqlite3_stmt* s) { return sqlite3_column_int(s, 0); }, 0);
}

double SqlQueryDouble(sqlite3* db, const char* sql, unsigned trace) {
  return QueryOne(db, sql, trace, kKindDoublePrepare, SqlParams{},
                  [](sqlite3_stmt* s) { return sqlite3_column_double(s, 0); }, 0.0);
}

CString SqlQueryText(sqlite3* db, const char* sql, unsigned trace) { return SqlQueryText(db, sql, trace, SqlParams{}); }

CString SqlQueryText(sqlite3* db, const char* sql, unsigned trace, const SqlParams& params) {
  return QueryOne(
      db, sql, trace, kKindIntPrepare, params,
      [](sqlite3_stmt* s) {
        const unsigned char* text = sqlite3_column_text(s, 0);
        return CString(reinterpret_cast<const char*>(text), sqlite3_column_bytes(s, 0));
      },
      CString());
}

SqlRows::SqlRows(sqlite3* db, const char* sql, unsigned trace, const SqlParams& params) : trace_(trace) {
  // On a failed bind the statement is released at once and stmt_ nulled, so Next returns false and
  // prepareResult_ holds the bind code.
  prepareResult_ = AcquireStatement(db, sql, trace, kKindRowPrepare, &stmt_);
  if (prepareResult_ != SQLITE_OK) return;
  int rc = SqlBindAll(stmt_, params);
  if (rc != SQLITE_OK) {
    prepareResult_ = rc;
    ReleaseStatement(stmt_);
    stmt_ = nullptr;
  }
}

SqlRows::~SqlRows() { ReleaseStatement(stmt_); }

bool SqlRows::Next() {
  if (!stmt_) return false;
  // lastStep_ lets a caller tell a clean end (SQLITE_DONE) from an error once Next returns false.
  lastStep_ = SqlStep(stmt_, trace_, kKindRowStep);
  return lastStep_ == SQLITE_ROW;
}

int SqlRows::ColumnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }
// The column readers expect a current row from Next on a live statement.
int SqlRows::Int(int column) const { return sqlite3_column_int(stmt_, column); }
int64_t SqlRows::Int64(int column) const { return sqlite3_column_int64(stmt_, column); }
double SqlRows::Double(int column) const { return sqlite3_column_double(stmt_, column); }
bool SqlRows::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

// A NULL column gives "" rather than a null text.
CString SqlRows::Text(int column) const {
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  return text ? CString(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt_, column)) : CString();
}

CString SqlRows::ColumnName(int column) const {
  const char* name = sqlite3_column_name(stmt_, column);
  return CString(name ? name : "");
}

CString SqlRows::DeclaredType(int column) const {
  const char* type = sqlite3_column_decltype(stmt_, column);
  return CString(type ? type : "");
}

bool TableExists(sqlite3* db, const char* table) {
  // The name is compared case-insensitively and quoted with SqlQuote before it is pasted in.
  CString sql = CString("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND UPPER(name) = UPPER('") +
                SqlQuote(table) + "')";
  return SqlQueryInt(db, sql, kTrace + 1) > 0;
}

bool ColumnExists(sqlite3* db, const char* table, const char* column) {
  if (!TableExists(db, table)) return false;
  CString sql = CString("SELECT * FROM ") + table + " LIMIT 1";
  sqlite3_stmt* stmt = nullptr;
  bool found = false;
  // Prepared only to read the column names, never stepped; names compare case-insensitively. After
  // a failed prepare, sqlite3_finalize on the null statement does nothing.
  if (SqlPrepare(db, sql, -1, kTrace + 2, &stmt, nullptr, kKindRowPrepare) == SQLITE_OK) {
    for (int i = sqlite3_column_count(stmt) - 1; i >= 0 && !found; --i) {
      const char* name = sqlite3_column_name(stmt, i);
      found = name && strcasecmp(name, column) == 0;
    }
  }
  sqlite3_finalize(stmt);
  return found;
}

// A missing table counts 0 rows instead of logging a failed statement.
int CountRows(sqlite3* db, const char* table) {
  if (!TableExists(db, table)) return 0;
  return SqlQueryInt(db, CString("SELECT COUNT(*) FROM ") + table, kTrace + 3);
}

void AddColumn(sqlite3* db, const char* table, const char* column, const char* type) {
  SqlExec(db, CString("ALTER TABLE ") + table + " ADD COLUMN " + column + " " + type, kTrace + 4);
}

void TraceLabelInt(const char* label, int number) { TraceSink(CString::Printf("%s %d", label, number)); }

void TraceInt(int number) { TraceSink(CString::Printf(" %dq", number)); }

// Prints as "[h:mm:ss d/mm/yy]", with the year as its last two digits; hour 9, minute 5, second 3
// starts as "[9:05:03".
void TraceTime() {
  std::tm t = platform::LocalTimeNow();
  TraceSink(CString::Printf("[%d:%02d:%02d %d/%02d/%02d]", t.tm_hour, t.tm_min, t.tm_sec, t.tm_mday, t.tm_mon + 1,
                            t.tm_year % 100));
}

// TraceSink discards its text, so the trace helpers above produce no output.
void TraceSink(const CString&) {}

}  // namespace configdb
