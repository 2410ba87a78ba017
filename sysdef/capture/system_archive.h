#pragma once
// The system's archive file as the loader keeps it for the capture: the
// file's bytes behind 512 free bytes, in which the archive section's head,
// system block and digest are written directly in front of the archive.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sysdef {

constexpr std::size_t kArchiveReserve = 512;

struct SystemArchive {
  std::string fileName;         // the archive file's name, without its folder
  std::vector<uint8_t> buffer;  // kArchiveReserve bytes, then the file's bytes

  void Assign(const std::string& name, std::span<const uint8_t> bytes) {
    fileName = name;
    buffer.assign(kArchiveReserve, 0);
    buffer.insert(buffer.end(), bytes.begin(), bytes.end());
  }
  void Clear() {
    fileName.clear();
    buffer.clear();
  }
  bool Present() const { return buffer.size() > kArchiveReserve; }
  std::size_t Length() const { return Present() ? buffer.size() - kArchiveReserve : 0; }
  std::span<const uint8_t> Bytes() const {
    return Present() ? std::span<const uint8_t>(buffer).subspan(kArchiveReserve) : std::span<const uint8_t>();
  }
};

// The archive head: version 1 heads carry only the low 16 bits of the
// archive's length, version 2 heads the high word too.
constexpr uint8_t kArchiveHeadVersion = 2;
constexpr std::size_t kArchiveHeadFixed = 40;  // before the file name
constexpr std::size_t kArchiveStampSize = 16;

// CheckArchiveHead failures.
enum ArchiveHeadError : int {
  kArchiveHeadZero = -1,         // head byte 0 or 1 is 0
  kArchiveDigestFails = -2,
  kArchiveLengthDisagrees = -3,  // a version-1 head's length word
  kArchiveHeadOutsideData = -4,  // the head's lengths point beyond the bytes read
};

}  // namespace sysdef
