#pragma once
// What keeps a large system's files quick to write: indexes on the working
// copy for the lookups the writers make once per card and I/O, indexes on
// ParamList, and the catalogue's data-size and target names read once into
// scratch tables instead of through the catalogue views for every row.
#include "ioconfig/generator/writer_context.h"

namespace ioconfig {

// After ParamList is built. Makes main.WriterDecSize (IOType, Version,
// DecSize) and main.WriterTargetParam (IOType, IOVersion, ParamName,
// TargetIOParam) on the scratch connection.
void PrepareWriterLookups(const WriterContext& context);
// Drops the scratch tables and the working copy's I/O lookup indexes again,
// so the database file the generation copies keeps its schema.
void ReleaseWriterLookups(const WriterContext& context);

}  // namespace ioconfig
