#pragma once
// The columns of the scratch list tables behind the Mapping Edit page's three
// lists, in one place. Every table numbers its rows 1..N in display order
// (ID), so an owner-data list reads row n with ID = n + 1.
namespace ioconfig {

// LIST2 as the parameters of the chosen range (parameter-first).
inline constexpr const char* kParamListColumns =
    "(ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, UNIT CHAR(20), CARD CHAR(5), IO CHAR(5), Param CHAR(10), "
    "ESN CHAR(16), Status CHAR(1), ParamID INTEGER, IOType CHAR(10), Bits INTEGER)";

// LIST2 as the addresses of the chosen range (address-first), every bus
// but ELGAL.
inline constexpr const char* kAddressListColumns =
    "(ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, ADDR INTEGER, Name CHAR(30), MODBUS INTEGER, OCCUPIED INTEGER, "
    "Access CHAR(1), IVC INTEGER, Parallel CHAR(6), V1_Type CHAR(20))";

// Elgal points: LIST2 of the address-first arrangement and LIST4 of the
// parameter-first one.
inline constexpr const char* kElgalPointColumns =
    "(ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, CardType CHAR(10), Slot INTEGER, Unit INTEGER, ADDR INTEGER, "
    "ELGALIOType CHAR(5), OSRADDR INTEGER, OCCUPIED INTEGER)";

// LIST3 of the parameter-first arrangement: the addresses of a parameter.
inline constexpr const char* kParamAddressColumns =
    "(ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, ADDR INTEGER, MODBUS INTEGER, OCCUPIED INTEGER, Access CHAR(1), "
    "IVC INTEGER, Name CHAR(20), Parallel CHAR(6), V1_Type CHAR(20))";
inline constexpr const char* kElgalParamAddressColumns =
    "(ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, CardType CHAR(10), Slot INTEGER, Unit INTEGER, ADDR INTEGER, "
    "ELGALIOType CHAR(5), OSRADDR INTEGER)";

// LIST4 of the parameter-first arrangement: the free addresses.
inline constexpr const char* kFreeAddressColumns =
    "(ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, ADDR INTEGER, MODBUS INTEGER, Occupied INTEGER, Access CHAR(1), "
    "IVC INTEGER, Name CHAR(20), Parallel CHAR(6), V1_Type CHAR(20))";

// LIST3 of the address-first arrangement: every mapped parameter.
inline constexpr const char* kMappedParamColumns =
    "(ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, UNIT CHAR(30), CARD CHAR(5), IO CHAR(5), Param CHAR(10), "
    "ESN CHAR(16), ParamID INTEGER, IOID INTEGER, CardID INTEGER, UnitID INTEGER, SystemID INTEGER, IOType CHAR(10), "
    "Bits INTEGER, ADDR INTEGER, Occupied CHAR(20), Channel INTEGER, Access CHAR(10), OSRADDR INTEGER)";

// LIST4 of the address-first arrangement: every mappable parameter.
inline constexpr const char* kMappableParamColumns =
    "(ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, UNIT CHAR(30), CARD CHAR(5), IO CHAR(5), Param CHAR(10), "
    "ESN CHAR(16), ParamID INTEGER, IOID INTEGER, CardID INTEGER, UnitID INTEGER, SystemID INTEGER, IOType CHAR(10), "
    "Bits INTEGER, Mapped CHAR(1), DataType CHAR(10), Access CHAR(10))";

// LIST3_FILTER and LIST4_FILTER: the occupants of the selected address and
// the parameters that may still be mapped there.
inline constexpr const char* kOccupantColumns =
    "(ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, UNIT CHAR(30), CARD CHAR(5), IO CHAR(5), Param CHAR(10), "
    "ESN CHAR(16), ParamID INTEGER, IOID INTEGER, CardID INTEGER, UnitID INTEGER, SystemID INTEGER, IOType CHAR(10), "
    "Bits INTEGER)";
inline constexpr const char* kCandidateColumns =
    "(ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, UNIT CHAR(30), CARD CHAR(5), IO CHAR(5), Param CHAR(10), "
    "ESN CHAR(16), ParamID INTEGER, IOID INTEGER, CardID INTEGER, UnitID INTEGER, SystemID INTEGER, IOType CHAR(10), "
    "Bits INTEGER, Mapped CHAR(1))";

// The parameters of the working copy with their I/O, card and unit, and the
// condition that keeps only those the catalogue lets be mapped.
inline constexpr const char* kSystemParamsFrom =
    " FROM UserDB.TempIOParams AS p JOIN UserDB.TempIOs AS i USING (IOID) JOIN UserDB.TempCards AS c USING (CardID, "
    "UnitID) JOIN UserDB.TempBaseUnit AS u USING (UnitID)";
inline constexpr const char* kMappableParamsOnly =
    " AND p.ParamName NOT IN (SELECT ParamName FROM SysDB.IOParameters_View WHERE Mappable = 0)";
// The catalogue's Bits of the data type of parameter p.
inline constexpr const char* kBitsOfParam = "(SELECT Bits FROM SysDB.DataTypes WHERE DataType = p.DataType)";

// The order of the parameter lists by unit name or, with "Display ESN", by ESN.
inline constexpr const char* kOrderByEsn = "ESN, CARD, IO, UPPER(Param)";
inline constexpr const char* kOrderByUnit = "UNIT, CARD, IO, UPPER(Param)";

}  // namespace ioconfig
