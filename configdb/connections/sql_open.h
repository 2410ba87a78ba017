#pragma once
// Opening a database file by path. The process never changes its working
// folder for this: the file's folder becomes the program's own current-folder
// value (platform::SetCurrentFolder), against which error reports and other
// relative names resolve, and the file is opened by its absolute path.
#include <string>

#include "platform/cstring.h"

struct sqlite3;

namespace configdb {

// The "file:" URI that names exactly this absolute path: '%', '?' and '#'
// are percent-encoded, so a user's file name never turns into URI
// parameters or a fragment.
std::string FileUri(const std::string& absolutePath);

// Splits `path` at its last "/" (or, when there is none, its last "\") from
// the second character on. A path without such a separator, or whose folder
// does not exist, returns 1 (SQLITE_ERROR) and leaves *db untouched.
// Otherwise the folder becomes the current folder and the file is opened
// with `flags` plus SQLITE_OPEN_URI; the SQLite result code is returned and
// *db is set as sqlite3_open_v2 sets it (the caller closes it on failure).
// A file opened with SQLITE_OPEN_CREATE that is still empty gets
// kNewDatabasePageSize.
int SqlOpen(const CString& path, sqlite3** db, int flags);

// Page size given to every database file this program creates (a file that
// already has content keeps its own). Saving and preparing a working copy
// empties and refills whole tables inside one transaction, so every page of
// them passes through the rollback journal; with larger pages that costs far
// fewer journal records and file calls (a million-row copy round trip about
// twice as fast as with 4 KiB pages), for a few MiB more in an empty file.
constexpr int kNewDatabasePageSize = 32768;

// The SQLite open flags the tool uses.
constexpr int kOpenReadWrite = 0x2;
constexpr int kOpenReadWriteCreate = 0x6;
constexpr int kOpenReadWritePrivateCache = 0x40002;

}  // namespace configdb
