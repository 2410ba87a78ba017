#pragma once
// The range tables of the mapping pages: one scratch table per catalogue
// range, "<stem>_<DataType>_<Access>" (MODBUS_BIT_W, IVC_MUX_BIT_R ...), with
// the list address, access and name of every point of the range in address
// order (IVC MUX also its channel), copied from the bus address lists of
// the user database once the builder has finished.
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// Fills the range table of every range whose list is complete on the
// scratch connection (user database attached as UserDB, catalogue as SysDB),
// each as one change; a range whose list is incomplete keeps what its table
// held. 0; 1 when the catalogue's ranges cannot be read.
int FillRangeTables(sqlite3* scratch);

// The name of one address from the bus's address list on the connection
// given (IVC MUX addresses are absolute, as the lists keep them); "" when
// the bus is unknown or the list has no such address.
CString LookupAddressName(sqlite3* db, const CString& busType, int address, const CString& access);

}  // namespace ioconfig
