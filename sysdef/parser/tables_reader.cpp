// "Tables.tavix": tables the host computes over the units, each column a
// small script. Every table is assembled into one block: four header words
// (format, flags, units, columns), the column offsets, then the code, where
// each column starts with five header words (targets, results address, two
// shape words, table writes) and ends with a return.
#include <strings.h>

#include "sysdef/parser/config_line_reader.h"
#include "sysdef/parser/config_text.h"
#include "sysdef/parser/script_assembler.h"
#include "sysdef/model/system_compiler.h"

namespace sysdef {

namespace {

constexpr int kColumnTargets = 0;
constexpr int kColumnResults = 1;
constexpr int kColumnShapeA = 2;
constexpr int kColumnShapeB = 3;
constexpr int kColumnWrites = 4;
constexpr int kColumnHeaderWords = 5;
constexpr uint16_t kNoScript = 0xFFFF;
constexpr uint16_t kReturn = 0x1300;

// Column targets.
constexpr uint16_t kTargetsDefined = 0x10;
constexpr uint16_t kTargetNonUnits = 1;
constexpr uint16_t kTargetUnitsOnly = 2;
constexpr uint16_t kTargetEveryone = 3;
constexpr uint16_t kGroupByData = 0x20;

bool Has(std::string_view line, std::string_view what) { return line.find(what) != std::string_view::npos; }

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// After one leading blank, up to the first character that is not a letter,
// digit, "_" or "-".
std::string NameAt(std::string_view text) {
  if (!text.empty() && (text[0] == ' ' || text[0] == '\t')) text.remove_prefix(1);
  std::size_t end = 0;
  while (end < text.size() && IsNameChar(text[end])) ++end;
  return std::string(text.substr(0, end));
}

class TablesReader {
public:
  TablesReader(SystemCompiler& model) : m_(model) {}

  int Run(std::FILE* file) {
    // The tables are emptied and marked loaded before any line is read, so loaded is true even
    // when a later line fails.
    m_.tables = {};
    m_.tables.loaded = true;
    ConfigLineReader reader(file);
    std::string line;
    while (reader.Next(line)) {
      const int rc = Line(line);
      if (rc < 0) return rc;
    }
    // The last table has no following TABDEF to close it, so without this call its block would
    // never be stored.
    const int rc = FinishTable();
    labels_.clear();
    return rc;
  }

private:
  struct Label {
    std::string name;
    std::size_t position;
  };
  struct Jump {
    std::size_t at;  // the jump's word
    std::string label;
  };

  // Any text after "//" is dropped first, so a keyword that appears only in a trailing comment is
  // ignored. Leading blanks are not stripped, so only lines that begin with "/", "*" or "#" are
  // skipped. Of the keywords, the first one found in this order decides the statement.
  int Line(std::string_view line) {
    if (const std::size_t comment = line.find("//"); comment != std::string_view::npos) line = line.substr(0, comment);
    if (line.empty() || line[0] == '/' || line[0] == '*' || line[0] == '#') return 0;
    if (Has(line, "TABDEF(")) return Tabdef(TextAfter(line, "TABDEF("));
    if (Has(line, "TABSCR(")) return Tabscr();
    if (Has(line, "SCRDEF(")) return Scrdef(TextAfter(line, "SCRDEF("));
    if (Has(line, "SCRMAP(")) return Scrmap(TextAfter(line, "SCRMAP("));
    if (Has(line, "SCRLAB(")) return Scrlab(TextAfter(line, "SCRLAB("));
    if (Has(line, "SCRIPT(")) return Script(TextAfter(line, "SCRIPT("));
    return 0;
  }

  int Tabdef(std::string_view args) {
    int rc = FinishTable();
    if (rc < 0) return rc;
    labels_.clear();
    const std::size_t comma = args.find(',');
    // A TABDEF without a comma still finishes the previous table but opens none, so a following
    // TABSCR returns kTablesDefinition.
    if (comma == std::string_view::npos) return 0;
    if (m_.tables.blocks.size() >= kMaxTables) return kTablesDefinition;
    const std::string_view options = args.substr(comma + 1);
    const std::size_t format = options.find("FORMAT_");
    if (format == std::string_view::npos) return kTablesDefinition;
    uint16_t flags = 0;
    // The low two bits hold the size (1 bit, 2 byte, 3 word), and 8 is added for REVERSE_BITS or
    // SWAP_BYTES. For example, WORD_SIZE with SWAP_BYTES and SORT_BY_ESN gives 3 + 8 + 0x20 =
    // 0x2B.
    if (Has(options, "BIT_SIZE"))
      flags = Has(options, "REVERSE_BITS") ? 1 + 8 : 1;
    else if (Has(options, "BYTE_SIZE"))
      flags = 2;
    else if (Has(options, "WORD_SIZE"))
      flags = Has(options, "SWAP_BYTES") ? 3 + 8 : 3;
    else
      return kTablesDefinition;
    if (Has(options, "SORT_BY_NAME"))
      flags |= 0x10;
    else if (Has(options, "SORT_BY_ESN"))
      flags |= 0x20;
    else if (Has(options, "SORT_BY_RADIO_ID"))
      flags |= 0x30;
    // The table's name takes slot 0 of labels_. ResolveJumps searches from index 1, so a jump can
    // never target the table name.
    labels_.push_back({NameAt(args.substr(0, comma)), 0});
    // The format is the number just after the seven characters of "FORMAT_". Units come from the
    // model's otherUnitCount, and the column count stays 0 until FinishTable.
    header_ = {static_cast<uint16_t>(LeadingNumber(options.substr(format + 7))), flags,
               static_cast<uint16_t>(m_.otherUnitCount), 0};
    columnOffsets_.clear();
    code_.clear();
    runningAddress_ = 0;
    tableOpen_ = true;
    return 0;
  }

