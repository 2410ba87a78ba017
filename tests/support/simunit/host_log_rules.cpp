/*
 * Simulates a host that keeps a log ring, with all its state behind one mutex so the test's
 * setters and the unit's reply functions can run on different threads. The constructor takes the
 * generator's page lines into a map by page; PageLine falls back to computed records for any other
 * page; PageReply turns a page line into the "show log" reply and applies the busy, silent, garble
 * and grow settings. Rules() adds the log commands on top of HostRules, each lambda capturing
 * this, so the host must outlive any use of the table.
 */
#include "tests/support/simunit/host_log_rules.h"

#include <cstdio>
#include <cstdlib>

#include "tests/support/hostlog/log_generator.h"

namespace testsupport {

// Only lines of 1061 characters with '=' at index 4 (the "%4u=" prefix and 1056 digits) are kept;
// they are renumbered in the order they appear, so the n-th such line becomes page n whatever
// number it carried.
SimLogHost::SimLogHost(std::string esn, unsigned generated) : esn_(std::move(esn)), esnText_(esn_) {
  hostlog::LogGenerator generator(esn_, 0);
  generator.FillMixed(generated, 11);
  const std::string text = generator.Text();
  std::size_t at = 0;
  unsigned page = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // Steps past the "\r\n"; after a last line without one, `at` lands beyond the end and the loop
    // stops.
    at = end + 2;
    if (line.size() == 1061 && line[4] == '=') {
      char prefix[8];
      std::snprintf(prefix, sizeof prefix, "%4u=", page);
      lines_[page++] = prefix + line.substr(5);
    }
  }
}

void SimLogHost::SetRing(int nextLog, unsigned pageCount, int wrapped, bool dotZero) {
  std::lock_guard<std::mutex> lock(mutex_);
  nextLog_ = nextLog;
  pageCount_ = pageCount;
  wrapped_ = wrapped;
  dotZero_ = dotZero;
}

std::string SimLogHost::PageLine(unsigned page) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = lines_.find(page);
  if (it != lines_.end()) return it->second;
  // A page the generator did not fill gets records from a pattern of the page number, so pages
  // differ from each other and the same page always gives the same line.
  uint8_t records[522];
  for (unsigned i = 0; i < sizeof records; ++i) records[i] = static_cast<uint8_t>((i * 7 + page * 13) & 0xFF);
  return hostlog::PageLine(page, records);
}

void SimLogHost::ChangePage(unsigned page) {
  uint8_t records[522];
  // A pattern unlike PageLine's, so the changed page no longer matches a line read before the
  // change.
  for (unsigned i = 0; i < sizeof records; ++i) records[i] = static_cast<uint8_t>((i * 3 + page * 5 + 1) & 0xFF);
  std::string line = hostlog::PageLine(page, records);
  std::lock_guard<std::mutex> lock(mutex_);
  lines_[page] = line;
}

void SimLogHost::SetEsnText(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  esnText_ = text;
}
void SimLogHost::SetBusy(int times) {
  std::lock_guard<std::mutex> lock(mutex_);
  busy_ = times;
}
void SimLogHost::SilentAfter(int pageRequests) {
  std::lock_guard<std::mutex> lock(mutex_);
  silentAfter_ = pageRequests;
}
void SimLogHost::GarbleNext(int times) {
  std::lock_guard<std::mutex> lock(mutex_);
  garble_ = times;
}
void SimLogHost::GrowAfter(int pageRequests, int nextLog) {
  std::lock_guard<std::mutex> lock(mutex_);
  growAfter_ = pageRequests;
  growTo_ = nextLog;
}

std::string SimLogHost::PageReply(unsigned page) {
  // Called before the lock is taken because PageLine locks the same std::mutex, which cannot be
  // locked twice by one thread.
  const std::string line = PageLine(page);
  std::lock_guard<std::mutex> lock(mutex_);
  // Counted before any other check, so busy, silent and garbled replies all count; the atomic lets
  // PageRequests() read it without the mutex.
  const int n = ++pageRequests_;
  // With GrowAfter(3, 50), "Next Log" reads 50 from the third page request on.
  if (growAfter_ >= 0 && n >= growAfter_) nextLog_ = growTo_;
  // With SilentAfter(2) the first two requests are answered and every later one gets an empty
  // reply.
  if (silentAfter_ >= 0 && n > silentAfter_) return "";
  // A silent host returns before this, so silence uses up no busy replies.
  if (busy_ > 0) {
    --busy_;
    return "Wait until Log Ready\r\n";
  }
  std::string reply = "Log Page " + std::to_string(page) + "\r\n";
  // 33 pieces of 32 characters after the 5-character prefix cover all 1056 digits of the page
  // line.
  for (int i = 0; i < 33; ++i) {
    std::string data = line.substr(5 + 32 * static_cast<std::size_t>(i), 32);
    // Only the fifth data line is touched: the first character that is a letter A to F turns lower
    // case, or if a digit comes first it becomes 'a'; the loop stops at that character.
    if (garble_ > 0 && i == 4) {
      for (char& c : data)
        if (c >= 'A' && c <= 'F') {
          c = static_cast<char>(c - 'A' + 'a');
          break;
        } else if (c >= '0' && c <= '9') {
          c = 'a';
          break;
        }
    }
    reply += data + "\r\n";
  }
  // Each garbled reply uses up one count.
  if (garble_ > 0) --garble_;
  return reply + "ok\r\n";
}

