#pragma once
// Files and folders. Every function takes absolute paths (or paths already
// resolved with ResolvePath) and reports failure by its result, never by
// throwing.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

bool FileExists(const std::string& path);    // a plain file
bool FolderExists(const std::string& path);  // a folder
// Size in bytes; -1 when the file cannot be examined.
int64_t FileSize(const std::string& path);

// Creates the folder and any missing parents; true when it exists afterwards.
bool CreateFolder(const std::string& path);
// Removes an empty folder.
bool RemoveFolder(const std::string& path);
// Deletes a file; any failure is swallowed and reported by the result only.
bool DeleteFileQuiet(const std::string& path);
// Copies a file; with failIfExists an existing target is left alone and the
// copy fails. The target is written to a temporary name and renamed, so it is
// never left half-written.
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists);
// Renames a file or folder; fails when the target exists (as a move would).
bool MoveFile(const std::string& from, const std::string& to);
// Renames a file over an existing one.
bool ReplaceFile(const std::string& from, const std::string& to);
bool SetReadOnly(const std::string& path, bool readOnly);

// Windows-style wildcard match: '*' any run, '?' one character; every other
// character, braces included, is literal; letters compare without case.
bool MatchPattern(const std::string& pattern, const std::string& name);

struct FolderEntry {
  std::string name;
  bool isFolder = false;
  int64_t size = 0;
};
// Entries of a folder whose names match the pattern ("." and ".." omitted),
// sorted by name. False when the folder cannot be listed.
bool ListFolder(const std::string& folder, const std::string& pattern, std::vector<FolderEntry>& out);

bool ReadWholeFile(const std::string& path, std::string& out);
// Writes every byte to the open descriptor, going on after short writes and
// interruptions; false when a write fails.
bool WriteAll(int fd, const char* data, std::size_t size);
// Writes through a temporary file, flushed to disk and renamed over the
// target, so readers see either the old or the new content.
bool WriteFileAtomic(const std::string& path, const std::string& data);
// Appends and flushes to disk before returning, for files that must survive
// a crash right after the call.
bool AppendToFile(const std::string& path, const std::string& data, bool flushToDisk);

// File-name safety for names formed from outside text (system names, ESNs,
// device replies): < > : " / \ | ? * and control characters become '_', and a
// name of only dots becomes underscores.
std::string MakeFileNameSafe(const std::string& name);
// Joins base and a relative name and checks that the result stays inside
// base (no "..", no absolute name); "" when it would escape.
std::string JoinInside(const std::string& base, const std::string& relative);

}  // namespace platform
