#pragma once
// What the writers of one generation share: the editor's connections, the
// system and its bus, the statement keywords (looked up once in the
// catalogue by their descriptions) and the job's worker-side services.
#include <cstdio>
#include <memory>
#include <string>

#include "configdb/sql_helpers.h"
#include "configdb/statements/statement_cache.h"
#include "ioconfig/addressing/connections.h"
#include "ioconfig/addressing/direct/direct_link_lines.h"
#include "ioconfig/generator/worker_services.h"
#include "platform/cstring.h"

namespace ioconfig {

struct StatementKeywords {
  CString system;       // SYSDEF
  CString sysOption;    // FORMAT_0 | BYTE_SIZE | LITTLE_ENDIAN
  CString cardDef;      // CARDEF
  CString cardPrefix;   // CARD_
  CString cardDec;      // CARDEC
  CString esn;          // CRDESN
  CString ioDec;        // IO_DEC
  CString decSize;      // IO_DAT
  CString ioParamValue; // IOPVAL
  CString ioParamMap;   // IOPMAP
  CString virtValue;    // PARVAL
  CString virtMap;      // PARMAP
  CString targetIo;     // ADDR
  CString functionMap;  // FUNMAP
  CString elgalRtuDi;   // fn_di_elgal_rtu
};
StatementKeywords LookupStatementKeywords(sqlite3* catalogue);

// The rows of a statement the writers run once per card or I/O: prepared
// once per generation and kept in the context's caches.
class WriterRows {
public:
  WriterRows(configdb::StatementCache& cache, const CString& sql, unsigned trace, const configdb::SqlParams& params);
  bool Prepared() const { return rows_.Prepared(); }
  bool Next() { return rows_.Next(); }
  int LastStep() const { return rows_.LastStep(); }
  int Int(int column) const;
  long long Int64(int column) const;
  bool IsNull(int column) const;
  CString Text(int column) const { return rows_.Text(column); }

private:
  configdb::CachedRows rows_;
};

struct WriterContext {
  Connections db;
  // Statements of the user and scratch connections, kept for the generation.
  std::shared_ptr<configdb::StatementCache> userStatements;
  std::shared_ptr<configdb::StatementCache> scratchStatements;
  int systemId = 0;
  CString busType;   // as stored, "IVC MUX"
  CString busWord;   // BusTablePrefix of it, "IVC_MUX"; "" for a bus no table can be named after
  StatementKeywords kw;
  GeneratorWorker* worker = nullptr;
  // Every direct link of the system, read once when the generation starts;
  // without it each I/O's lines read the links alone.
  std::shared_ptr<const DirectLinkLineSource> links;

  bool IsElgal() const { return busType.EqualsNoCase("ELGAL"); }
  bool IsModbus() const { return busType.EqualsNoCase("MODBUS"); }
  bool IsIvc() const { return busType.Find("IVC") >= 0; }
  // "Temp<word>Map", or "" when the bus names no table.
  CString MapTable() const { return busWord.IsEmpty() ? CString() : "Temp" + busWord + "Map"; }
  // "SYSDEF( FORMAT_0 | BYTE_SIZE | LITTLE_ENDIAN )"
  CString SystemLine() const { return kw.system + "( " + kw.sysOption + " )"; }
  // A statement that could not be read: its text and the database's message
  // in a box, as every block writer reports it.
  void ReportStatement(const CString& statement, const char* error) const;
  // The IOPLNK lines of one I/O; a failed read is reported as above.
  void WriteLinkLines(std::FILE* file, int cardId, int unitId, int ioNumber) const;
};

// Sets up a context for the system: its bus type and bus word, the keywords.
WriterContext MakeWriterContext(const Connections& db, int systemId, GeneratorWorker& worker);

}  // namespace ioconfig
