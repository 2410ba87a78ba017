#pragma once
// Indexes of the working copy that keep the mapping lists quick on a large
// system: the lists look map rows up by parameter and by address, direct
// links by either end and script targets by their target, once per list
// row. They change no result. A save drops them and a working copy made
// afresh (a system loaded or imported) has none: the page makes them before
// each rebuild of its lists.
struct sqlite3;

namespace ioconfig {

// Creates the indexes that are missing on the tables that exist, each on
// its own; the number that could not be made.
int EnsureMappingListIndexes(sqlite3* user);

}  // namespace ioconfig
