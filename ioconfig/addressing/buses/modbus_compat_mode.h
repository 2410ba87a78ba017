#pragma once
// The v1-compatible alias mode: the fixed MODBUS register layout of v1
// systems, read from the catalogue's MODBUS_CompatMode. In that mode the
// tool numbers addresses by the v1 layout, limits where parameters may be
// mapped, keeps each reserved parameter's companion in step and labels
// addresses with their v1 names.
#include "ioconfig/addressing/connections.h"
#include "ioconfig/addressing/page_state.h"
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// Fills MODBUS of a list table in the v1-compatible mode: the native rule,
// nothing above 50000, then the folded v1 ranges for what is still
// unnumbered, and the native address for the rest. 0, or 1 when the table
// was left unchanged.
int ComputeCompatModbus(const Connections& db, const MappingPageState& state, const CString& table);
// The same rule as an SQL expression over the row's ADDR and its number by
// the native rule (`nativeModbus`, an expression that may be read twice).
CString CompatModbusSql(sqlite3* catalogue, const CString& nativeModbus);

// One alias rule: rows with ADDR in aliasStart..aliasEnd and no MODBUS yet get
// (ADDR - aliasStart) / ratio + modbusStart. A ratio below 1 changes nothing.
int ApplyCompatAlias(sqlite3* db, const CString& table, int ratio, int modbusStart, int aliasStart, int aliasEnd);

// Drops from an address table the bit addresses the v1 layout does not offer
// (inputs outside 12561..15120, outputs above 2560) for the chosen range,
// then numbers the rows 1..N by address.
int TrimToV1Ranges(sqlite3* db, const MappingPageState& state, const CString& table);

// Fills V1_Type by MODBUS: "Modbus Output n", "Modbus Input n" and the
// read-backs in parentheses.
int SetV1AddressLabels(sqlite3* db, const CString& table);
// The label as an SQL expression over a MODBUS address; NULL where none.
CString V1AddressLabelSql(const CString& modbus);

// The condition (" WHERE ...") limiting the native addresses where a
// parameter of the width ("BIT", "BYTE", "WORD") and access may be mapped;
// with an IO type and parameter name the reserved blocks are kept for their
// own pair. Outside the v1 mode only bytes are limited (to their first 1250
// addresses); false when no condition was written.
bool CompatAddressFilter(sqlite3* catalogue, bool v1CompatMode, CString& condition, const CString& width,
                         const CString& access, const CString& ioType, const CString& paramName);

// After a reserved parameter (DO 'desired', DI 'value' ...) was mapped at a
// native address (map true) or unmapped, moves its companion ('actual',
// 'count' ...) to the matching address, or only removes it. 0 done or
// nothing to do; 1 the parameter is unknown or its companion has no place
// (its old mapping is removed all the same); 2 (kSyncWriteFailed) a write
// failed and nothing of it stays. Inside a change of the caller's it is a
// part of that change.
constexpr int kSyncWriteFailed = 2;
int SyncReservedAliasMapping(const Connections& db, int ioParamId, int address, bool map);

// Converts an address of one v1 alias kind ("BITW", "BITR", "BYTEW",
// "BYTER", "WORDR", or "WORDW" for the holding-register block itself) into
// the address of another kind sharing its register block, with the number
// of target addresses it covers. False when the kinds are equal or unknown,
// or either has no place in the block.
bool FindCompatAliasRange(sqlite3* catalogue, int address, int& resultAddress, int& count, const CString& fromKind,
                          const CString& toKind);

}  // namespace ioconfig
