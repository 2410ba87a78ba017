// Fuzz target: a host's "show tvz" listing, line by line, into the four
// entries, and the choice among them. Every field stays within its cut and
// nothing is read past a line.
#include <cstdint>
#include <string>
#include <string_view>

#include "sysdef/host/host_archives.h"
#include "tests/sysdef/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  sysdef::HostArchiveEntry entries[sysdef::kHostArchiveSlots];
  int count = 0;
  std::size_t at = 0;
  while (at < size) {
    std::size_t end = at;
    while (end < size && data[end] != '\n') ++end;
    // Each line in a buffer of its own size, so a read past it is caught.
    const std::string line(reinterpret_cast<const char*>(data) + at, end - at);
    at = end + 1;
    sysdef::HostArchiveEntry entry;
    const int n = sysdef::ParseArchiveListingLine(line, entry);
    if (n < 0) continue;
    if (n >= sysdef::kHostArchiveSlots) break;
    Check(entry.systemName.size() <= sysdef::kArchiveNameLimit);
    Check(entry.buildStamp.size() <= sysdef::kArchiveStampLength);
    Check(entry.versionStamp.size() <= sysdef::kArchiveStampLength);
    Check(line.find(entry.systemName) != std::string::npos);
    entries[n] = entry;
    if (count < sysdef::kHostArchiveSlots) ++count;
  }
  const int chosen = sysdef::ChooseHostArchive(entries, count);
  Check(chosen >= -1 && chosen < count);
  if (chosen >= 0) Check(entries[chosen].buildStamp > "0");
  return 0;
}