void SimLogHost::SetConfig(int slot, Config config) {
  std::lock_guard<std::mutex> lock(mutex_);
  configs_[slot] = config;
}
void SimLogHost::ClearConfigs() {
  std::lock_guard<std::mutex> lock(mutex_);
  configs_.clear();
}
std::map<int, SimLogHost::Config> SimLogHost::Configs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return configs_;
}
void SimLogHost::RefuseAdds(bool refuse) {
  std::lock_guard<std::mutex> lock(mutex_);
  refuseAdds_ = refuse;
}
void SimLogHost::SetListLines(std::vector<std::string> lines) {
  std::lock_guard<std::mutex> lock(mutex_);
  listLines_ = std::move(lines);
}

RuleTable SimLogHost::Rules() {
  RuleTable t = HostRules();
  t.AddFunction("show ESN", SimRule::Match::Exact, [this](SimUnit&, const std::string&) {
    std::lock_guard<std::mutex> lock(mutex_);
    return "ESN = " + esnText_ + "\r\nok\r\n";
  });
  t.Add("show cfg", "Host v3.12 ctrl=Ps id=1\r\nok\r\n");
  t.AddFunction("show log ", SimRule::Match::Prefix, [this](SimUnit&, const std::string& line) {
    // The page number is read after the 9 characters of "show log "; text that is not a number
    // gives page 0.
    return PageReply(static_cast<unsigned>(std::atoi(line.c_str() + 9)));
  });
  t.AddFunction("show log info", SimRule::Match::Exact, [this](SimUnit&, const std::string&) {
    std::lock_guard<std::mutex> lock(mutex_);
    char text[96];
    // Next log 17 with dotZero, 4095 pages and wrapped 1 gives "Log Status: Next Log = 17.0 of
    // 4095 :1".
    std::snprintf(text, sizeof text, "Log Status: Next Log = %d%s of %u :%d\r\nok\r\n", nextLog_,
                  dotZero_ ? ".0 " : " ", pageCount_, wrapped_);
    return std::string(text);
  });
  t.AddFunction("log config list", SimRule::Match::Exact, [this](SimUnit&, const std::string&) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string reply = "Log configs\r\n";
    // The map keeps slots in ascending order, so the listing is sorted by slot.
    for (const auto& [slot, c] : configs_) {
      char text[64];
      std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d\r\n", slot, c.kind, c.unit, c.days, c.hours, c.minutes);
      reply += text;
    }
    return reply + "ok\r\n";
  });
  t.AddFunction("log config del ", SimRule::Match::Prefix, [this](SimUnit&, const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The slot follows the 15 characters of "log config del "; deleting an absent slot still
    // answers "ok".
    configs_.erase(std::atoi(line.c_str() + 15));
    return std::string("ok\r\n");
  });
  t.AddFunction("log config add ", SimRule::Match::Prefix, [this](SimUnit&, const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    int slot, kind, unit, days, hours, minutes, mask, last;
    // An add needs eight comma-separated integers after "log config add "; when adds are refused
    // or fewer parse, the reply is "Error" and nothing is stored.
    if (refuseAdds_ || std::sscanf(line.c_str() + 15, "%d,%d,%d,%d,%d,%d,%d,%d", &slot, &kind, &unit, &days, &hours,
                                   &minutes, &mask, &last) != 8)
      return std::string("Error\r\n");
    // A slot already present is overwritten by the new configuration.
    configs_[slot] = {kind, unit, days, hours, minutes, mask};
    return std::string("ok\r\n");
  });
  // Matched as a prefix, so "log list" with any arguments gets the same lines.
  t.AddFunction("log list", SimRule::Match::Prefix, [this](SimUnit&, const std::string&) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string reply = "Log list\r\n";
    for (const std::string& l : listLines_) reply += l + "\r\n";
    return reply + "ok\r\n";
  });
  t.Add("log stop", "ok\r\n");
  return t;
}

}  // namespace testsupport
