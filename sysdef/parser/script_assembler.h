#pragma once
// The instructions of table scripts: one SCRIPT( ... ) statement assembled
// into its instruction word and extension words. Opcodes, operand kinds,
// registers and sizes are those of the configuration language; names
// compare without regard to case.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sysdef {

struct ScriptInstruction {
  // The instruction word, then the extension words in operand order.
  std::vector<uint16_t> words;
  bool writesTable = false;  // a two-operand instruction whose destination is the table
  // A jump: the label whose position the offset bits of words[0] take.
  std::string jumpLabel;
};

// Assembles the text between "SCRIPT(" and ")": 0, or kTablesScriptItems
// for other than 2, 4 or 6 items, kTablesUnresolved for a name or number
// that is none of the language's (or a destination the instruction cannot
// carry).
int AssembleScript(std::string_view text, ScriptInstruction& out);

// The word of a jump whose label lies `offset` words after the word that
// follows the jump; false beyond ten bits of offset.
bool SetJumpOffset(uint16_t& word, int offset);

}  // namespace sysdef
