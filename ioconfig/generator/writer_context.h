#pragma once
// What the writers of one generation share: the editor's connections, the
// system and its bus, the statement keywords (looked up once in the
// catalogue by their descriptions) and the job's worker-side services.
#include <cstdio>
#include <string>

#include "ioconfig/addressing/connections.h"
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

struct WriterContext {
  Connections db;
  int systemId = 0;
  CString busType;   // as stored, "IVC MUX"
  CString busWord;   // BusTablePrefix of it, "IVC_MUX"; "" for a bus no table can be named after
  StatementKeywords kw;
  GeneratorWorker* worker = nullptr;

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
};

// Sets up a context for the system: its bus type and bus word, the keywords.
WriterContext MakeWriterContext(const Connections& db, int systemId, GeneratorWorker& worker);

}  // namespace ioconfig
