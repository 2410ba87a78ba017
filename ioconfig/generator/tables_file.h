#pragma once
// "Tables.tavix", the pump-station bit table with its two error scripts,
// and the Elgal lines of the host file.
#include <cstdio>
#include <string>

#include "ioconfig/generator/writer_context.h"

namespace ioconfig {

// The width word of the table at a MODBUS address: WORD_SIZE from 40001,
// BYTE_SIZE from 20001, BIT_SIZE below.
const char* ZerulTableWidth(int address);

// false when the file could not be created or written.
bool WriteTablesFile(const WriterContext& context, const std::string& folder, int zerulAddress);

// "PARVAL( elgalcard<slot>, <card type or Empty>)".
CString FormatElgalCardLine(const WriterContext& context, int slot);
// "FUNMAP( fn_di_elgal_rtu, <OSRAddr + 20000>)" for each CRTU input's value.
void WriteElgalRtuDiMaps(const WriterContext& context, std::FILE* file);

}  // namespace ioconfig
