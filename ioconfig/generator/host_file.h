#pragma once
// "Host.tavix": the host card and its controller I/Os, the bus and its
// settings (as comment lines), the MODBUS alias starts, the host's mapped
// parameters, the IVC function maps, the host's cards and, on Elgal, the
// card slots and the RTU input function maps.
#include <cstdio>
#include <string>

#include "ioconfig/generator/writer_context.h"

namespace ioconfig {

// false when the file could not be created or written.
bool WriteHostFile(const WriterContext& context, const std::string& folder);

// The host-setting comment lines ("//\tPARVAL( RS_mode, 1 )" ...).
void WriteHostSettingLines(const WriterContext& context, std::FILE* file);

// The function-map lines of every mapped IVC address of the system.
void WriteIvcFunctionMaps(const WriterContext& context, std::FILE* file);
// The lines of one mapped address of an I/O type.
void WriteFunctionMapLines(const WriterContext& context, std::FILE* file, bool mappedMoreThanOnce,
                           const CString& ioType, int address);

}  // namespace ioconfig
