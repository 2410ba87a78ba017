#pragma once
// The I/O blocks of a unit's file: each I/O's declaration and data size,
// then its parameters' map, target and value lines and its direct links.
#include <cstdio>
#include <vector>

#include "ioconfig/generator/writer_context.h"

namespace ioconfig {

// The I/O block of one card (card 0: the unit's own I/Os), from ParamList's
// supported parameters. With excluded I/O types only parameters that have a
// bus address are written, and I/Os of those types not at all.
void WriteIoDeclarations(const WriterContext& context, std::FILE* file, int cardId, int unitId,
                         const std::vector<CString>& excludedTypes = {});

// Declaration lines only, of every I/O of the card (of one type when ioType
// is not empty), in I/O number order. A failed statement writes nothing.
void WriteIoTypeDeclarations(const WriterContext& context, std::FILE* file, int cardId, int unitId,
                             const CString& ioType);

// On an Elgal bus: the scratch table ElgalList of the mapped Elgal points
// with their native addresses (withIoType: with the I/O type, and only
// points with an address). DropElgalList removes it again.
void BuildElgalList(const WriterContext& context, bool withIoType);
void DropElgalList(const WriterContext& context);

// The body of a statement that gives IOParamID and Addr of every bus address
// of the system's bus: the map table, ElgalList on Elgal, nothing for a bus
// without a table.
CString BusAddressSource(const WriterContext& context);

}  // namespace ioconfig
