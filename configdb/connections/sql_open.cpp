// Opening database files by absolute path behind a "file:" URI.
#include "configdb/connections/sql_open.h"

#include <sqlite3.h>

#include <string>

#include "configdb/sql_helpers.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace configdb {

std::string FileUri(const std::string& absolutePath) {
  static const char kHex[] = "0123456789ABCDEF";
  // An empty authority ("file://" + "/path") keeps a path that itself starts
  // with "//" from being read as a host name.
  std::string uri = "file://";
  for (unsigned char c : absolutePath) {
    if (c == '%' || c == '?' || c == '#') {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xF];
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri;
}

int SqlOpen(const CString& path, sqlite3** db, int flags) {
  const std::string& text = path.str();
  std::size_t cut = text.size() > 1 ? text.find_last_of('/') : std::string::npos;
  if (cut == 0) cut = std::string::npos;
  if (cut == std::string::npos && text.size() > 1) {
    cut = text.find_last_of('\\');
    if (cut == 0) cut = std::string::npos;
  }
  if (cut == std::string::npos) return SQLITE_ERROR;

  const std::string folder = platform::ResolvePath(text.substr(0, cut));
  const std::string name = text.substr(cut + 1);
  if (!platform::FolderExists(folder)) return SQLITE_ERROR;
  platform::SetCurrentFolder(folder);
  const std::string uri = FileUri(platform::JoinPath(folder, name));
  const int rc = sqlite3_open_v2(uri.c_str(), db, flags | SQLITE_OPEN_URI, nullptr);
  if (rc == SQLITE_OK && (flags & SQLITE_OPEN_CREATE)) {
    // Only an empty file takes it; an existing database keeps its own size.
    const std::string pageSize = "PRAGMA page_size = " + std::to_string(kNewDatabasePageSize);
    SqlExec(*db, pageSize.c_str(), 48);
  }
  return rc;
}

}  // namespace configdb
