#pragma once
// The .TVZ archive in memory: the SQL text that rebuilds one system's rows in
// an empty user database, packed twice with the LZ77 codec behind a 24-byte
// header (magic, text size, packed size, CRC-32 of the text, CRC-32 of the
// packed data; big-endian). The file handling is in tvz_archive.h.
#include <cstdint>
#include <string>

struct sqlite3;

namespace ioconfig {

// The reader's limits; the writer refuses anything beyond them, since such
// an archive could never be restored.
constexpr uint32_t kTvzMaxPacked = 0xC0000;
constexpr uint32_t kTvzMaxText = 0x780000;
constexpr std::size_t kTvzHeaderSize = 24;

// The tables of a system, in the order their lines are written.
constexpr int kTvzTableCount = 29;
extern const char* const kTvzTables[kTvzTableCount];

// Result codes of reading an archive; each has its message.
enum TvzError : int {
  kTvzOk = 0,
  kTvzBadData = 1,
  kTvzBadSize = 2,
  kTvzNoMemory = 3,
  kTvzFileOpen = 4,
  kTvzRecoverDb = 5,
};
const char* TvzErrorText(int code);

// The SQL text of an export database whose tables carry their permanent
// names: `firstLine` (the user database's file name), the pragma, BEGIN,
// per table its CREATE statement and one INSERT per row with the ID
// renumbered 1, 2, 3 ..., and COMMIT; lines end CR LF. A CR or LF inside a
// text value is written as char(13) / char(10) so that every row stays on
// one line.
std::string DumpTvzText(sqlite3* exportDb, const std::string& firstLine);

// Packs the text into a whole archive. False, with `archive` empty, when the
// text or its packed form passes the reader's limits.
bool PackTvz(const std::string& text, std::string& archive);
// Unpacks an archive's bytes; kTvzOk with the text, or kTvzBadData /
// kTvzBadSize. The magic is not compared (only sizes and CRCs count).
int UnpackTvz(const std::string& archive, std::string& text);

// Replays an unpacked text into a new database file at `dbPath`. Only the
// writer's own shapes run (line 1 skipped; the pragma, BEGIN, CREATE TABLE
// and INSERT INTO of the archive's tables, COMMIT), under an authorizer and
// in defensive mode. kTvzOk; kTvzBadData when a line is anything else or
// fails (the file is removed); kTvzRecoverDb when the file cannot be opened.
int ReplayTvzText(const std::string& text, const std::string& dbPath);

}  // namespace ioconfig
