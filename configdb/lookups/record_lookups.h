#pragma once
// One-line lookups of single records of the working copy (Temp tables), the
// saved systems and the catalogue. Each returns its "absent" value when the
// statement fails or finds no row; the failure itself is in the SQL log.
// `db` is the current user-database connection (with the scratch database
// attached as MemDB) unless the name says catalogue.
#include "platform/cstring.h"

struct sqlite3;

namespace configdb {

int GetSystemId(sqlite3* db, const CString& systemName);
int GetMaxSystemId(sqlite3* db);
// 0 when the change ran, 1 when it failed.
int TouchSystemModified(sqlite3* db, int systemId);
int GetUnitSystemId(sqlite3* db, int unitId);
int GetParamNameId(sqlite3* catalogue, const CString& paramName);
CString GetParamName(sqlite3* catalogue, int paramNameId);
CString GetSystemModifyStamp(sqlite3* db, const CString& systemName);
CString GetLatestModifyStamp(sqlite3* db);
bool SystemHasBaseUnit(sqlite3* db, int systemId);
CString GetUnitDescription(sqlite3* db, int unitId);
CString GetSystemName(sqlite3* db, int systemId);
constexpr int kSystemTypeRadio = 1;
constexpr int kSystemTypeTwoWire = 2;
int GetSystemTypeId(sqlite3* db, int systemId);
CString GetUnitType(sqlite3* db, int unitId);
bool IsHostUnit(sqlite3* db, int unitId);
CString GetUnitLabel(sqlite3* db, int unitId);
// The text a unit is shown by, here and in the configuration tool's tree:
// "Unit <ESN>    <prefix><name>", a unit without firmware with
// "     (Part Defined)    " after its ESN instead of the four blanks. The
// prefix of a two-wire unit is its bus id, "( __7 ) ": the blanks that pad
// a one- or two-digit id shown as "_".
CString UnitLabelText(const CString& esn, const CString& prefix, const CString& description, bool partDefined);
CString TwoWireLabelPrefix(int w2sId);
// Lowest two-wire id 1..255 not used by the system's units; 0 when all are.
int GetFreeW2sId(sqlite3* db, int systemId);

}  // namespace configdb
