// One SCRIPT( ... ) statement assembled into its instruction and extension
// words, and the jump offsets (script_assembler.h).
#include "sysdef/parser/script_assembler.h"

#include <array>
#include <charconv>
#include <cstring>
#include <strings.h>

#include "sysdef/parser/tables_data.h"

namespace sysdef {

namespace {

// The index of each mnemonic is its opcode number, and the encoding is computed from it: 0 to 11
// take two operands, 12 to 19 are jumps and 20 to 26 take one operand.
constexpr std::array<const char*, 27> kOpcodes = {
    "MOV", "ADD", "ADDC", "SUBC", "SUB", "CMP", "DADD", "BIT", "BIC", "BIS", "XOR", "AND", "JNZ", "JZ",
    "JNC", "JC",  "JN",  "JGE",  "JL",  "JMP", "RRC",  "SWPB", "RRA", "SXT", "PUSH", "CALL", "RETI"};
constexpr int kFirstJump = 12;
constexpr int kFirstOneOperand = 20;

// Only the low four bits of a kind reach the mode field, so IMM (19) encodes as mode 3 like
// INDINC, and FUNC (17) and UNITPARAM (33) encode as mode 1 like INDEX; these are told apart by
// the fixed register they set.
enum Kind : int { kImm = 19, kReg = 0, kIndex = 1, kIndir = 2, kIndInc = 3, kFunc = 17, kUnitParam = 33 };
struct NamedValue {
  const char* name;
  int value;
};
constexpr NamedValue kKinds[] = {{"IMM", kImm},     {"REG", kReg},   {"INDEX", kIndex},         {"INDIR", kIndir},
                                 {"INDINC", kIndInc}, {"FUNC", kFunc}, {"UNITPARAM", kUnitParam}};
constexpr NamedValue kRegisterNames[] = {{"PC", 0},    {"SP", 1},   {"SR", 2},     {"TABLE", 3}, {"UNIT", 4},
                                         {"RESULT", 5}, {"RA", 10}, {"RB", 11},    {"RC", 12},   {"RD", 13},
                                         {"RE", 14},    {"RF", 15}};
constexpr NamedValue kFunctions[] = {{"unitPresent", 0}, {"getBase", 1}};
constexpr NamedValue kUnitParameters[] = {{"status", 0}};
// The size becomes bit 0x40 of the word: 0 for a word, 1 for a byte.
constexpr NamedValue kSizes[] = {{"0", 0}, {"Word", 0}, {"W", 0}, {"1", 1}, {"Byte", 1}, {"B", 1}};
constexpr int kTableRegister = 3;
constexpr int kFunctionRegister = 1;
constexpr int kUnitRegister = 4;

template <std::size_t N>
bool Lookup(const NamedValue (&table)[N], std::string_view name, int* value) {
  // Names match without regard to case and only at full length, so "R" does not match "RA"; the
  // first match in the table wins.
  for (const NamedValue& n : table)
    if (name.size() == std::strlen(n.name) && strncasecmp(name.data(), n.name, name.size()) == 0) {
      *value = n.value;
      return true;
    }
  return false;
}

// A decimal number, optionally negative, that fits a 16-bit word.
bool ReadNumber(std::string_view text, int* value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  // from_chars takes a leading "-" but not "+", and the whole text must be used. The range allows
  // signed and unsigned words, so -1 is later stored as 0xFFFF.
  auto [ptr, ec] = std::from_chars(text.data(), end, *value);
  return ec == std::errc() && ptr == end && *value >= -32768 && *value <= 65535;
}

bool ReadRegister(std::string_view text, int* reg) {
  // A plain number is only accepted as 0 to 15, and it is not then tried as a name. "RA" is found
  // as a name before the "R" plus number form, which reads "R10" as 10.
  if (ReadNumber(text, reg)) return *reg >= 0 && *reg <= 15;
  if (Lookup(kRegisterNames, text, reg)) return true;
  if (text.size() >= 2 && (text[0] == 'R' || text[0] == 'r') && ReadNumber(text.substr(1), reg))
    return *reg >= 0 && *reg <= 15;
  return false;
}

struct Operand {
  int reg = 0;
  int kind = kReg;
};

// One (operand, kind) pair; its extension word, if any, is appended.
bool ReadOperand(std::string_view text, std::string_view kindName, bool immediateValue, Operand& out,
                 std::vector<uint16_t>& extensions) {
  // FUNC and UNITPARAM put the function or parameter number into an extension word and fix the
  // register. INDEX adds an extension word only when the text has "+offset".
  if (!Lookup(kKinds, kindName, &out.kind)) return false;
  int value = 0;
  switch (out.kind) {
    case kFunc:
      if (!ReadNumber(text, &value) && !Lookup(kFunctions, text, &value)) return false;
      extensions.push_back(static_cast<uint16_t>(value));
      out.reg = kFunctionRegister;
      return true;
    case kUnitParam:
      if (!ReadNumber(text, &value) && !Lookup(kUnitParameters, text, &value)) return false;
      extensions.push_back(static_cast<uint16_t>(value));
      out.reg = kUnitRegister;
      return true;
    case kIndex:
      if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
        if (!ReadNumber(text.substr(plus + 1), &value)) return false;
        extensions.push_back(static_cast<uint16_t>(value));
        text = text.substr(0, plus);
      }
      return ReadRegister(text, &out.reg);
    case kImm:
      // As a source, an immediate number or register name becomes the extension word with register
      // 0. As a destination, the text is read as a register.
      if (immediateValue) {
        if (!ReadNumber(text, &value) && !ReadRegister(text, &value)) return false;
        extensions.push_back(static_cast<uint16_t>(value));
        out.reg = 0;
        return true;
      }
      return ReadRegister(text, &out.reg);
    default:
      return ReadRegister(text, &out.reg);
  }
}

std::vector<std::string_view> SplitItems(std::string_view text) {
  std::vector<std::string_view> items;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == ',')) ++at;
    std::size_t end = at;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != ',') ++end;
    if (end > at) items.push_back(text.substr(at, end - at));
    at = end;
  }
  return items;
}

}  // namespace

