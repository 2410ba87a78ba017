// The window-free rules of importing a system and the safe copy of an outside database (import_rules.h).
#include "ioconfig/transfer/import/import_rules.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>

#include "configdb/sql_helpers.h"
#include "platform/files.h"

namespace ioconfig {
namespace {

// Base of this file's trace numbers; each query adds its own offset.
constexpr unsigned kTrace = 106600;
constexpr const char* kRequiredTables[] = {"Systems", "BaseUnit", "Cards", "IOs", "IOParams"};

// The text after the last dot, but only when that dot comes after the last slash of either kind.
// "a/b.tvx" gives "tvx", while "dir.x/file" gives "" because its dot belongs to a folder.
CString ExtensionOf(const CString& fileName) {
  const int slash = std::max(fileName.ReverseFind('/'), fileName.ReverseFind('\\'));
  const int dot = fileName.ReverseFind('.');
  return dot > slash ? fileName.Mid(dot + 1) : CString();
}

bool Fail(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
  return false;
}

}  // namespace

const std::vector<std::pair<const char*, const char*>>& ImportFilters() {
  static const std::vector<std::pair<const char*, const char*>> filters = {
      {"TVX Files", "*.TVX"}, {"Export v3 file", "*.expv3"}, {"Export v1 file", "*.expv1"}, {"TVZ Files", "*.TVZ"}};
  return filters;
}

std::string ImportFolder(const std::string& programFolder) {
  return platform::JoinInside(platform::JoinInside(programFolder, "Tavix_Systems"), "expv1v3 files");
}

ImportKind ImportKindOf(const CString& fileName, int chosenFilter, bool hostArchive) {
  if (hostArchive) return ImportKind::kArchive;
  const CString extension = ExtensionOf(fileName);
  if (extension.EqualsNoCase("TVZ")) return ImportKind::kArchive;
  if (extension.EqualsNoCase("TVX")) return ImportKind::kDatabase;
  if (extension.EqualsNoCase("EXPV1")) return ImportKind::kTranscriptV1;
  if (extension.EqualsNoCase("EXPV3")) return ImportKind::kTranscriptV3;
  // The filter index is cast directly. ImportFilters lists TVX, expv3, expv1 and TVZ so that
  // positions 1 to 4 match kDatabase, kTranscriptV3, kTranscriptV1 and kArchive.
  if (chosenFilter >= 1 && chosenFilter <= 4) return static_cast<ImportKind>(chosenFilter);
  return ImportKind::kOther;
}

CString NextImportName(const CString& name) {
  // Only the first "__" counts, and strtol reads the leading digits after it. "X__2__3" gives
  // "X__3", and a non-number after the mark reads as 0.
  const int mark = name.Find("__");
  if (mark < 0) return name + "__1";
  const long number = std::strtol(name.Mid(mark + 2).GetString(), nullptr, 10);
  return name.Left(mark + 2) + CString::Printf("%ld", number + 1);
}

CString LastExportStampOf(sqlite3* user, std::time_t now) {
  CString stamp = configdb::SqlQueryText(
      user, "SELECT strftime('%Y%m%d_%H%M%S', MAX(LastModifyTime), 'localtime') FROM Systems", kTrace + 1);
  if (!stamp.IsEmpty()) return stamp;
  // The fallback uses local time, like the query's 'localtime' modifier, so both kinds of stamp
  // are in the same zone.
  const std::time_t before = now - 1;
  std::tm local{};
  localtime_r(&before, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d_%H%M%S", &local);
  return CString(text);
}

bool CopyForImport(const std::string& sourcePath, const std::string& copyPath, std::string* error) {
  // Any earlier copy is removed first so the backup writes into a new file.
  platform::DeleteFileQuiet(copyPath);
  sqlite3* source = nullptr;
  if (sqlite3_open_v2(sourcePath.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // The handle is closed even when the open fails, because SQLite may still have allocated one.
    sqlite3_close(source);
    return Fail(error, "The file cannot be opened as a user database.");
  }
  // Nothing the outside file defines runs while it is read.
  sqlite3_db_config(source, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(source, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(source, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  bool tablesReal = true;
  for (const char* table : kRequiredTables) {
    sqlite3_stmt* stmt = nullptr;
    int count = -1;
    // Table names are matched as SQLite matches them: in any letter case.
    if (sqlite3_prepare_v2(source,
                           "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", -1,
                           &stmt, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, table, -1, SQLITE_STATIC);
      if (sqlite3_step(stmt) == SQLITE_ROW) count = sqlite3_column_int(stmt, 0);
    }
    sqlite3_finalize(stmt);
    // A count of -1 means the query could not be prepared or stepped, so the file cannot be read
    // as a SQLite database at all.
    if (count < 0) {
      sqlite3_close(source);
      return Fail(error, "The file is not a user database or is damaged.");
    }
    // All five names are checked. Each must match exactly one object of type 'table', so a view
    // with that name does not count.
    tablesReal = tablesReal && count == 1;
  }
  if (!tablesReal) {
    sqlite3_close(source);
    return Fail(error, "The file does not hold the systems of a user database.");
  }
  sqlite3* copy = nullptr;
  if (sqlite3_open_v2(copyPath.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    sqlite3_close(copy);
    sqlite3_close(source);
    return Fail(error, "Cannot open or create tempUserDB");
  }
  sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
  // Stepping with -1 copies every page in one step. Without a backup object, the copy's error code
  // is taken instead.
  int result = backup != nullptr ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(copy);
  if (backup != nullptr) {
    const int finish = sqlite3_backup_finish(backup);
    // A finish error replaces only a finished step, so an error from the step itself is the one
    // reported.
    if (result == SQLITE_DONE) result = finish;
  }
  sqlite3_close(copy);
  sqlite3_close(source);
  if (result != SQLITE_OK && result != SQLITE_DONE) {
    // A partial copy is deleted so that a failure leaves no file at copyPath.
    platform::DeleteFileQuiet(copyPath);
    return Fail(error, "The user database could not be copied.");
  }
  return true;
}

CString GetMaxCardVersion(sqlite3* catalogue, const CString& type) {
  // These four card types are platforms and are versioned in the Platform table; every other type
  // is looked up in Cards.
  const bool platform = type == "764" || type == "753" || type == "848" || type == "776";
  return configdb::SqlQueryText(catalogue,
                                platform ? "SELECT MAX(Version) FROM Platform WHERE CardType = ?"
                                         : "SELECT MAX(Version) FROM Cards WHERE CardType = ?",
                                kTrace + 2, {type});
}

CString UnitNameFromEsn(const CString& esn, int keep) {
  int from = 8;
  while (from < esn.GetLength() && from < 16 - keep && esn[from] == '0') ++from;
  return "Unit " + (from < esn.GetLength() ? esn.Mid(from) : CString());
}

int IndexOfByte(const unsigned char* buffer, std::size_t size, int value) {
  if (buffer == nullptr || value <= 0) return -1;
  // A value above 255 never matches, since no byte exceeds 255.
  const std::size_t limit = size < 256 ? size : 256;
  for (std::size_t i = 0; i < limit; ++i) {
    if (buffer[i] == value) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace ioconfig
