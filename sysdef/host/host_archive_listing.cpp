// A host's "show tvz" listing line by line, and the choice among the archives
// it lists (host_archives.h).
#include "sysdef/host/host_archives.h"

#include <strings.h>

#include <algorithm>
#include <cctype>

namespace sysdef {

namespace {

// Leading decimal digits at `at`; -1 when there are none.
long NumberAt(std::string_view line, std::size_t at) {
  // Returns -1 unless a digit stands at `at`. Digits stop being taken once the value reaches
  // 100000, so the result is at most 999999 and cannot overflow; any digits after that are left
  // unread.
  if (at >= line.size() || !std::isdigit(static_cast<unsigned char>(line[at]))) return -1;
  long value = 0;
  while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])) && value < 100000)
    value = value * 10 + (line[at++] - '0');
  return value;
}

// An offset at or past the end gives an empty view instead of the exception substr would throw;
// substr itself clips `length` to what remains.
std::string_view Cut(std::string_view text, std::size_t at, std::size_t length) {
  return at >= text.size() ? std::string_view() : text.substr(at, length);
}

}  // namespace

int ParseArchiveListingLine(std::string_view line, HostArchiveEntry& entry) {
  const std::size_t tvz = line.find("TVZ ");
  if (tvz == std::string_view::npos) return -1;
  // For "TVZ 2[..." this reads 2 from just after the "TVZ " prefix.
  const long n = NumberAt(line, tvz + 4);
  if (n < 0) return -1;
  entry = HostArchiveEntry{};
  // A number past the last slot is still returned, with the entry empty; ListHostArchives stops
  // reading at such a line.
  if (n > kHostArchiveSlots - 1) return static_cast<int>(n);

  const std::size_t open = line.find('[', tvz);
  if (open == std::string_view::npos) return static_cast<int>(n);
  // A missing number after '[' reads as -1, which is clamped to 0 before the low 16 bits are kept.
  entry.firstBlock = static_cast<uint16_t>(std::max(NumberAt(line, open + 1), 0L) & 0xFFFF);
  const std::size_t dash = line.find('-', open);
  if (dash == std::string_view::npos) return static_cast<int>(n);
  entry.lastBlock = static_cast<uint16_t>(std::max(NumberAt(line, dash + 1), 0L) & 0xFFFF);

  const std::size_t blank = line.find(' ', dash);
  if (blank == std::string_view::npos) return static_cast<int>(n);
  // The build stamp is read as 16 characters and kept as 15.
  entry.buildStamp = std::string(Cut(Cut(line, blank + 1, 16), 0, kArchiveStampLength));

  // The "= " search starts 16 characters past the blank, beyond the build stamp field, so the
  // stamp's own characters are never taken for the separator.
  const std::size_t equals = blank + 16 <= line.size() ? line.find("= ", blank + 16) : std::string_view::npos;
  if (equals == std::string_view::npos) return static_cast<int>(n);
  const std::size_t nameAt = equals + 2;
  // The last comma is used, so a name that holds commas is kept whole; it is cut to
  // kArchiveNameLimit characters.
  const std::size_t comma = line.rfind(',');
  if (comma == std::string_view::npos || comma < nameAt) return static_cast<int>(n);
  entry.systemName = std::string(Cut(line, nameAt, std::min(comma - nameAt, kArchiveNameLimit)));
  const std::size_t stampAt = line.find(", ", comma);
  if (stampAt != std::string_view::npos) entry.versionStamp = std::string(Cut(line, stampAt + 2, kArchiveStampLength));
  return static_cast<int>(n);
}

int ChooseHostArchive(const HostArchiveEntry* entries, int count) {
  int chosen = -1;
  // Starting from "0", an empty stamp or one sorting at or before "0" is never chosen. The
  // comparison is plain byte order, and on equal stamps the earlier index stays.
  std::string greatest = "0";
  for (int i = 0; i < count && i < kHostArchiveSlots; ++i) {
    const HostArchiveEntry& e = entries[i];
    if (strcasecmp(e.systemName.c_str(), "Corrupt") == 0) continue;
    if (e.buildStamp > greatest) {
      greatest = e.buildStamp;
      chosen = i;
    }
  }
  return chosen;
}

}  // namespace sysdef
