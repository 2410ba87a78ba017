#pragma once
// The host capture: the binary image of a whole compiled system, as the
// sections a host takes, cut into packets (host_packet.h). What the capture
// needs of the device link comes from the caller, so the model never reads
// the link itself.
#include <cstdint>
#include <string>

namespace sysdef {

// What the device link knows when a capture is built.
struct CaptureLink {
  // The connected host's firmware version text ("v3.10", "2.15"); "" when
  // no host has been identified.
  std::string hostVersion;
  // A host is connected now (the port is open and, on a modem, the carrier
  // is there).
  bool hostConnected = false;
};

// Section kinds, and the order in which a capture holds them.
enum CaptureSectionKind : uint8_t {
  kSectionSystem = 1,
  kSectionDescriptors = 2,
  kSectionNetworks = 3,
  kSectionUnit = 4,
  kSectionRanges = 5,
  kSectionTables = 6,
  kSectionArchive = 7,
  kSectionLinks = 8,
  kSectionLogWords = 9,
  kSectionEnd = 99,
};

// BuildCapture and RebuildCapture: a capture that needs more blocks than a
// host holds is not built.
constexpr int kCaptureTooLarge = -1;

}  // namespace sysdef
