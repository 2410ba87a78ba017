// A host's settings read one query at a time (host_queries.h).
#include "devicelink/unit/host_queries.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "devicelink/link/connection.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/reply_scanner.h"
#include "devicelink/unit/unit_version.h"
#include "platform/clock.h"

namespace devicelink {

namespace {
// Each reply line may take up to 3500 ms. kReplySize is the line size passed to ReadLine.
constexpr uint32_t kLineTimeoutMs = 3500;
constexpr int kReplySize = 200;

// std::atoi reads the leading decimal digits after optional whitespace and a sign, and gives 0
// when there are none. For example, "net=12," read at 4 gives 12. An offset past the end also
// gives 0.
int NumberAt(const std::string& line, std::size_t at) { return at <= line.size() ? std::atoi(line.c_str() + at) : 0; }
}  // namespace

// The result is kept in status_ as well as returned, so later readers can look at it.
int HostQuery::Setting(const std::string& command, const std::string& pattern) {
  if (!CommsPortIsOpen()) return status_ = kQueryPortClosed;
  if (link_.Send(command, SendFlag::Echo) != LinkResult::Ok) return status_ = kQuerySendRefused;
  const uint32_t sent = platform::GetClock().TickCount();
  for (;;) {
    // Any read result other than Ok is reported as Timeout.
    if (link_.ReadLine(line_, kReplySize, kLineTimeoutMs) != LinkResult::Ok) return status_ = kQueryTimeout;
    const auto at = line_.find(pattern);
    if (at != std::string::npos) {
      // match_ is where the pattern starts. Readers add the pattern's length to reach the value.
      match_ = at;
      return status_ = kQueryFound;
    }
    // The 2000 ms limit is checked only after a line without the pattern, so a matching line is
    // accepted however late it comes. Since each read may wait 3500 ms, a query can run well past
    // 2000 ms.
    if (platform::TicksSince(sent) > 2000) return status_ = kQueryTooSlow;
  }
}

int HostQuery::Match(const std::string& line, const std::string& pattern) {
  const auto at = line.find(pattern);
  // On a miss only status_ changes; line_ and match_ keep the previous query's values.
  if (at == std::string::npos) return status_ = kQueryTimeout;
  line_ = line;
  match_ = at;
  return status_ = kQueryFound;
}

// std::min keeps substr from throwing when match_ lies past the end of the line.
std::string HostQuery::FromMatch() const { return line_.substr(std::min(line_.size(), match_)); }

// For the line "Period Shifts = 3" with the match at 0, the 15-character pattern leaves " 3",
// which gives 3.
int HostQuery::NumberAfter(const std::string& pattern) const { return NumberAt(line_, match_ + pattern.size()); }

int ReadHostControlMode(HostQuery& query, const std::string* line, uint8_t& controlMode) {
  const int status = line ? query.Match(*line, "ctrl") : query.Setting("show cfg", "ctrl=");
  if (status != kQueryFound) return status;
  const std::string& reply = query.ReplyLine();
  // Skipping five characters passes "ctrl=", and also "ctrl" plus the character after it in the
  // given-line case. The word is cut at a space, tab, CR, LF or comma and lowercased. For example,
  // "IvcPro," becomes "ivcpro", which gives 1.
  std::string word = reply.substr(std::min(reply.size(), query.MatchAt() + 5));
  word = word.substr(0, word.find_first_of(" \t\r\n,"));
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The comparison is exact, so "ivc" does not match "ivcmux". controlMode is reset to 255 only
  // once the pattern was found.
  static const char* const kWords[] = {"ivcmux", "ivcpro", "ivc", "ps", "mbs", "elgal", "w2m"};
  controlMode = 255;
  for (int i = 0; i < 7; ++i)
    if (word == kWords[i]) controlMode = static_cast<uint8_t>(i);
  return status;
}

int ReadHostCheckFlags(HostQuery& query, const std::string& version, HostHealth& health) {
  // Firmware below v3.01 is refused without sending anything.
  if (VersionBelow(version, "v3.01")) {
    query.SetStatus(kQueryFirmwareTooOld);
    return kQueryFirmwareTooOld;
  }
  const int status = query.Setting("show cfg", "check ");
  if (status != kQueryFound) return status;
  const std::string rest = query.ReplyLine().substr(query.MatchAt() + 6);
  const auto dot = rest.find('.');
  // The flags are the number after the first '.' following "check ": "check 2.7" gives 7. When
  // there is no dot the value is 5.
  health.checkFlags = static_cast<uint16_t>(dot == std::string::npos ? 5 : std::atoi(rest.c_str() + dot + 1));
  return status;
}

// Reads directly from the link, so no query status is recorded. Lines are read until one holds
// "alive "; only each single read has a time limit.
bool ReadHostAliveStatus(LinkSession& link, const std::string& version, HostHealth& health) {
  if (VersionBelow(version, "v2.16")) return true;
  if (link.Send("show status", SendFlag::Echo | SendFlag::Playback) != LinkResult::Ok) return false;
  std::string line;
  for (;;) {
    if (link.ReadLine(line, kReplySize, kLineTimeoutMs) != LinkResult::Ok) return false;
    if (line.find("alive ") != std::string::npos) break;
  }
  const std::size_t at = line.find("alive ") + 6;
  health.aliveMinutes = NumberAt(line, at);
  if (VersionBelow(version, "v3.01")) return true;
  // For "alive 42.3" on v3.01 or later, aliveMinutes is 42 and restartCount is 3. When no dot
  // follows the digits, restartCount is left unchanged.
  std::size_t p = at;
  while (p < line.size() && std::isdigit(static_cast<unsigned char>(line[p]))) ++p;
  if (p >= line.size() || line[p] != '.') return true;
  health.restartCount = static_cast<uint16_t>(NumberAt(line, p + 1));
  SetRestartProblemBits(version, health);
  return true;
}

int ReadModbusSpeedParity(HostQuery& query, uint8_t& speedParity) {
  // Each pattern gets its own "mbs show". The speed text is copied before the second query
  // replaces the reply line. Both texts run to the end of their lines.
  int status = query.Setting("mbs show", "speed=");
  if (status != kQueryFound) return status;
  const std::string speed = query.ReplyLine().substr(query.MatchAt() + 6);
  status = query.Setting("mbs show", "parity=");
  if (status != kQueryFound) return status;
  speedParity = SpeedParityCode(speed, query.ReplyLine().substr(query.MatchAt() + 7));
  return status;
}

int ReadPeriodShifts(HostQuery& query, const std::string& version, uint8_t& periodShifts) {
  if (VersionBelow(version, "v2.19")) {
    query.SetStatus(kQueryFirmwareTooOld);
    return kQueryFirmwareTooOld;
  }
  const int status = query.Setting("show period shifts", "Period Shifts =");
  if (status != kQueryFound) return status;
  const int n = query.NumberAfter("Period Shifts =");
  // Shifts above 7 are replaced by 2.
  periodShifts = static_cast<uint8_t>(n > 7 ? 2 : n);
  return status;
}

int ReadHostCfgWord(HostQuery& query, const std::string& version, uint16_t& cfgWord) {
  if (VersionBelow(version, "v1.84")) {
    query.SetStatus(kQueryFirmwareTooOld);
    return kQueryFirmwareTooOld;
  }
  const int status = query.Setting("show cfg", "cfg");
  if (status != kQueryFound) return status;
  const std::string& reply = query.ReplyLine();
  const std::size_t at = query.MatchAt() + 3;
  // When a space follows "cfg", the text after it goes to HexToInt with a width of 4. Otherwise
  // the decimal number after the next character is taken, so "cfg=300" gives 300.
  if (at < reply.size() && reply[at] == ' ')
    cfgWord = static_cast<uint16_t>(HexToInt(reply.c_str() + at + 1, 4));
  else
    cfgWord = static_cast<uint16_t>(NumberAt(reply, at + 1));
  return status;
}

// Statuses are not returned; query.Status() afterwards reflects only the last read.
void ReadAllHostSettings(HostQuery& query, const std::string& version, HostSettings& h) {
  ReadHostControlMode(query, nullptr, h.controlMode);
  auto byte = [&](const char* cmd, const char* pattern, uint8_t& field) {
    if (query.Setting(cmd, pattern) == kQueryFound) field = static_cast<uint8_t>(query.NumberAfter(pattern));
  };
  auto word = [&](const char* cmd, const char* pattern, uint16_t& field) {
    if (query.Setting(cmd, pattern) == kQueryFound) field = static_cast<uint16_t>(query.NumberAfter(pattern));
  };
  byte("show cfg", " Id=", h.hostId);
  byte("show cfg", " net=", h.network);
  byte("mbs show", "second=", h.secondModbusId);
  query.Setting("mbs show", "mode=");
  ReadModbusSpeedParity(query, h.speedParity);
  // Mapping "on" sets bit 0 and order "on" sets bit 1; for example, on and off give 1.
  // mappingOrder is written only when both replies were found.
  if (query.Setting("mbs show", "mapping=") == kQueryFound) {
    uint8_t bits = query.FromMatch().find("on") != std::string::npos ? 1 : 0;
    if (query.Setting("mbs show", "order=") == kQueryFound) {
      if (query.FromMatch().find("on") != std::string::npos) bits |= 2;
      h.mappingOrder = bits;
    }
  }
  byte("mbs show", "tx_delay=", h.txDelay);
  byte("host refresh get", "Refresh =", h.refresh);
  if (query.Setting("delay do", "Delayed Do") == kQueryFound) {
    const std::string& l = query.ReplyLine();
    const auto eq = l.find('=', query.MatchAt());
    if (eq == std::string::npos) query.SetStatus(kQueryMalformed);
    else h.delayedDo = static_cast<uint8_t>(std::atoi(l.c_str() + eq + 1) & 0x3F);
  }
  ReadHostCfgWord(query, version, h.cfgWord);
  if (query.Setting("mbs show", "errto=") == kQueryFound)
    h.errorTimeout = static_cast<uint32_t>(std::strtoul(query.ReplyLine().c_str() + query.MatchAt() + 6, nullptr, 10));
  word("mbs show", "coil_offset=", h.coilOffset);
  word("mbs show", "inp_offset=", h.inputOffset);
  word("mbs show", "second_coil_offset=", h.secondCoilOffset);
  word("mbs show", "second_inp_offset=", h.secondInputOffset);
  ReadPeriodShifts(query, version, h.periodShifts);
}

}  // namespace devicelink
