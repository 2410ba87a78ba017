#pragma once
// The data tables of a system's "Tables.tavix": each table assembled into
// one block of 16-bit words that the host runs over the units.
#include <cstdint>
#include <vector>

namespace sysdef {

enum TablesFileError : int {
  kTablesScriptItems = -200,     // SCRIPT with other than 2, 4 or 6 items
  kTablesUnresolved = -201,      // SCRIPT: an opcode, kind, operand, register, size or label not known
  kTablesJumpTooFar = -202,      // SCRIPT: a jump beyond ten bits of offset
  kTablesCodeFull = -203,        // a table's code beyond its buffer
  kTablesDefinition = -204,      // TABDEF, SCRDEF or a table statement that cannot be taken; too many tables or columns
  kTablesFileOpen = -213,        // the file cannot be opened
  kTablesScriptUnclosed = -260,  // SCRIPT without ")"
};

constexpr std::size_t kMaxTables = 20;
constexpr std::size_t kMaxTableColumns = 17;
constexpr std::size_t kMaxTableCodeWords = 512;

// Table header words.
constexpr int kTableFormat = 0;
constexpr int kTableFlags = 1;
constexpr int kTableUnits = 2;
constexpr int kTableColumns = 3;
constexpr int kTableHeaderWords = 4;

// Table flags.
constexpr uint16_t kTableSortMask = 0x30;
constexpr uint16_t kTableSortByEsn = 0x20;

struct TablesData {
  bool loaded = false;  // a tables file was read
  // The finished tables: header, column offsets, code.
  std::vector<std::vector<uint16_t>> blocks;
};

}  // namespace sysdef
