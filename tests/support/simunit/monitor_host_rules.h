#pragma once
// A v1 host as its system monitor sees it: a captured system ("show
// capture", "show map") and a live state (the "show ..." category listings),
// a pending mask that "poll" reports ("Pending=0x%04X") and the capture
// commands, which it acknowledges. A test changes the system or any listing
// while the host runs; Rules() answers from the current state.
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/simunit/sim_unit.h"

namespace testsupport {

struct SimMonitorUnit {
  int network = 1;
  int id = 1;
  std::string esn;                  // 16 digits
  std::array<int, 6> cards{};       // card codes by slot, 0 none
  int via = 0;                      // via unit id, 0 none
  int fwMajor = 2, fwMinor = 75;
  int state = 128;                  // "Normal" from v1.38
  int rssi1 = -40, rssi2 = -70;
  std::string voltage = "12.345 (Low)";
  std::string temperature = "21.0";
  // DI and DO readings: "card.io" -> the text after the I/O.
  std::vector<std::pair<std::string, std::string>> dis;
  std::vector<std::pair<std::string, std::string>> dos;
};

struct SimMonitorNetwork {
  int id = 1;
  int viaNetwork = 0;
  std::string viaEsn;  // the unit it is reached through
};

class SimMonitorHost {
public:
  SimMonitorHost();

  // The system the host holds and reports live.
  void SetSystem(std::vector<SimMonitorNetwork> networks, std::vector<SimMonitorUnit> units);
  // The default: network 1 with units 1 (a DI/DO card 848) and 2, and network
  // 2 reached through unit 2 with unit 1 (card 753).
  void SetTwoNetworks();
  // "show map" lines between the networks' lines (each "Unit <esn> I/O c.i ...").
  void SetMapLines(std::vector<std::string> lines, int total = -1);
  // Replaces a listing with text of the test's own ("show units" -> "...").
  void SetListing(const std::string& command, const std::string& text);
  void ClearListing(const std::string& command);
  // The mask the next polls report (after each poll it falls back to `then`).
  void SetPending(uint16_t mask, uint16_t then = 0);
  // The answers of the next polls in order, -1 for a poll left unanswered;
  // after them the host answers as SetPending says.
  void SetPollSequence(std::vector<int> answers);
  int Polls() const { return polls_.load(); }

  // The texts the host sends.
  std::string CaptureListing() const;
  std::string MapListing() const;
  std::string Listing(const std::string& command) const;

  RuleTable Rules();

private:
  mutable std::mutex mutex_;
  std::vector<SimMonitorNetwork> networks_;
  std::vector<SimMonitorUnit> units_;
  std::vector<std::string> mapLines_;
  int mapTotal_ = -1;
  std::vector<std::pair<std::string, std::string>> listings_;
  uint16_t pending_ = 0;
  uint16_t pendingAfter_ = 0;
  std::vector<int> sequence_;
  std::atomic<int> polls_{0};
};

// The commands of capture programming, acknowledged with "ok".
RuleTable CaptureProgrammingRules();

}  // namespace testsupport
