#pragma once
// File helpers of the configuration tool: big-endian file fields, quiet
// deletion, file-name safety and the swap of a freshly written "_TEMP"
// folder for the old one.
#include <cstdint>
#include <cstdio>

#include "platform/cstring.h"

namespace configdb {

// The next four bytes, most significant first; false at end of file.
bool ReadU32BE(std::FILE* file, uint32_t& value);
bool WriteU32BE(uint32_t value, std::FILE* file);
// The site number names the caller for debugging only.
bool DeleteFileQuiet(const CString& path, unsigned site);
// Replaces the characters a file name cannot hold with '_', in place.
void MakeFileNameSafe(CString& name);
// Deletes the plain files of a folder (subfolders untouched); the number of
// files that could not be deleted, or -1 when the folder cannot be listed.
int DeleteFilesInFolder(const CString& folder);
// For a path containing "_TEMP": removes the folder named by the part before
// it (when it has only plain files) and moves the given folder there;
// returns the path to use afterwards. Other paths come back unchanged.
CString ReplaceWithTempFolder(const CString& path);

}  // namespace configdb
