#pragma once
// How many processors this program may run on: those of its affinity mask
// (a program started under taskset or in a limited container sees fewer
// than the machine has), at least 1.
namespace platform {

unsigned UsableProcessors();

}  // namespace platform
