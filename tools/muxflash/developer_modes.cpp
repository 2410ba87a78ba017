/*
 * Writes files for developers without touching a port: C source declaring the build's module
 * tables, and kernel binaries rewritten as comma-separated hex byte lists. File names go through
 * platform::ResolvePath. A file that cannot be opened or read is reported, and a failing kernel is
 * skipped while the others continue. Both functions return 0 even after such errors.
 */
#include "tools/muxflash/developer_modes.h"

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/paths.h"

namespace muxflash {

int WriteImageTables(const BuildTables& tables, Console& console) {
  // The program keeps no developer list of module source files, so no
  // module arrays are written: only the tables, which describe this build.
  std::FILE* out = std::fopen(platform::ResolvePath("FW.h").c_str(), "w");
  if (out == nullptr) {
    console.Print(">Error: Cannot open destination file %s\r\n", "FW.h");
    return 0;
  }
  // Module names run FW, FW2, FW3 and so on: the first is unnumbered and module m is named
  // FW(m+1). For example, three modules give "FW,FW2,FW3".
  std::fputs("\nconst unsigned char *FWs[] = {\nFW", out);
  for (int m = 1; m < tables.moduleCount; ++m) std::fprintf(out, ",FW%d", m + 1);
  std::fputs("};\r\n", out);
  std::fprintf(out, "\nconst unsigned long FWaddr[] = {\n%lu",
               static_cast<unsigned long>(tables.moduleCount > 0 ? tables.modules[0].address : 0));
  for (int m = 1; m < tables.moduleCount; ++m) std::fprintf(out, ",%lu", static_cast<unsigned long>(tables.modules[m].address));
  std::fputs("};\r\n", out);
  std::fputs("\nconst unsigned long FWsize[] = {\nsizeof(FW)", out);
  for (int m = 1; m < tables.moduleCount; ++m) std::fprintf(out, ",sizeof(FW%d)", m + 1);
  std::fputs("};\r\n", out);
  std::fclose(out);
  console.Print("Made.\r\n");
  return 0;
}

int ConvertKernelFiles(Console& console) {
  static const char* const kNames[] = {"OldGenwsf2144", "Genwsf2144", "Genw2144",  "uGen2144",  "Genm2144",
                                       "Genr2144",      "uGen2148A",  "Genm2148A", "Genw2148A", "Genr2148A"};
  for (const char* name : kNames) {
    const std::string source = std::string(name) + ".cde";
    const std::string target = std::string(name) + ".dat";
    std::string bytes;
    if (!platform::ReadWholeFile(platform::ResolvePath(source), bytes)) {
      console.Print(">Error: Cannot find source file %s\r\n", source.c_str());
      continue;
    }
    std::FILE* out = std::fopen(platform::ResolvePath(target).c_str(), "w");
    if (out == nullptr) {
      console.Print(">Error: Cannot open destination file %s\r\n", target.c_str());
      continue;
    }
    // Each byte becomes "0x%02X", with ",\n" before every byte but the first. For example, bytes
    // 0x01 0xAB give "0x01,\n0xAB". An empty source file leaves an empty target.
    for (std::size_t i = 0; i < bytes.size(); ++i)
      std::fprintf(out, i == 0 ? "0x%02X" : ",\n0x%02X", static_cast<unsigned char>(bytes[i]));
    std::fclose(out);
  }
  return 0;
}

}  // namespace muxflash
