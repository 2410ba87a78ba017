// "reg_io_types.h" from the catalogue's register-type tables (reg_io_header.h).
#include "ioconfig/transfer/export/reg_io_header.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "platform/files.h"
#include "sysdef/writer/config_lines.h"
#include "sysdef/writer/file_head.h"

namespace ioconfig {
namespace {

// Builds the header text in memory with HeaderText and writes it with one atomic write at the end.
// GenerateRegIoTypesHeader runs a fixed sequence of catalogue queries: enumerations, then typedef
// and #define rows, then top-level structures (which recurse through WriteStruct), then the
// version string. After that come the reserved entries of each group and the I/O and card type
// blocks. Each of those blocks is preceded by default macro definitions and followed by #undef
// lines. A helper whose statement cannot be prepared writes nothing at all, not even its opening
// line.
constexpr unsigned kTrace = 74300;
// Enum members gather in one pending line until it is longer than this many characters; that line
// is then written with a trailing comma and a fresh one begins.
constexpr std::size_t kEnumLineWidth = 90;

// Collects the header with CRLF line ends; Line() without an argument adds an empty line.
class HeaderText {
public:
  void Line(const CString& text = CString()) { text_ += text.str() + "\r\n"; }
  const std::string& Text() const { return text_; }

private:
  std::string text_;
};

// Writes the members in enumOrder; a member whose Value is empty gets no "= value". An enum with
// no rows still gets its braces and one empty line between them.
void WriteEnum(HeaderText& out, sqlite3* db, int enumId) {
  configdb::SqlRows rows(db, "SELECT Member, Value FROM REG_IO_Enums WHERE EnumID = ? ORDER BY enumOrder", kTrace,
                         {configdb::IntToStr(enumId)});
  if (!rows.Prepared()) return;
  out.Line("enum ");
  out.Line("{");
  std::string pending;
  while (rows.Next()) {
    // After a flush, pending is empty, so the next member starts a new line with a tab instead of
    // ", ". The flushed line already carries the separating comma.
    pending += pending.empty() ? "\t" : ", ";
    pending += rows.Text(0).str();
    if (!rows.Text(1).IsEmpty()) pending += " = " + rows.Text(1).str();
    if (pending.size() > kEnumLineWidth) {
      out.Line(CString(pending + ","));
      pending.clear();
    }
  }
  // The rest is written without a comma. It is an empty line when the last member caused a flush.
  out.Line(CString(pending));
  out.Line("};");
  out.Line();
}

// The rows with this KeyWord and VarName are the members in StructOrder. A member whose Type is
// "struct" or "union" names, in its Value, a nested structure that is written inline one tab
// deeper. Only depth 0 gets the typedef and the closing name; nested ones close with a bare "};".
void WriteStruct(HeaderText& out, sqlite3* db, const CString& keyword, const CString& name, int depth) {
  const CString indent(std::string(static_cast<std::size_t>(depth), '\t'));
  // A structure that contains itself is written at depths 0 through 8; at depth 9 only this
  // comment line appears.
  if (depth > kMaxStructDepth) {
    out.Line(indent + "/* " + keyword + " " + name + " nests deeper than " + configdb::IntToStr(kMaxStructDepth) +
             " levels (it contains itself): not written */");
    return;
  }
  configdb::SqlRows rows(db, "SELECT Type, Value FROM REG_IO_TYPES WHERE KeyWord = ? AND VarName = ? ORDER BY StructOrder",
                         kTrace + 1, {keyword, name});
  if (!rows.Prepared()) return;
  out.Line(depth == 0 ? indent + "typedef " + keyword + " " + name : indent + keyword);
  out.Line(indent + "{");
  while (rows.Next()) {
    const CString type = rows.Text(0);
    if (type == "struct" || type == "union") {
      WriteStruct(out, db, type, rows.Text(1), depth + 1);
    } else {
      out.Line(indent + "\t" + type + "\t" + rows.Text(1) + ";");
    }
  }
  out.Line(depth == 0 ? indent + "} " + name + ";" : indent + "};");
}

// One "KeyWord( VarName," line per row of the group, ordered by Value. A tab is added for every 4
// characters the text falls short of 20: an 11-character text gets tabs at 11, 15 and 19, so 3
// tabs, and then one more tab before the value.
void WriteReserveEntries(HeaderText& out, sqlite3* db, const CString& group) {
  configdb::SqlRows rows(db, "SELECT KeyWord, VarName, Value FROM REG_IO_TYPES WHERE Type = ? ORDER BY Value",
                         kTrace + 2, {group});
  if (!rows.Prepared()) return;
  while (rows.Next()) {
    std::string text = rows.Text(0).str() + "( " + rows.Text(1).str() + ",";
    for (std::size_t n = text.size(); n < 20; n += 4) text += "\t";
    out.Line(CString(text + "\t" + rows.Text(2).str() + ")"));
  }
}

// Pads the text with blanks to the column; a longer text stays as it is.
void PadTo(std::string& text, std::size_t column) {
  if (text.size() < column) text.append(column - text.size(), ' ');
}

// The six macro names are looked up once from the catalogue's "RegTypes ..." keywords, so the I/O
// and card blocks use the catalogue's words.
struct Words {
  CString ioDef, ioPar, ioEnd, cardDef, cardPar, cardEnd;
};

// Writes one definition line, one line per parameter of the type and version, and the end line.
// The cells are padded to columns 28, 40, 44 and 52; a longer cell pushes the rest to the right.
void WriteIoType(HeaderText& out, sqlite3* db, const Words& words, const CString& type, const CString& version) {
  configdb::SqlRows rows(db,
                         "SELECT ParamName, DataType, Access, Storage, DefaultValue_H FROM IOParameters_View WHERE "
                         "IOType = ? AND IOVersion = ?",
                         kTrace + 3, {type, version});
  if (!rows.Prepared()) return;
  out.Line(words.ioDef + "( " + type + ", " + version + " )");
  while (rows.Next()) {
    std::string line = words.ioPar.str() + "( " + rows.Text(0).str() + ",";
    PadTo(line, 28);
    line += rows.Text(1).str() + ",";
    PadTo(line, 40);
    line += rows.Text(2).str() + ",";
    PadTo(line, 44);
    line += rows.Text(3).str() + ",";
    PadTo(line, 52);
    line += rows.Text(4).str() + " )";
    out.Line(CString(line));
  }
  out.Line(words.ioEnd);
}

// The card type is written with a "CARD_" prefix and the version with a "v" prefix. A card with no
// I/O rows gets only its definition and end lines.
void WriteCardType(HeaderText& out, sqlite3* db, const Words& words, const CString& card, const CString& version) {
  configdb::SqlRows rows(db,
                         "SELECT IOType, IOVersion FROM CardIO_View WHERE CardType = ? AND CardVersion = ? ORDER BY "
                         "IONumber",
                         kTrace + 4, {card, version});
  if (!rows.Prepared()) return;
  out.Line(words.cardDef + "( CARD_" + card + ", v" + version + " )");
  while (rows.Next()) out.Line(words.cardPar + "( " + rows.Text(0) + ", " + rows.Text(1) + " )");
  out.Line(words.cardEnd);
}

// Each row of the query as its columns' texts.
std::vector<std::vector<CString>> Rows(sqlite3* db, const char* sql, int columns) {
  std::vector<std::vector<CString>> result;
  configdb::SqlRows rows(db, sql, kTrace + 5);
  while (rows.Next()) {
    std::vector<CString> row;
    for (int c = 0; c < columns; ++c) row.push_back(rows.Text(c));
    result.push_back(row);
  }
  return result;
}

void Lines(HeaderText& out, std::initializer_list<const char*> lines) {
  for (const char* line : lines) out.Line(line);
}

}  // namespace

std::string GenerateRegIoTypesHeader(sqlite3* db, const std::string& folder, CString* problem) {
  const std::string path = platform::JoinInside(folder, "reg_io_types.h");
  if (path.empty()) {
    if (problem != nullptr) *problem = "No place for reg_io_types.h in " + CString(folder) + ".";
    return "";
  }
  const Words words{sysdef::LookupKeyword(db, "RegTypes IO_DEF", 0),   sysdef::LookupKeyword(db, "RegTypes IO_PAR", 0),
                    sysdef::LookupKeyword(db, "RegTypes IO_END", 0),   sysdef::LookupKeyword(db, "RegTypes CARD_DEF", 0),
                    sysdef::LookupKeyword(db, "RegTypes CARD_PAR", 0), sysdef::LookupKeyword(db, "RegTypes CARD_END", 0)};
  HeaderText out;
  out.Line(sysdef::ExportStampLine());
  Lines(out, {"#ifndef REG_IO_TYPES_H", "#define REG_IO_TYPES_H", ""});
  {
    // The enum list is read in full first, so each WriteEnum query runs after this listing has
    // been read.
    configdb::SqlRows enums(db, "SELECT VarName, EnumID FROM REG_IO_TYPES WHERE KeyWord = 'enum'", kTrace + 6);
    std::vector<std::pair<CString, int>> list;
    while (enums.Next()) list.emplace_back(enums.Text(0), enums.Int(1));
    for (const auto& [title, id] : list) {
      out.Line("//" + title);
      WriteEnum(out, db, id);
    }
  }
  for (const auto& row : Rows(db, "SELECT KeyWord, Type, Value FROM REG_IO_TYPES WHERE KeyWord = 'typedef'", 3)) {
    out.Line(row[0] + "\t\t" + row[1] + "\t\t" + row[2] + ";");
  }
  out.Line();
  for (const auto& row : Rows(db, "SELECT KeyWord, VarName, Value FROM REG_IO_TYPES WHERE KeyWord = '#define'", 3)) {
    out.Line(row[0] + "\t\t" + row[1] + "\t\t" + row[2]);
  }
  out.Line();
  // A structure that some row names as its Value is left out here and written only where it is
  // nested. GROUP BY gives one block per name, however many member rows it has.
  for (const auto& row : Rows(db,
                              "SELECT KeyWord, VarName FROM REG_IO_TYPES WHERE KeyWord = 'struct' AND VarName NOT IN "
                              "(SELECT Value FROM REG_IO_TYPES WHERE Value IS NOT NULL) GROUP BY VarName",
                              2)) {
    WriteStruct(out, db, row[0], row[1], 0);
    out.Line();
  }
  out.Line("#define SysDBVersion\t\"" + configdb::SqlQueryText(db, "SELECT SysDBVersion FROM Version", kTrace + 7) +
           "\"");
  // The include guard closes here, so the reserve and macro tables after it are read again on each
  // inclusion. RESERVE expands to nothing unless the including code defines it, and it is
  // undefined afterwards.
  Lines(out, {"", "#endif // REG_IO_TYPES_H", "", "#ifndef RESERVE", "#define RESERVE( name, value )", "#endif", ""});
  for (const auto& row : Rows(db, "SELECT Type, Description FROM REG_IO_ReserveTypes ORDER BY Type", 2)) {
    out.Line("// " + row[1]);
    WriteReserveEntries(out, db, row[0]);
  }
  Lines(out, {"", "#undef RESERVE"});
  // These defaults apply only when the includer has not defined the macros; the #undef lines after
  // the block let each inclusion choose afresh.
  Lines(out, {"#ifndef IO_DEF", "#define IO_DEF( io_type, variant )\t\t// NOTE: variant does not have to be a number",
              "#endif", "#ifndef IO_PAR", "#define IO_PAR(\tname, datatype, access, storage, deflt\t)", "#endif",
              "#ifndef IO_END", "#define IO_END", "#endif", ""});
  for (const auto& row : Rows(db, "SELECT IOType, Version FROM IOTypes_View ORDER BY ExpOrder", 2)) {
    WriteIoType(out, db, words, row[0], row[1]);
  }
  Lines(out, {"", "#undef IO_OBS", "#undef IO_DEF", "#undef IO_PAR", "#undef IO_END", "", ""});
  Lines(out, {"#ifndef CARD_DEF",
              "#define CARD_DEF( card_type, variant )\t\t// NOTE: variant does not have to be a number", "#endif",
              "#ifndef CARD_PAR", "#define CARD_PAR( io_type, variant )", "#endif", "#ifndef CARD_END",
              "#define CARD_END", "#endif", ""});
  // Card types that have I/Os, skipping those that are also base unit types.
  for (const auto& row : Rows(db,
                              "SELECT CardType, CardVersion FROM CardIO_View WHERE CardType NOT IN (SELECT UnitType "
                              "FROM BaseUnit) GROUP BY CardType, CardVersion ORDER BY CardType, CardVersion",
                              2)) {
    WriteCardType(out, db, words, row[0], row[1]);
  }
  // Cards with no row in CardIO_View; WriteCardType gives each of them only its definition and end
  // lines.
  for (const auto& row : Rows(db,
                              "SELECT CardType, Version FROM Cards WHERE CardType NOT IN (SELECT CardType FROM "
                              "CardIO_View) GROUP BY CardType, Version ORDER BY CardType, Version",
                              2)) {
    WriteCardType(out, db, words, row[0], row[1]);
  }
  Lines(out, {"", "#undef CARD_OBS", "#undef CARD_DEF", "#undef CARD_PAR", "#undef CARD_END", ""});
  // The file is written only here, after all the text is built; when the write fails, `problem`
  // names the path.
  if (!platform::WriteFileAtomic(path, out.Text())) {
    if (problem != nullptr) *problem = "Cannot create " + CString(path) + ".";
    return "";
  }
  return path;
}

}  // namespace ioconfig
