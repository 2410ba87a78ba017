/*
 * Simulates a v1 host's system monitor from a state held behind one mutex: networks, units, map
 * lines, listings a test has replaced, and the poll answers. The setters change that state from
 * the test; CaptureListing, MapListing and Listing format it anew each time they are called, so a
 * change shows in the next reply. Rules() ties these to commands through lambdas that capture
 * this, adds a poll rule that uses up a scripted sequence before falling back to the pending mask,
 * and merges the capture programming acknowledgements.
 */
#include "tests/support/simunit/monitor_host_rules.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace testsupport {

namespace {

// Formats into a 256-byte buffer, so longer text is cut short; the format attribute lets the
// compiler check the arguments against the format string.
__attribute__((format(printf, 1, 2))) std::string Printf(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

}  // namespace

// Every host starts with the two-network system, which a test can replace with SetSystem.
SimMonitorHost::SimMonitorHost() { SetTwoNetworks(); }

void SimMonitorHost::SetSystem(std::vector<SimMonitorNetwork> networks, std::vector<SimMonitorUnit> units) {
  std::lock_guard lock(mutex_);
  networks_ = std::move(networks);
  units_ = std::move(units);
}

void SimMonitorHost::SetTwoNetworks() {
  SimMonitorUnit a;
  a.network = 1, a.id = 1, a.esn = "0848000000000101", a.cards = {848, 0, 0, 0, 0, 0};
  a.dis = {{"0.3", "= 1 transitions = 5 rate = 2.5 Hz"}, {"0.4", "= 0 transitions = 2 rate = 0.5 Hz"}};
  a.dos = {{"0.1", "F=0044"}, {"0.2", "F=0001"}};
  SimMonitorUnit b;
  b.network = 1, b.id = 2, b.esn = "0753000000000102", b.cards = {753, 0, 0, 0, 0, 0};
  SimMonitorUnit c;
  c.network = 2, c.id = 1, c.esn = "0753000000000201", c.cards = {753, 0, 0, 0, 0, 0};
  c.temperature = "-3.5";
  // Network 1 has viaNetwork 0 and is the gateway; network 2 is reached from network 1 through
  // unit b's ESN.
  SetSystem({{1, 0, ""}, {2, 1, b.esn}}, {a, b, c});
  // Both map lines name unit a's ESN, so MapListing puts them under network 1.
  SetMapLines({"Unit 0848000000000101 I/O 0.3 Input 5 playback 3", "Unit 0848000000000101 I/O 0.1 Output 7"});
}

void SimMonitorHost::SetMapLines(std::vector<std::string> lines, int total) {
  std::lock_guard lock(mutex_);
  mapLines_ = std::move(lines);
  mapTotal_ = total;
}

void SimMonitorHost::SetListing(const std::string& command, const std::string& text) {
  std::lock_guard lock(mutex_);
  // A command already set keeps one entry and takes the newer text.
  for (auto& l : listings_)
    if (l.first == command) {
      l.second = text;
      return;
    }
  listings_.emplace_back(command, text);
}

void SimMonitorHost::ClearListing(const std::string& command) {
  std::lock_guard lock(mutex_);
  std::erase_if(listings_, [&](const auto& l) { return l.first == command; });
}

void SimMonitorHost::SetPending(uint16_t mask, uint16_t then) {
  std::lock_guard lock(mutex_);
  pending_ = mask;
  pendingAfter_ = then;
}

void SimMonitorHost::SetPollSequence(std::vector<int> answers) {
  std::lock_guard lock(mutex_);
  sequence_ = std::move(answers);
  // Stored reversed so that back() and pop_back() in the poll rule give the answers in the order
  // the test listed them.
  std::reverse(sequence_.begin(), sequence_.end());
}

std::string SimMonitorHost::CaptureListing() const {
  std::lock_guard lock(mutex_);
  std::string out;
  int units = 0;
  for (const SimMonitorNetwork& n : networks_) {
    // Units are listed under their own network with each of the six card codes in three digits, so
    // cards {848, 0, ...} print " [848] [000] ...".
    out += n.viaNetwork ? Printf("Network %d from Network %d Unit %s\r\n", n.id, n.viaNetwork, n.viaEsn.c_str())
                        : Printf("Network %d\r\n", n.id);
    for (const SimMonitorUnit& u : units_) {
      if (u.network != n.id) continue;
      ++units;
      out += "Unit " + u.esn;
      for (int code : u.cards) out += Printf(" [%03d]", code);
      out += "\r\n";
    }
    out += "\r\n";  // the end of the network's units
  }
  // The total counts only units whose network is listed; a unit on a network missing from
  // networks_ is left out.
  return out + Printf("Total=%d\r\nok\r\n", units);
}

std::string SimMonitorHost::MapListing() const {
  std::lock_guard lock(mutex_);
  std::string out;
  int count = 0;
  for (const SimMonitorNetwork& n : networks_) {
    bool header = false;
    // A map line goes under every network holding a unit whose ESN it contains, so it can appear
    // and be counted twice; a line naming no known unit is dropped, and a network with no lines
    // gets no header.
    for (const std::string& line : mapLines_) {
      bool ofNetwork = false;
      for (const SimMonitorUnit& u : units_)
        if (u.network == n.id && line.find(u.esn) != std::string::npos) ofNetwork = true;
      if (!ofNetwork) continue;
      if (!header) out += Printf("Network %d\r\n", n.id);
      header = true;
      out += line + "\r\n";
      ++count;
    }
  }
  // A total given to SetMapLines replaces the count of lines actually listed.
  return out + Printf("Total=%d\r\nok\r\n", mapTotal_ >= 0 ? mapTotal_ : count);
}

std::string SimMonitorHost::Listing(const std::string& command) const {
  std::lock_guard lock(mutex_);
  // A listing the test set replaces all the generated text, its "Total=" and "ok" lines included.
  for (const auto& l : listings_)
    if (l.first == command) return l.second;
  std::string out;
  int total = 0;
  for (const SimMonitorNetwork& n : networks_) {
    // A gateway network prints "Network N Gateway"; any other is padded to 26 columns, then shows
    // the network it is reached from, the id of the unit with that ESN (0 if none, the last match
    // if several) and the ESN.
    if (command == "show nets") {
      if (n.viaNetwork == 0) {
        out += Printf("Network %d Gateway\r\n", n.id);
      } else {
        int viaId = 0;
        for (const SimMonitorUnit& u : units_)
          if (u.esn == n.viaEsn) viaId = u.id;
        std::string line = Printf("Network %d", n.id);
        line.resize(26, ' ');
        out += line + Printf("Net %-3d Unit %d ESN=%s Gateway\r\n", n.viaNetwork, viaId, n.viaEsn.c_str());
      }
      ++total;
      continue;
    }
    bool header = false;
    for (const SimMonitorUnit& u : units_) {
      if (u.network != n.id) continue;
      const std::string net = Printf("Net %-3d ", n.id);
      if (command == "show units") {
        std::string line = net + Printf("Unit %-3d FW=%d.%02d", u.id, u.fwMajor, u.fwMinor);
        if (u.via) line += Printf(" via %d", u.via);
        // Padding to at least 33 columns lines the ESN up when the line is short; a longer line is
        // left as it is.
        line.resize(std::max<std::size_t>(line.size(), 33), ' ');
        out += line + Printf("(%s) state=%d f=0000 d=0\r\n", u.esn.c_str(), u.state);
      } else if (command == "show cards") {
        out += net + Printf("Unit %-3d ESN=%s Cards", u.id, u.esn.c_str());
        // Eight card fields, the first after a space and the rest after '|'; fields 7 and 8 always
        // print 000 since a unit holds six.
        for (int k = 0; k < 8; ++k) out += Printf("%c%03d", k == 0 ? ' ' : '|', k < 6 ? u.cards[k] : 0);
        out += "\r\n";
      } else if (command == "show rssi" || command == "show vbatt" || command == "show temp") {
        // The network's header line comes only before its first unit.
        if (!header) out += Printf("Net %d\r\n", n.id);
        header = true;
        if (command == "show rssi")
          out += Printf("Unit %d ESN=%s RSSI = %d:%d (Age = 2 secs)\r\n", u.id, u.esn.c_str(), u.rssi1, u.rssi2);
        else if (command == "show vbatt")
          out += Printf("Unit %d ESN=%s Voltage = %s (Age = 2 secs)\r\n", u.id, u.esn.c_str(), u.voltage.c_str());
        else
          out += Printf("Unit %d ESN=%s temperature = %s (Age = 2 secs)\r\n", u.id, u.esn.c_str(),
                        u.temperature.c_str());
      } else if (command == "show di") {
        // One line per reading, but the total below still counts the unit once, even a unit with
        // no readings.
        for (const auto& [io, text] : u.dis)
          out += net + Printf("Unit %-3d ESN=%s digital input %s %s\r\n", u.id, u.esn.c_str(), io.c_str(), text.c_str());
      } else if (command == "show do") {
        for (const auto& [io, text] : u.dos)
          out += net + Printf("Unit %-3d ESN=%s digital output %s %s\r\n", u.id, u.esn.c_str(), io.c_str(), text.c_str());
      } else {
        // Any other command lists nothing and counts nothing, so it answers "Total=0".
        continue;
      }
      ++total;
    }
  }
  return out + Printf("Total=%d\r\nok\r\n", total);
}

RuleTable SimMonitorHost::Rules() {
  RuleTable t = HostRules();
  t.Add("global", "ok\r\n");
  t.AddFunction("show capture", SimRule::Match::Exact, [this](SimUnit&, const std::string&) { return CaptureListing(); });
  t.AddFunction("show map", SimRule::Match::Exact, [this](SimUnit&, const std::string&) { return MapListing(); });
  for (const char* command : {"show nets", "show units", "show cards", "show rssi", "show vbatt", "show temp", "show di",
                              "show do"})
    t.AddFunction(command, SimRule::Match::Exact, [this](SimUnit&, const std::string& line) { return Listing(line); });
  t.AddFunction("poll", SimRule::Match::Exact, [this](SimUnit&, const std::string&) {
    std::lock_guard lock(mutex_);
    // Every poll is counted, unanswered ones too.
    ++polls_;
    if (!sequence_.empty()) {
      const int answer = sequence_.back();
      sequence_.pop_back();
      // A negative answer gives an empty reply, leaving that poll unanswered.
      return answer < 0 ? std::string() : Printf("Pending=0x%04X\r\nok\r\n", answer);
    }
    const uint16_t mask = pending_;
    // The mask is reported once and then replaced: after SetPending(0x0003), the next poll reports
    // 0x0003 and later ones 0x0000.
    pending_ = pendingAfter_;
    return Printf("Pending=0x%04X\r\nok\r\n", mask);
  });
  // The capture commands are acknowledged on top of the monitor's own rules.
  return t.Merge(CaptureProgrammingRules());
}

RuleTable CaptureProgrammingRules() {
  RuleTable t;
  for (const char* command : {"host capture clear", "global", "ps map clear", "host set capture write"})
    t.Add(command, "ok\r\n");
  // Each of these prefixes acknowledges any line that starts with it, whatever values follow.
  for (const char* prefix : {"hss ", "hsn ", "hsu ", "hsc ", "hsm ", "ps map di ", "ps di=", "net ", "unit ", "di "})
    t.AddPrefix(prefix, "ok\r\n");
  return t;
}

}  // namespace testsupport
