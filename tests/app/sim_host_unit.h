#pragma once
// A Tavix Host v3 on a real pseudo-terminal as the main dialog meets it:
// its identification, restart and capture-clear answers, the archive
// listing and the capture it keeps (none when no blocks are given; its
// information block from CaptureInformationBlocks).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sysdef/capture/host_capture.h"
#include "sysdef/capture/host_packet.h"
#include "tests/support/simunit/host_action_rules.h"
#include "tests/support/simunit/identification_rules.h"
#include "tests/support/simunit/sim_dialect.h"
#include "tests/support/simunit/sim_host_v3.h"

namespace app {

using KeptBlocks = std::vector<std::vector<uint8_t>>;

// The system section a host keeps at the head of a capture: name, version
// stamp and the "Export:", "Program:" and "Host:" texts (left out when
// empty), cut into kept blocks from block 0.
inline KeptBlocks CaptureInformationBlocks(const std::string& name, const std::string& version,
                                           const std::string& exportText, const std::string& programText,
                                           const std::string& hostText) {
  std::vector<uint8_t> c = {0x01, 0x01};
  const std::size_t nameField = (name.size() + 2) & ~std::size_t{1};
  c.push_back(static_cast<uint8_t>(nameField & 0xFF));
  c.push_back(static_cast<uint8_t>(nameField >> 8));
  std::array<uint8_t, 16> stamp{};
  for (std::size_t i = 0; i < version.size() && i < 15; ++i) stamp[i] = static_cast<uint8_t>(version[i]);
  c.insert(c.end(), stamp.begin(), stamp.end());
  c.insert(c.end(), name.begin(), name.end());
  c.resize(c.size() + nameField - name.size(), 0);
  for (const std::string& text : {exportText.empty() ? "" : "Export:" + exportText,
                                  programText.empty() ? "" : "Program:" + programText,
                                  hostText.empty() ? "" : "Host:" + hostText}) {
    if (text.empty()) continue;
    c.insert(c.end(), text.begin(), text.end());
    c.push_back(0);
  }
  sysdef::HostPacketList packets;
  sysdef::AppendSectionPackets(packets, sysdef::kSectionSystem, c, 0);
  KeptBlocks blocks;
  for (const sysdef::HostPacket& p : packets) blocks.push_back(sysdef::KeptCaptureBlock(p));
  return blocks;
}

class SimHostUnit {
public:
  explicit SimHostUnit(const testsupport::HostIdentity& identity, KeptBlocks blocks = {},
                       const std::string& listing = "")
      : host_(blocks), unit_(testsupport::SimDialect::Host()
                                 .With(testsupport::RadioHostIdentRules(identity))
                                 .With(testsupport::HostRestartRules(
                                     testsupport::RadioHostBanner(identity.version, identity.esn)))
                                 .With(testsupport::CaptureClearRules())) {
    host_.SetNoCapture(blocks.empty());
    host_.SetListing(listing);
    host_.Attach(unit_);
  }
  testsupport::SimUnit& Unit() { return unit_; }
  testsupport::SimHostV3& Host() { return host_; }
  const std::string& Path() const { return unit_.Path(); }

private:
  testsupport::SimHostV3 host_;  // outlives the unit whose thread calls it
  testsupport::SimUnit unit_;
};

}  // namespace app
