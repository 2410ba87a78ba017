// The archive section: the system's archive file with a head, the system
// block and a digest in front of it, and the check of such a section when
// a host gives it back.
#include <climits>
#include <cstring>
#include <ctime>

#include "devicelink/debug/debug_log.h"
#include "platform/clock.h"
#include "sysdef/capture/archive_digest.h"
#include "sysdef/model/system_compiler.h"

namespace sysdef {

namespace {

void PutLe(uint8_t* at, std::size_t value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

std::size_t GetLe(const uint8_t* at) { return static_cast<std::size_t>(at[0] | at[1] << 8); }

std::size_t HeadSize(std::size_t nameField) { return kArchiveHeadFixed + ((nameField + 1) & ~std::size_t{1}); }

}  // namespace

int SystemCompiler::BuildArchiveSection(std::span<const uint8_t>* content) {
  if (content) *content = {};
  if (!archive.Present()) return 0;
  std::vector<uint8_t> system = BuildSystemBlock();
  if (system.size() % 2) system.push_back(0);
  const std::size_t length = archive.Length();
  const std::size_t nameField = archive.fileName.size() + 2;
  const std::size_t head = HeadSize(nameField);
  const std::size_t total = head + system.size() + kArchiveDigestSize;
  // Long system or file names (imported ones are not limited) would not
  // leave the head room in front of the archive.
  if (total > kArchiveReserve) {
    devicelink::LogText("Capture: archive " + archive.fileName + " left out, its head and system block take " +
                        std::to_string(total) + " of " + std::to_string(kArchiveReserve) + " bytes\r\n");
    return 0;
  }

  uint8_t* start = archive.buffer.data() + kArchiveReserve - total;
  std::memset(start, 0, head);
  start[0] = 0x01;
  start[1] = kArchiveHeadVersion;
  PutLe(start + 2, head + system.size() - 4);
  PutLe(start + 4, length & 0xFFFF);
  PutLe(start + 6, nameField);
  const std::tm now = platform::LocalTimeNow();
  char stamp[kArchiveStampSize] = {};
  std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &now);
  std::memcpy(start + 8, stamp, sizeof stamp);
  std::memcpy(start + kArchiveHeadFixed, archive.fileName.data(), archive.fileName.size());
  // The high length word ends the head; for a name of even length it
  // stands where the name's terminating zero would be.
  PutLe(start + head - 2, length >> 16);
  std::memcpy(start + head, system.data(), system.size());
  ComputeDigest(start + head + system.size(), archive.Bytes(), kArchiveDigestRounds, true);

  if (content) *content = {start, total + length};
  return static_cast<int>(total + length);
}

int SystemCompiler::CheckArchiveHead(const uint8_t** cursor, std::size_t total) {
  if (!cursor || !*cursor) return 0;
  const uint8_t* p = *cursor;
  auto fail = [cursor](int code) {
    *cursor = nullptr;
    return code;
  };
  if (total < 8) return fail(kArchiveHeadOutsideData);
  if (p[0] == 0 || p[1] == 0) return fail(kArchiveHeadZero);
  // Head and system block, then the digest, then the archive, then the two
  // bytes that end the section.
  const std::size_t digestAt = GetLe(p + 2) + 4;
  const std::size_t archiveAt = digestAt + kArchiveDigestSize;
  const std::size_t low = GetLe(p + 4);
  if (archiveAt > total) return fail(kArchiveHeadOutsideData);
  std::size_t length = 0;
  unsigned flags = kDigestStoredParameters;
  if (p[1] == 1) {
    if (archiveAt + 2 > total) return fail(kArchiveHeadOutsideData);
    length = total - archiveAt - 2;
    if ((length & 0xFFFF) != low) return fail(kArchiveLengthDisagrees);
    flags |= kDigestLow16Length;
  } else {
    const std::size_t head = HeadSize(GetLe(p + 6));
    if (head > digestAt) return fail(kArchiveHeadOutsideData);
    length = GetLe(p + head - 2) << 16 | low;
    if (length > total - archiveAt || length > INT_MAX) return fail(kArchiveHeadOutsideData);
  }
  if (CheckDigest({p + archiveAt, length}, {p + digestAt, kArchiveDigestSize}, kArchiveDigestRounds, flags) != 0)
    return fail(kArchiveDigestFails);
  *cursor = p + archiveAt;
  return static_cast<int>(length);
}

}  // namespace sysdef