  int Tabscr() {
    if (!tableOpen_) return kTablesDefinition;
    int rc = FinishColumn();
    if (rc < 0) return rc;
    if (columnOffsets_.size() >= kMaxTableColumns) return kTablesDefinition;
    // Column offsets are recorded relative to the start of code_. FinishTable rebases them when it
    // builds the block.
    columnStart_ = code_.size();
    columnOffsets_.push_back(static_cast<uint16_t>(columnStart_));
    for (int i = 0; i < kColumnHeaderWords; ++i)
      if ((rc = Append(0)) < 0) return rc;
    // The results address defaults to where the previous column's results ended, or 0 for the
    // table's first column. SCRMAP may override it.
    code_[columnStart_ + kColumnResults] = runningAddress_;
    tableWrites_ = 0;
    runningAddress_ = 0;
    columnState_ = 1;
    // Only the table-name label is kept, so the labels of earlier columns cannot satisfy this
    // column's jumps.
    labels_.resize(std::min<std::size_t>(labels_.size(), 1));
    return 0;
  }

  int Scrdef(std::string_view args) {
    if (columnState_ == 0) return kTablesDefinition;
    uint16_t targets = kTargetsDefined;
    if (Has(args, "NON_UNITS")) {
      targets += kTargetNonUnits;
    } else if (Has(args, "UNITS_ONLY")) {
      targets += kTargetUnitsOnly;
      // GROUP_BY_DATA adds 0x20 and clears kTargetsDefined, giving 0x22. FinishColumn then treats
      // the column as not per unit.
      if (Has(args, "GROUP_BY_DATA"))
        targets = static_cast<uint16_t>((targets + kGroupByData) & ~kTargetsDefined);
      else if (!Has(args, "GROUP_BY_UNIT"))
        return kTablesDefinition;
    } else if (Has(args, "EVERYONE")) {
      targets += kTargetEveryone;
    } else {
      return kTablesDefinition;
    }
    code_[columnStart_ + kColumnTargets] = targets;
    return 0;
  }

  int Scrmap(std::string_view args) {
    if (columnState_ == 0) return kTablesDefinition;
    // FOLLOW, or any other word, keeps the address after the previous column.
    const int64_t address = LeadingNumber(args);
    if (address < 0 || address > 0xFFFF) return kTablesDefinition;
    if (address != 0) code_[columnStart_ + kColumnResults] = static_cast<uint16_t>(address);
    return 0;
  }

  int Scrlab(std::string_view args) {
    if (columnState_ == 0) return kTablesDefinition;
    labels_.push_back({NameAt(args), code_.size()});
    return 0;
  }

  int Script(std::string_view args) {
    const std::size_t close = args.find(')');
    // The closing parenthesis is checked before the column state, so an unclosed SCRIPT reports
    // kTablesScriptUnclosed even outside a column.
    if (close == std::string_view::npos) return kTablesScriptUnclosed;
    if (columnState_ == 0) return kTablesDefinition;
    ScriptInstruction instruction;
    int rc = AssembleScript(args.substr(0, close), instruction);
    if (rc < 0) return rc;
    const std::size_t at = code_.size();
    for (uint16_t word : instruction.words)
      if ((rc = Append(word)) < 0) return rc;
    // The jump's position is the index of its instruction word. It is resolved only in
    // FinishColumn, once every label of the column is known.
    if (!instruction.jumpLabel.empty()) jumps_.push_back({at, instruction.jumpLabel});
    if (instruction.writesTable) ++tableWrites_;
    columnState_ = 2;
    return 0;
  }

  int Append(uint16_t word) {
    // The 512-word limit counts all of one table's columns together, including their header words
    // and returns.
    if (code_.size() >= kMaxTableCodeWords) return kTablesCodeFull;
    code_.push_back(word);
    return 0;
  }

