#pragma once
// Names of the tables formed from data. A bus type becomes part of a table
// name only through BusStem, which knows the six buses of the catalogue and
// nothing else, so a stored BusType can never carry SQL into a statement.
#include "platform/cstring.h"

namespace ioconfig {

// "MODBUS", "IVC_MUX", "IVC_PRO", "IVC_64", "ELGAL" or "Parallel_Controller"
// for the bus types "MODBUS", "IVC MUX", "IVC PRO", "IVC 64", "ELGAL" and
// "Parallel Controller" (letter case ignored); "" for any other text.
CString BusStem(const CString& busType);

// The bus's column of the catalogue's DataTypes, bracketed for SQL
// ("[IVC MUX]"); "" for an unknown bus.
CString BusColumn(const CString& busType);
// "<stem>AddrList" of a bus; "" for an unknown bus or for ELGAL, whose point
// list is kept apart.
CString AddrListTable(const CString& busType);
// "Temp<stem>Map" of a bus; "" for an unknown bus.
CString MapTable(const CString& busType);
// The range table "<stem>_<DataType>_<Access>" of a catalogue range; "" when
// the bus is unknown, the width is not BIT, BYTE or WORD or the access not
// W or R.
CString RangeTableName(const CString& busType, const CString& dataType, const CString& access);

// True for a table name the rules accept from their callers: one or two
// dot-separated parts of letters, digits and "_" ("LIST1", "UserDB.IVC_MUXAddrList").
bool IsTableName(const CString& name);

}  // namespace ioconfig