int AssembleScript(std::string_view text, ScriptInstruction& out) {
  out = {};
  const std::vector<std::string_view> items = SplitItems(text);
  // 2 items are a jump and its label; 4 are an opcode, operand, kind and size; 6 are an opcode,
  // source and kind, destination and kind, and size.
  if (items.size() != 2 && items.size() != 4 && items.size() != 6) return kTablesScriptItems;
  int opcode = -1;
  // An unknown mnemonic leaves -1, which every branch below rejects.
  for (std::size_t i = 0; i < kOpcodes.size(); ++i)
    if (items[0].size() == std::strlen(kOpcodes[i]) && strncasecmp(items[0].data(), kOpcodes[i], items[0].size()) == 0)
      opcode = static_cast<int>(i);
  std::vector<uint16_t> extensions;
  int word = 0;
  if (items.size() == 2) {
    if (opcode < kFirstJump || opcode >= kFirstOneOperand) return kTablesUnresolved;
    // The low ten bits stay zero until SetJumpOffset fills them. For JMP (19): 7 * 0x400 + 0x2000
    // = 0x3C00.
    word = (opcode - kFirstJump) * 0x400 + 0x2000;
    out.jumpLabel = std::string(items[1]);
  } else {
    int size = 0;
    if (!Lookup(kSizes, items.back(), &size)) return kTablesUnresolved;
    if (items.size() == 4) {
      if (opcode < kFirstOneOperand) return kTablesUnresolved;
      Operand operand;
      if (!ReadOperand(items[1], items[2], true, operand, extensions)) return kTablesUnresolved;
      // PUSH (24) on R5, Word, REG: 4 * 0x80 + 0x1000 + 5 = 0x1205.
      word = (opcode - kFirstOneOperand) * 0x80 + 0x1000 + size * 0x40 + (operand.kind & 0xF) * 0x10 + operand.reg;
    } else {
      if (opcode < 0 || opcode >= kFirstJump) return kTablesUnresolved;
      Operand source;
      Operand destination;
      if (!ReadOperand(items[1], items[2], true, source, extensions)) return kTablesUnresolved;
      if (!ReadOperand(items[3], items[4], false, destination, extensions)) return kTablesUnresolved;
      int destinationMode = destination.kind & 0xF;
      // Writes to the table register through anything but REG are forced to indexed mode and
      // flagged.
      if (destination.reg == kTableRegister && destination.kind != kReg) {
        destinationMode = 1;  // the table is written indexed
        out.writesTable = true;
      }
      // The destination mode is one bit: a register or an indexed word.
      if (destinationMode > 1) return kTablesUnresolved;
      // MOV R10 REG to R11 REG, Word: 0x4000 + 0xA00 + 11 = 0x4A0B.
      word = opcode * 0x1000 + 0x4000 + source.reg * 0x100 + destinationMode * 0x80 + size * 0x40 +
             (source.kind & 0xF) * 0x10 + destination.reg;
    }
  }
  out.words.push_back(static_cast<uint16_t>(word));
  // The source's extension words come before the destination's, in the order ReadOperand appended
  // them.
  out.words.insert(out.words.end(), extensions.begin(), extensions.end());
  return 0;
}

bool SetJumpOffset(uint16_t& word, int offset) {
  // The offset must fit ten signed bits and replaces only those bits. 0x3C00 with offset -2
  // becomes 0x3FFE.
  if (offset < -512 || offset > 511) return false;
  word = static_cast<uint16_t>((word & ~0x3FF) | (offset & 0x3FF));
  return true;
}

}  // namespace sysdef
