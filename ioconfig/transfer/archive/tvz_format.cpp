// The .TVZ archive's SQL text, its packing and its header (tvz_format.h).
#include "ioconfig/transfer/archive/tvz_format.h"

#include <sqlite3.h>

#include <memory>
#include <string_view>
#include <vector>

#include "configdb/utilities/crc32.h"
#include "configdb/statements/row_dump.h"
#include "configdb/sql_helpers.h"
#include "configdb/statements/statement_reuse.h"
#include "ioconfig/jobs/lz77.h"

namespace ioconfig {

// The replay accepts CREATE and INSERT lines, and authorizes tables, only for these names,
// compared without regard to case.
const char* const kTvzTables[kTvzTableCount] = {
    "Systems",        "Baseunit",        "Cards",          "IOs",          "IOParams",
    "Host",           "RadioSetting",    "UnitSetting",    "DBHistory",    "RouteCycles",
    "W2SHost",        "ELGALCards",      "ELGALMap",       "MODBUSMap",    "IVC_64Map",
    "IVC_MUXMap",     "IVC_PROMap",      "Parallel_ControllerMap",         "Playback",
    "Automap",        "MODBUSDirectMap", "ELGALDirectMap", "IVC_64DirectMap",
    "IVC_MUXDirectMap", "IVC_PRODirectMap", "Parallel_ControllerDirectMap", "DirectMapping",
    "Templates",      "TemplateParams",
};

// kTvzOk and any unknown code give "".
const char* TvzErrorText(int code) {
  switch (code) {
    case kTvzBadData: return "Bad or incomplete data in file!";
    case kTvzBadSize: return "Incorrect file size!";
    case kTvzNoMemory: return "Insufficient memory";
    case kTvzFileOpen: return "File open error";
    case kTvzRecoverDb: return "Recover database error";
    default: return "";
  }
}

namespace {

constexpr unsigned kTrace = 49040;

// Only its 8 characters are written, not the terminating zero. The reader skips these bytes
// without comparing them.
constexpr char kMagic[] = "BCL1LZLZ";

// ASCII-only, so the result does not depend on the locale. The same form is used both in the
// sqlite_master lookup and in the INSERT prefix.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Every CR and LF of an INSERT line lies inside a quoted text value (numbers,
// NULL and hexadecimal blobs hold none), so closing the literal around it
// keeps the value and the line whole.
void AppendEscapingLineBreaks(std::string& out, std::string_view line) {
  // The value 'a<LF>b' is written as 'a'||char(10)||'b', so the statement fits on one line and the
  // replay, which splits on LF, keeps it whole.
  for (char c : line) {
    if (c == '\r') {
      out += "'||char(13)||'";
    } else if (c == '\n') {
      out += "'||char(10)||'";
    } else {
      out += c;
    }
  }
}

// The row's line with its ID renumbered: only the ID right after "VALUES(",
// the row's own, is replaced; the same text inside a value stays as it is.
void AppendRenumbered(std::string& out, std::string_view line, const std::string& prefix, const std::string& id,
                      long number) {
  // With the prefix "INSERT INTO CARDS VALUES(", id "17" and number 3, the line "…VALUES(17,'x')"
  // becomes "…VALUES(3,'x')". Requiring ',' or ')' after the id keeps id "1" from matching the
  // "17" of another row.
  const std::size_t head = prefix.size() + id.size();
  const char next = line.size() > head ? line[head] : '\0';
  if (!line.starts_with(prefix) || !line.substr(prefix.size()).starts_with(id) || (next != ',' && next != ')')) {
    AppendEscapingLineBreaks(out, line);
    return;
  }
  out += prefix;
  out += std::to_string(number);
  AppendEscapingLineBreaks(out, line.substr(head));
}

// Big-endian: 0x01020304 is written as bytes 01 02 03 04.
void PutU32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// The caller must provide four bytes at `at`. UnpackTvz reads offsets 8 to 23 only after checking
// for a full 24-byte header.
uint32_t GetU32(const std::string& in, std::size_t at) {
  uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(in[at + i]);
  return value;
}

uint32_t Crc(const uint8_t* data, std::size_t size) { return configdb::Crc32Update(0, data, size); }

}  // namespace

std::string DumpTvzText(sqlite3* exportDb, const std::string& firstLine) {
  configdb::StatementReuse reuse(exportDb);
  // The replay compares these two lines exactly with the line after the first.
  std::string text = firstLine + "\r\nPRAGMA foreign_keys=OFF;\r\nBEGIN TRANSACTION;\r\n";
  for (const char* table : kTvzTables) {
    const std::string upper = Upper(table);
    const CString create = configdb::SqlQueryText(
        exportDb, "SELECT sql FROM sqlite_master WHERE type = 'table' AND UPPER(name) = ?", kTrace + 1, {upper});
    // A table missing from the export database gets neither a CREATE line nor INSERT lines.
    if (create.IsEmpty()) continue;
    std::string createLine = create.str();
    // Line breaks in a stored CREATE statement become spaces, so the statement stays on one line.
    for (char& c : createLine) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    text += createLine + ";\r\n";
    const std::string prefix = "INSERT INTO " + upper + " VALUES(";
    configdb::RowInserts rows(exportDb, CString(upper));
    // Numbering starts again at 1 for each table.
    long number = 1;
    while (rows.Next()) {
      AppendRenumbered(text, rows.Text(), prefix, rows.IdText(), number);
      text += ";\r\n";
      ++number;
    }
  }
  text += "COMMIT;\r\n";
  return text;
}

bool PackTvz(const std::string& text, std::string& archive) {
  archive.clear();
  if (text.size() > kTvzMaxText) return false;
  std::vector<uint8_t> current(text.begin(), text.end());
  // The second pass compresses the output of the first, and UnpackTvz reverses both in turn.
  for (int pass = 0; pass < 2; ++pass) {
    // The coder writes every byte it hands back and every work entry before
    // reading it: clearing these megabytes first would only cost time.
    const auto packed = std::make_unique_for_overwrite<uint8_t[]>(LzWorstCaseSize(current.size()));
    const auto work = std::make_unique_for_overwrite<int32_t[]>(LzFastWorkEntries(current.size()));
    const std::size_t size = LzCompressFast(current.data(), packed.get(), current.size(), work.get());
    current.assign(packed.get(), packed.get() + size);
  }
  // The reader rejects a packed size larger than the text size, so such an archive is not written.
  if (current.size() > kTvzMaxPacked || current.size() > text.size()) return false;
  // 8 magic bytes followed by four 4-byte fields at offsets 8, 12, 16 and 20 make up
  // kTvzHeaderSize, 24.
  archive.append(kMagic, 8);
  PutU32(archive, static_cast<uint32_t>(text.size()));
  PutU32(archive, static_cast<uint32_t>(current.size()));
  PutU32(archive, Crc(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  PutU32(archive, Crc(current.data(), current.size()));
  archive.append(reinterpret_cast<const char*>(current.data()), current.size());
  return true;
}

int UnpackTvz(const std::string& archive, std::string& text) {
  text.clear();
  if (archive.size() < kTvzHeaderSize) return kTvzBadData;
  const uint32_t textSize = GetU32(archive, 8);
  const uint32_t packedSize = GetU32(archive, 12);
  const uint32_t textCrc = GetU32(archive, 16);
  const uint32_t packedCrc = GetU32(archive, 20);
  // The sizes are checked before anything is allocated, so the buffers never grow past
  // kTvzMaxText.
  if (textSize < packedSize || packedSize > kTvzMaxPacked || textSize > kTvzMaxText) return kTvzBadSize;
  if (archive.size() - kTvzHeaderSize < packedSize) return kTvzBadData;
  const auto* packed = reinterpret_cast<const uint8_t*>(archive.data() + kTvzHeaderSize);
  if (Crc(packed, packedSize) != packedCrc) return kTvzBadData;
  std::vector<uint8_t> middle(textSize);
  // The first decode writes into a buffer of textSize bytes, and its length becomes the input of
  // the second decode.
  const std::size_t first = LzDecompress(packed, middle.data(), packedSize, textSize);
  if (first > textSize) return kTvzBadSize;
  std::vector<uint8_t> out(textSize);
  const std::size_t second = LzDecompress(middle.data(), out.data(), first, textSize);
  // The second decode must produce exactly the recorded text size.
  if (second != textSize) return kTvzBadSize;
  if (Crc(out.data(), out.size()) != textCrc) return kTvzBadData;
  text.assign(out.begin(), out.end());
  return kTvzOk;
}

}  // namespace ioconfig
