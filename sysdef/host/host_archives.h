#pragma once
// The system archives a v3 host keeps (copies of the archive section of the
// captures written into it, up to four), as its "show tvz" listing gives
// them, and the description of one that goes with an import of it.
#include <cstdint>
#include <string>
#include <string_view>

namespace sysdef {

constexpr int kHostArchiveSlots = 4;
constexpr std::size_t kArchiveNameLimit = 100;
constexpr std::size_t kArchiveStampLength = 15;

struct HostArchiveEntry {
  uint16_t firstBlock = 0;  // the capture block at which the archive's section begins
  uint16_t lastBlock = 0;
  std::string systemName;    // at most 100 characters
  std::string versionStamp;  // "yyyymmdd_hhmmss": the system's version
  std::string buildStamp;    // when the archive was built; orders the entries
  std::string hostEsnText;   // the host that holds it
};

// Hosts list their archives from this firmware on.
constexpr const char* kArchiveListingVersion = "v3.08";
// What ListHostArchives answers when it read no listing (not a v3 host,
// firmware before the listing, or the request did not go out); a listing
// that holds no sound archive answers -1, a chosen archive its index.
constexpr int kArchiveListNotRead = -2;
constexpr int kNoSoundArchive = -1;

// The reading of the listing ends at a line holding this.
constexpr const char* kArchiveListingEnd = "Total=";

// One line of the listing: "TVZ n[first-last] <build stamp>= <name>, <version stamp>".
// Returns the entry number n and fills `entry` (cleared first) with what the
// line holds; -1 for a line that is no entry. Fields the line lacks stay
// empty; nothing is read past the line.
int ParseArchiveListingLine(std::string_view line, HostArchiveEntry& entry);

// Among entries 0..count-1 not named "Corrupt" (in any case), the one with
// the greatest build stamp that sorts after "0"; -1 when none.
int ChooseHostArchive(const HostArchiveEntry* entries, int count);

}  // namespace sysdef
