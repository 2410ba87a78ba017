#pragma once
// The developer modes: writing the image tables as C source ("make") and
// converting kernel files ("make kernels"). Neither touches a serial port.
#include "tools/muxflash/console.h"
#include "tools/muxflash/firmware_tables.h"

namespace muxflash {

int WriteImageTables(const BuildTables& tables, Console& console);
int ConvertKernelFiles(Console& console);

}  // namespace muxflash
