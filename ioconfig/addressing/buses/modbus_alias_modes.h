#pragma once
// MODBUS alias modes: each MODBUS system's host record names a predefined
// mode of the catalogue (PreDef), which says at which native address each
// range kind is folded for the MODBUS master. The host receives the starts
// as configuration lines; the mapping pages use them to number addresses.
#include <cstdio>

#include "ioconfig/addressing/page_state.h"
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// The Mode of the first catalogue mode (by Mode) whose description contains
// "ompat" after its first character; 1 when none does.
int FindV1CompatMode(sqlite3* catalogue);

// The PreDef of the system's host record; 0 when it has none.
int GetHostPreDef(sqlite3* user, int systemId);
bool IsV1CompatMode(sqlite3* user, int systemId, int v1CompatMode);

// alias0..alias5 (BIT_W, BIT_R, BYTE_W, BYTE_R, WORD_W, WORD_R) of a mode; a
// stored 0 is a value. -1 for an index outside 0..5, a mode the catalogue
// lacks or a NULL start.
int GetPredefAlias(sqlite3* catalogue, int mode, int index);

// Writes one line "PARVAL( alias<i>, <start> )" for each start the mode
// sets, the keyword looked up in the catalogue. False when the keyword is
// missing or a line could not be written.
bool WriteAliasParamLines(std::FILE* file, sqlite3* catalogue, int mode);

// Fills the alias start of each offered kind for the state's system from its
// host's mode; a kind the mode leaves in place starts at its own first
// address, the byte kinds only while byte ranges are offered.
void LoadRangeAliasStarts(sqlite3* catalogue, sqlite3* user, MappingPageState& state);

// The MODBUS address of the system's mapped ZerulTable; 0 when not mapped.
int GetZerulTableAddress(sqlite3* user, int systemId);

}  // namespace ioconfig