  // Jumps reach labels of their own column: offsets count words from the
  // word after the jump, in the low ten bits, as a signed number.
  int ResolveJumps() {
    for (const Jump& jump : jumps_) {
      const Label* target = nullptr;
      for (std::size_t i = 1; i < labels_.size() && !target; ++i)
        if (strcasecmp(labels_[i].name.c_str(), jump.label.c_str()) == 0) target = &labels_[i];
      if (!target) return kTablesUnresolved;
      // For example, a jump at word 10 and a label at word 15 give offset 15 - 10 - 1 = 4. Both
      // positions index code_, so the column header words do not disturb the difference.
      const int offset = static_cast<int>(target->position) - static_cast<int>(jump.at) - 1;
      if (!SetJumpOffset(code_[jump.at], offset)) return kTablesJumpTooFar;
    }
    jumps_.clear();
    return 0;
  }

  int FinishColumn() {
    if (columnState_ == 0) return 0;
    int rc = ResolveJumps();
    if (rc < 0) return rc;
    const uint16_t targets = code_[columnStart_ + kColumnTargets];
    if (columnState_ == 1) {
      // A column opened by TABSCR with no SCRIPT keeps its five header words in code_. Its offset
      // becomes 0 in the finished block.
      columnOffsets_.back() = kNoScript;
    } else {
      if ((rc = Append(kReturn)) < 0) return rc;
      const auto writes = static_cast<uint16_t>(tableWrites_);
      const bool perUnit = targets & kTargetsDefined;
      // A per-unit column is shaped 1 by writes; the other kinds are writes by 1.
      code_[columnStart_ + kColumnShapeA] = perUnit ? 1 : writes;
      code_[columnStart_ + kColumnShapeB] = perUnit ? writes : 1;
      code_[columnStart_ + kColumnWrites] = writes;
    }
    // Columns that run for every unit give one result per unit.
    int results = tableWrites_;
    // When the targets' low bit is clear (UNITS_ONLY, or a column with no SCRDEF), results are
    // multiplied by the unit count. For example, 2 writes over 10 units gives 20 results.
    if (!(targets & kTargetNonUnits)) results *= header_[kTableUnits];
    const uint16_t address = code_[columnStart_ + kColumnResults];
    // A mapping is compiled only for an address from 1 up to below kLogDataAddress, and only when
    // there are results.
    if (address >= 1 && address < kLogDataAddress && results > 0) {
      MapEntry entry;
      entry.address = address;
      m_.CompileMapping(nullptr, entry, nullptr, 0, results, 0, 0);
    }
    // This sets the default address for the next column. For example, address 100 with 20 results
    // makes the next TABSCR start at 120.
    runningAddress_ = static_cast<uint16_t>(results + address);
    columnState_ = 0;
    return 0;
  }

  int FinishTable() {
    if (!tableOpen_) return 0;
    const int rc = FinishColumn();
    if (rc < 0) return rc;
    tableOpen_ = false;
    const auto columns = static_cast<uint16_t>(columnOffsets_.size());
    header_[kTableColumns] = columns;
    std::vector<uint16_t> block(header_.begin(), header_.end());
    // Adding the column count makes each offset count from the first offset word. For example,
    // with 3 columns, code that starts at code_ index 0 gets 3.
    for (uint16_t offset : columnOffsets_) block.push_back(offset == kNoScript ? 0 : static_cast<uint16_t>(offset + columns));
    block.insert(block.end(), code_.begin(), code_.end());
    m_.tables.blocks.push_back(std::move(block));
    return 0;
  }

  SystemCompiler& m_;
  bool tableOpen_ = false;
  // The header holds format, flags, units and columns, indexed by the kTable* constants.
  std::array<uint16_t, kTableHeaderWords> header_{};
  std::vector<uint16_t> columnOffsets_;
  std::vector<uint16_t> code_;
  std::vector<Label> labels_;  // the table's name first
  std::vector<Jump> jumps_;
  int columnState_ = 0;  // 0 none, 1 opened, 2 instructions assembled
  std::size_t columnStart_ = 0;
  // Carries the end of the finished column's results into the next column's default address.
  uint16_t runningAddress_ = 0;
  // Counts the SCRIPT instructions of the current column whose destination is the table.
  int tableWrites_ = 0;
};

}  // namespace

int SystemCompiler::ParseTablesFile(const std::string& fileName) {
  std::FILE* file = OpenLoadFile(fileName);
  // Once the file opens, it is closed whatever the parse returns.
  if (!file) return kTablesFileOpen;
  const int rc = ParseTablesStream(file);
  std::fclose(file);
  return rc;
}

int SystemCompiler::ParseTablesStream(std::FILE* file) {
  TablesReader reader(*this);
  return reader.Run(file);
}

}  // namespace sysdef
