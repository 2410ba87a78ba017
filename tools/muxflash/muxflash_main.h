#pragma once
#include <string>
#include <vector>

#include "tools/muxflash/console.h"
#include "tools/muxflash/firmware_tables.h"

namespace muxflash {

// The whole program; returns the exit code.
int MuxflashMain(const std::vector<std::string>& args, const BuildTables& tables, Console& console);

}  // namespace muxflash
