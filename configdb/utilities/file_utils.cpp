// Big-endian file fields, quiet deletion, safe file names and the swap of a
// "_TEMP" folder for the old one (file_utils.h).
#include "configdb/utilities/file_utils.h"

#include <cerrno>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"

namespace configdb {

bool ReadU32BE(std::FILE* file, uint32_t& value) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, file) != 4) return false;
  value = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
  return true;
}

bool WriteU32BE(uint32_t value, std::FILE* file) {
  const unsigned char b[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                              static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
  return std::fwrite(b, 1, 4, file) == 4;
}

bool DeleteFileQuiet(const CString& path, unsigned /*site*/) {
  return platform::DeleteFileQuiet(platform::ResolvePath(path.str()));
}

void MakeFileNameSafe(CString& name) { name = platform::MakeFileNameSafe(name.str()); }

int DeleteFilesInFolder(const CString& folder) {
  const std::string base = platform::ResolvePath(folder.str());
  std::vector<platform::FolderEntry> entries;
  if (!platform::ListFolder(base, "*", entries)) return -1;
  int failures = 0;
  for (const auto& e : entries) {
    if (e.isFolder) continue;
    if (!platform::DeleteFileQuiet(platform::JoinPath(base, e.name))) {
      std::printf("Lerr=%u", static_cast<unsigned>(errno));
      ++failures;
    }
  }
  return failures;
}

CString ReplaceWithTempFolder(const CString& path) {
  const int marker = path.Find("_TEMP");
  if (marker < 0) return path;
  const CString basePath = path.Left(marker);
  const std::string base = platform::ResolvePath(basePath.str());
  if (platform::FolderExists(base)) {
    platform::SetReadOnly(base, false);
    DeleteFilesInFolder(basePath);
    platform::RemoveFolder(base);
  }
  // When the old folder could not go (it holds subfolders), the move fails
  // and the caller works on whatever folder has the base name.
  platform::MoveFile(platform::ResolvePath(path.str()), base);
  return basePath;
}

}  // namespace configdb
