#pragma once
// The small query layer with which a host's settings are read one value at
// a time: a command, then reply lines until one holds a pattern. Each
// reader stores its value only when the query succeeded and answers with
// the query's status.
#include <cstddef>
#include <cstdint>
#include <string>

#include "devicelink/unit/unit_identity.h"

namespace devicelink {

class LinkSession;

enum HostQueryStatusCode : int {
  kQueryFound = 0,
  kQueryPortClosed = 1,
  kQuerySendRefused = 2,
  kQueryTimeout = 3,
  kQueryTooSlow = 4,
  kQueryMalformed = 5,
  kQueryFirmwareTooOld = 6,
};

// The status, the reply line and the match of the last query, kept for
// the reader that asked.
class HostQuery {
public:
  explicit HostQuery(LinkSession& link) : link_(link) {}

  // Sends the command (echo checked) and reads lines (200 characters, 3500
  // ms each) until one holds the pattern; more than 2000 ms of other lines
  // gives TooSlow.
  int Setting(const std::string& command, const std::string& pattern);
  // The pattern in a line already read: Found or Timeout.
  int Match(const std::string& line, const std::string& pattern);

  int Status() const { return status_; }
  void SetStatus(int status) { status_ = status; }
  const std::string& ReplyLine() const { return line_; }
  std::size_t MatchAt() const { return match_; }
  // The reply line from the match on.
  std::string FromMatch() const;
  // The decimal number right after the pattern (0 when none).
  int NumberAfter(const std::string& pattern) const;
  LinkSession& Link() { return link_; }

private:
  LinkSession& link_;
  int status_ = kQueryFound;
  std::string line_;
  std::size_t match_ = 0;
};

// The host's settings that the readers fill (the host record of the
// host-system model keeps them).
struct HostSettings {
  uint8_t controlMode = 255;
  uint8_t hostId = 0;
  uint8_t network = 0;
  uint8_t secondModbusId = 0;
  uint8_t speedParity = 0;
  uint8_t mappingOrder = 0;
  uint8_t txDelay = 0;
  uint8_t refresh = 0;
  uint8_t delayedDo = 0;
  uint16_t cfgWord = 0;
  uint32_t errorTimeout = 0;
  uint16_t coilOffset = 0;
  uint16_t inputOffset = 0;
  uint16_t secondCoilOffset = 0;
  uint16_t secondInputOffset = 0;
  uint8_t periodShifts = 0;
};

// "ctrl" in the line given, or "ctrl=" in "show cfg": the index of the
// word after it among IvcMux, IvcPro, Ivc, Ps, Mbs, Elgal, W2m, else 255.
int ReadHostControlMode(HostQuery& query, const std::string* line, uint8_t& controlMode);
int ReadHostCheckFlags(HostQuery& query, const std::string& version, HostHealth& health);
// False only when "show status" gives no "alive " line in time.
bool ReadHostAliveStatus(LinkSession& link, const std::string& version, HostHealth& health);
int ReadModbusSpeedParity(HostQuery& query, uint8_t& speedParity);
int ReadPeriodShifts(HostQuery& query, const std::string& version, uint8_t& periodShifts);
int ReadHostCfgWord(HostQuery& query, const std::string& version, uint16_t& cfgWord);
// The control mode and every reader in turn; the fields of the queries that
// failed keep their values.
void ReadAllHostSettings(HostQuery& query, const std::string& version, HostSettings& settings);

}  // namespace devicelink
