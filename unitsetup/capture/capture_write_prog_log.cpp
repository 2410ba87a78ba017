/*
 * Appends one CSV line per write to the programming log in the system's folder. The header is
 * written first only when the file is missing or holds no bytes, and an entry without a folder
 * goes to the debug log instead.
 */
#include "unitsetup/capture/capture_write_prog_log.h"

#include <cstdio>
#include <fstream>

#include "devicelink/debug/debug_log.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace capture {

bool AppendProgLog(const ProgLogEntry& entry) {
  if (entry.systemFolder.empty()) {
    devicelink::LogText("ProgLog without systemdir for " + entry.systemName + " " + entry.systemVersion +
                        ", secret " + std::to_string(entry.automationMode) + "\r\n");
    return false;
  }
  const std::string path = platform::JoinInside(entry.systemFolder, kProgLogName);
  bool empty = true;
  {
    std::ifstream existing(path, std::ios::binary);
    char first = 0;
    empty = !(existing && existing.get(first));
  }
  // Append mode keeps every earlier line, whatever line endings it uses.
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return false;
  if (empty) out << kProgLogHeader;
  const std::tm t = platform::LocalTime(entry.when);
  char when[32];
  std::strftime(when, sizeof when, "%Y/%m/%d,%H:%M:%S", &t);
  out << when << ",\"" << entry.unitEsn << "\"," << entry.systemName << ',' << entry.systemVersion << ','
      << entry.comment << "\r\n";
  return static_cast<bool>(out);
}

}  // namespace capture
