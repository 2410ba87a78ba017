#pragma once
// The schema of a user database: every table with its columns in the order
// a database created by this program has them, the per-bus table families
// (named from the catalogue's bus types), the working-copy list and the
// views. Preparation and upgrades build on these definitions.
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace configdb {

// A table with one instance: its name and its column list after ID.
struct UserTableDef {
  const char* name;
  const char* columns;
};
const std::vector<UserTableDef>& UserTables();

// "CREATE TABLE IF NOT EXISTS <name> (ID INTEGER PRIMARY KEY AUTOINCREMENT
// NOT NULL, <columns>)" for a table of UserTables(); "" for another name.
CString CreateUserTableSql(const char* name);

// The table prefix of a bus: its BUSType text with every blank as "_".
// A bus type whose prefix would hold anything but letters, digits and "_"
// gives "": table names are formed from it, so it must not carry SQL.
CString BusTablePrefix(const CString& busType);

CString CreateBusMapSql(const CString& prefix);        // {prefix}Map in its layout
CString CreateBusDirectMapSql(const CString& prefix);  // {prefix}DirectMap
// {prefix}AddrList and its index (ELGAL: ELGALAddrList without an index).
std::vector<CString> CreateBusAddrListSql(const CString& prefix);
CString CreateMappedIoViewSql(const CString& prefix);  // {prefix}MappedIO_VIEW

extern const char* const kIOParamSystemViewSql;
extern const char* const kIOParamsViewSql;
extern const char* const kUnitListViewSql;
extern const char* const kRouteView0Sql;
extern const char* const kRouteViewSql;
extern const char* const kOccupy1ViewSql;
extern const char* const kOccupyViewSql;

// The tables that have a Temp working copy while a database is edited, for
// the given bus prefixes (in the order given).
std::vector<CString> WorkingCopyTables(const std::vector<CString>& prefixes);

// "SELECT BUSType FROM BusTypes ORDER BY BUSType" on a catalogue connection
// (or one with the catalogue as main database); the bus types whose prefix
// is usable. Empty when the catalogue cannot be read.
std::vector<CString> ReadBusTypes(sqlite3* catalogue);

// Creates every table, bus family, index and view of a user database in one
// transaction; 0 when all of it was made, else the number of failed
// statements (nothing is kept then).
int CreateUserSchema(sqlite3* db, const std::vector<CString>& busTypes);

}  // namespace configdb
