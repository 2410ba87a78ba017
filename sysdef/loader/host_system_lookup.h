#pragma once
// The main dialog's lookup of a system in the systems database, which the
// loader and the host-archive check ask about a system's name and version.
// The main dialog installs it; without one every lookup answers 0.
#include <cstdint>
#include <string>

namespace sysdef {

// Answer bits of a lookup.
constexpr uint32_t kSystemNameFound = 0x40;
constexpr uint32_t kVersionNotAbove = 0x10;  // the stored version is not above the given one
constexpr uint32_t kVersionNotBelow = 0x20;  // ... and not below it
constexpr uint32_t kSameSystemAndVersion = 0x70;

class HostSystemLookup {
public:
  virtual ~HostSystemLookup() = default;
  virtual uint32_t FindHostSystemInDatabase(const std::string& systemName, const std::string& versionStamp,
                                            const std::string& buildStamp, const std::string& hostEsnText) = 0;
};

// nullptr removes it; the caller keeps ownership.
void SetHostSystemLookup(HostSystemLookup* lookup);
uint32_t FindHostSystemInDatabase(const std::string& systemName, const std::string& versionStamp,
                                  const std::string& buildStamp = "", const std::string& hostEsnText = "");

}  // namespace sysdef
