/*
 * Builds the comment head of a configuration file. OpenConfigFile creates the file and writes each
 * head line through WriteLine, taking the stamp from the build tag, which a mutex guards so it can
 * be set and read from different threads.
 */
#include "sysdef/writer/file_head.h"

#include <mutex>

#include "sysdef/writer/config_lines.h"

namespace sysdef {

namespace {

std::mutex g_tagLock;
std::string g_buildTag;

}  // namespace

std::string ExportBuildTag() {
  std::lock_guard lock(g_tagLock);
  return g_buildTag;
}

void SetExportBuildTag(std::string tag) {
  std::lock_guard lock(g_tagLock);
  g_buildTag = std::move(tag);
}

std::string ExportStampText() {
  const std::string tag = ExportBuildTag();
  return tag.empty() ? std::string(kExportProgramVersion) : std::string(kExportProgramVersion) + "(" + tag + ")";
}

CString ExportStampLine() { return CString("// Exported: " + ExportStampText()); }

CString PadAddress(long long address) {
  CString digits = CString::Printf("%lld", address);
  while (digits.GetLength() < 5) digits = "0" + digits;
  return digits;
}

CString LineSafe(const CString& text) {
  CString safe = text;
  for (int i = 0; i < safe.GetLength(); ++i) {
    // The unsigned cast keeps bytes above 0x7F out of the control test.
    const unsigned char ch = static_cast<unsigned char>(safe.GetAt(i));
    if (ch < 0x20 || ch == 0x7F) safe.SetAt(i, ' ');
  }
  return safe;
}

CString ShownFolder(const std::string& folder) {
  // Every trailing character found in "_TEMP" is dropped: "v3_TEMP" shows as "v3".
  std::string shown = folder;
  while (!shown.empty() && CString("_TEMP").Find(shown.back()) >= 0) shown.pop_back();
  return CString(shown);
}

std::FILE* OpenConfigFile(sqlite3* catalogue, const std::string& path, const std::string& folder, const CString& name,
                          const CString& busType) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return nullptr;
  CString shownName = name;
  // If the catalogue has no such keyword, the name line is empty.
  if (shownName == "Base") shownName = LookupKeyword(catalogue, "Base Unit", 0);
  bool ok = WriteLine(file, "// Tavix Config") && WriteLine(file, ExportStampLine()) &&
            WriteLine(file, "// Name: " + LineSafe(shownName)) &&
            WriteLine(file, "// Path: " + LineSafe(ShownFolder(folder))) &&
            WriteLine(file, "// Bus type: " + LineSafe(busType)) && WriteLine(file, "");
  // Closed here, so the caller only gets a handle whose head is complete.
  if (!ok) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

}  // namespace sysdef
