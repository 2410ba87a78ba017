#pragma once
// The SQL helper layer: every statement of the configuration tool and the
// database services goes through these five calls. Each call carries the
// trace number of its call site; only failures are logged (into the SQL log
// ring). Nothing here throws or shows anything: results are 0/1 or SQLite
// result codes that callers add up into error sums.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cstring.h"

struct sqlite3;
struct sqlite3_stmt;

namespace configdb {

// Statement kinds written into log lines.
constexpr char kKindRowPrepare = 'P';
constexpr char kKindRowStep = 'S';
constexpr char kKindExecPrepare = 'X';
constexpr char kKindExecStep = 'x';
constexpr char kKindIntPrepare = 'I';
constexpr char kKindDoublePrepare = 'D';
constexpr char kKindSilent = 0;

// 0 when the statement ran (its one step gave ROW or DONE), 1 when it failed.
int SqlExec(sqlite3* db, const char* sql, unsigned trace);
// Column 0 of the first row; 0 for no row, NULL or any failure.
int SqlQueryInt(sqlite3* db, const char* sql, unsigned trace);
double SqlQueryDouble(sqlite3* db, const char* sql, unsigned trace);
// Column 0 of the first row as text; "" for no row, NULL or any failure.
CString SqlQueryText(sqlite3* db, const char* sql, unsigned trace);
int SqlPrepare(sqlite3* db, const char* sql, int byteLength, unsigned trace, sqlite3_stmt** stmt,
               const char** tail, char kind);
int SqlStep(sqlite3_stmt* stmt, unsigned trace, char kind);

// Values from outside (user text, imported files, device replies) are bound
// as parameters, never pasted into the SQL text: each '?' of the statement
// takes the next value, as text.
using SqlParams = std::vector<CString>;
int SqlExec(sqlite3* db, const char* sql, unsigned trace, const SqlParams& params);
int SqlQueryInt(sqlite3* db, const char* sql, unsigned trace, const SqlParams& params);
CString SqlQueryText(sqlite3* db, const char* sql, unsigned trace, const SqlParams& params);
// Binds the values in order; SQLITE_OK or the first error code.
int SqlBindAll(sqlite3_stmt* stmt, const SqlParams& params);

// Row reader: prepares with kind 'P', steps with kind 'S', finalizes on
// destruction.
class SqlRows {
public:
  SqlRows(sqlite3* db, const char* sql, unsigned trace, const SqlParams& params = {});
  ~SqlRows();
  SqlRows(const SqlRows&) = delete;
  SqlRows& operator=(const SqlRows&) = delete;

  bool Prepared() const { return stmt_ != nullptr; }
  int PrepareResult() const { return prepareResult_; }
  sqlite3_stmt* Statement() const { return stmt_; }
  // Steps to the next row; false at the end or on an error (LastStep() tells).
  bool Next();
  int LastStep() const { return lastStep_; }

  int ColumnCount() const;
  int Int(int column) const;
  int64_t Int64(int column) const;
  double Double(int column) const;
  CString Text(int column) const;
  bool IsNull(int column) const;
  CString ColumnName(int column) const;
  CString DeclaredType(int column) const;

private:
  sqlite3_stmt* stmt_ = nullptr;
  unsigned trace_;
  int prepareResult_ = 0;
  int lastStep_ = 0;
};

// The SQL log ring: the 32 newest log lines, the count of lines written and
// the count of failure lines.
constexpr int kSqlLogSlots = 32;
void SqlLog(const CString& line);
void SqlLogReset();
CString SqlLogSlot(int slot);
// The newest line written; "" when none.
CString SqlLogNewest();
unsigned SqlLogCount();
unsigned SqlLogFailureCount();
// Called for the first failure line after a reset and by every ReportError.
void SqlFirstErrorHook();

// Appends a stamped line to ErrorReports.txt in the current folder and shows
// the message box "Error <code> " with the message and its location.
void ReportError(const char* message, int code, const char* sourcePath, unsigned line);

bool TableExists(sqlite3* db, const char* table);
bool ColumnExists(sqlite3* db, const char* table, const char* column);
int CountRows(sqlite3* db, const char* table);
void AddColumn(sqlite3* db, const char* table, const char* column, const char* type);

// Trace points; their text goes to TraceSink, which discards it.
void TraceLabelInt(const char* label, int number);
void TraceInt(int number);
void TraceTime();
void TraceSink(const CString& text);

}  // namespace configdb
