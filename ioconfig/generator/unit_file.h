#pragma once
// One unit's configuration file, or in template mode "nonDCP.tavix", the
// template of the plain remote units.
#include <string>

#include "ioconfig/generator/writer_context.h"

namespace ioconfig {

enum class UnitFileResult {
  kWritten,
  kNoUnit,         // no row for the unit (or its statement failed): nothing to write
  kCannotCreate,   // the file could not be created or written
};

// Writes folder/<fileStem>.tavix; `name` is the unit's name as its head shows it.
UnitFileResult WriteUnitFile(const WriterContext& context, const std::string& folder, int unitId,
                             const CString& fileStem, bool templateMode);

}  // namespace ioconfig
