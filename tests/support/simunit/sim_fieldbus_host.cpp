/*
 * Simulates a host's field-bus mapping tables and settings replies. Each interface keeps two
 * 128-entry tables, do and di, with two numbers per entry; map and clear writes change them
 * through Answer, Store sets them directly, and list requests render them through ListText and
 * Section in the chosen layout. The version decides whether the input section is listed and
 * whether show cfg carries the settings lines.
 */
#include "tests/support/simunit/sim_fieldbus_host.h"

#include <cstdio>
#include <cstdlib>

#include "platform/version_compare.h"

namespace testsupport {
namespace {

constexpr const char* kEnd = "\r\n";
const char* const kInterfaces[3] = {"w2s ps", "mbs map", "ivc map"};

// Padded cells end in blanks; trimming keeps trailing spaces off each line before its CR LF.
std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool StartsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

}  // namespace

void SimFieldbusHost::SetVersion(const std::string& v) { std::lock_guard l(mutex_); version_ = v; }
void SimFieldbusHost::SetCycle(int rtus) { std::lock_guard l(mutex_); cycle_ = rtus; }
void SimFieldbusHost::SetLayout(Layout layout) { std::lock_guard l(mutex_); layout_ = layout; }
void SimFieldbusHost::SetId(int id) { std::lock_guard l(mutex_); id_ = id; }
void SimFieldbusHost::SetCfgText(const std::string& afterId, std::vector<std::string> lines) {
  std::lock_guard l(mutex_);
  cfgAfterId_ = afterId;
  cfgLines_ = std::move(lines);
}
void SimFieldbusHost::SetModbusLines(std::vector<std::string> lines) { std::lock_guard l(mutex_); modbus_ = std::move(lines); }
void SimFieldbusHost::SetIvcLines(std::vector<std::string> lines) { std::lock_guard l(mutex_); ivc_ = std::move(lines); }
void SimFieldbusHost::SetMaxOffsets(int coil, int input) { std::lock_guard l(mutex_); maxCoil_ = coil; maxInput_ = input; }
void SimFieldbusHost::SetIvcMaxOffset(int maximum) { std::lock_guard l(mutex_); ivcMax_ = maximum; }
void SimFieldbusHost::SetRawList(const std::string& prefix, const std::string& reply) {
  std::lock_guard l(mutex_);
  rawList_[prefix] = reply;
}
void SimFieldbusHost::Refuse(const std::string& command) { std::lock_guard l(mutex_); refused_.insert(command); }

// An interface never written reads as an all-zero table; direction must be 0 or 1.
SimFieldbusHost::Table SimFieldbusHost::Stored(const std::string& prefix, int direction) const {
  std::lock_guard l(mutex_);
  const auto it = tables_.find(prefix);
  return it == tables_.end() ? Table{} : it->second[static_cast<std::size_t>(direction)];
}

// Creates the interface's entry if needed, with the other direction zero-filled.
void SimFieldbusHost::Store(const std::string& prefix, int direction, const Table& table) {
  std::lock_guard l(mutex_);
  tables_[prefix][static_cast<std::size_t>(direction)] = table;
}

int SimFieldbusHost::Clears(const std::string& command) const {
  std::lock_guard l(mutex_);
  const auto it = clears_.find(command);
  return it == clears_.end() ? 0 : it->second;
}

std::string SimFieldbusHost::Section(const Table& t) const {
  std::string out;
  char cell[32];
  // Mux rows hold eight entries and get no column header; narrow and wide rows hold ten under an
  // x0 to x9 header.
  const int perRow = layout_ == Layout::Mux ? 8 : 10;
  if (layout_ == Layout::Narrow) {
    out += "     ";
    for (int c = 0; c < 10; ++c) out += "  x" + std::to_string(c) + "   ";  // x9 seven after x8
    out = TrimRight(out) + kEnd;
  } else if (layout_ == Layout::Wide) {
    out += "";
    for (int c = 0; c < 10; ++c) out += "  x" + std::to_string(c) + "    ";  // x9 eight after x8
    out = TrimRight(out) + kEnd;
  }
  // Rows continue until cycle_ entries are shown: a cycle of 45 in the wide layout gives four full
  // rows of ten and a fifth row of five.
  for (int row = 0; row * perRow < cycle_; ++row) {
    std::string line;
    if (layout_ == Layout::Narrow) {
      std::snprintf(cell, sizeof cell, "%2d   ", row);
      line = cell;
    }
    for (int c = 0; c < perRow && row * perRow + c < cycle_; ++c) {
      const auto& v = t[static_cast<std::size_t>(row * perRow + c)];
      switch (layout_) {
        // Entry {1, 2} prints as "  1:  2 " in the wide layout, and as " 1  2  " after the row
        // number in the narrow one.
        case Layout::Narrow: std::snprintf(cell, sizeof cell, "%2d %2d  ", v[0], v[1]); break;
        case Layout::Wide: std::snprintf(cell, sizeof cell, "%3d:%3d ", v[0], v[1]); break;
        case Layout::Mux: std::snprintf(cell, sizeof cell, "%4d:%4d ", v[0], v[1]); break;
      }
      line += cell;
    }
    out += TrimRight(line) + kEnd;
  }
  return out;
}

std::string SimFieldbusHost::ListText(const std::string& prefix) const {
  const auto raw = rawList_.find(prefix);
  if (raw != rawList_.end()) return raw->second;
  const auto it = tables_.find(prefix);
  const std::array<Table, 2> t = it == tables_.end() ? std::array<Table, 2>{} : it->second;
  std::string out = std::string("Output Mappings") + kEnd + Section(t[0]);
  // The input section appears only when CompareVersions ranks version_ at or above v1.42.
  if (platform::CompareVersions(version_, "v1.42") >= 0) out += std::string("Input Mappings") + kEnd + Section(t[1]);
  return out + "ok" + kEnd;
}

std::string SimFieldbusHost::Answer(const std::string& line) {
  std::lock_guard l(mutex_);
  // A refused line answers error before anything else, reads included.
  if (refused_.count(line)) return std::string("error") + kEnd;
  for (const char* iface : kInterfaces) {
    const std::string p = iface;
    if (line == p + " list") return ListText(p);
  }
  if (line == "show cfg") {
    std::string out = "Corvane 2-Wire Host " + version_ + kEnd + " Id=" + std::to_string(id_) + cfgAfterId_ + kEnd;
    for (const std::string& c : cfgLines_) out += c + kEnd;
    // Below v1.18 the MODBUS and IVC settings lines follow the configuration lines in this reply.
    if (platform::CompareVersions(version_, "v1.18") < 0) {
      for (const std::string& m : modbus_) out += m + kEnd;
      for (const std::string& m : ivc_) out += m + kEnd;
    }
    return out + "ok" + kEnd;
  }
  if (line == "mbs show" || line == "ivc show") {
    std::string out;
    for (const std::string& m : line[0] == 'm' ? modbus_ : ivc_) out += m + kEnd;
    return out + "ok" + kEnd;
  }
  if (line == "mbs max offsets")
    return "max coil=" + std::to_string(maxCoil_) + " inp=" + std::to_string(maxInput_) + kEnd + "ok" + kEnd;
  if (line == "ivc max offset") return "max offset=" + std::to_string(ivcMax_) + kEnd + "ok" + kEnd;

  // Map writes: "<prefix> <word> do|di k,l = v" or "= b,r"; "... clear".
  for (const std::string p : {"w2s ps ", "mbs map ", "ivc map ", "ivc mux map "}) {
    if (!StartsWith(line, p)) continue;
    // Mux map writes land in the ivc map tables, so ivc map list shows them.
    const std::string key = p == "ivc mux map " ? "ivc map" : p.substr(0, p.size() - 1);
    const std::string rest = line.substr(p.size());
    const int direction = StartsWith(rest, "do ") ? 0 : StartsWith(rest, "di ") ? 1 : -1;
    // A line that is not a do or di write leaves the loop and is judged by the setups' check
    // below.
    if (direction < 0) break;  // a setting such as "mbs map on"
    // A clear is counted under its exact line, such as mbs map do clear, and zeroes only that
    // direction.
    if (rest.substr(3) == "clear") {
      ++clears_[line];
      tables_[key][static_cast<std::size_t>(direction)] = Table{};
      return std::string("ok") + kEnd;
    }
    int k = -1, ch = 0, a = 0, b = -1;
    // At least k, the channel and a must parse, with k in 0 to 127 and the channel 1 or 2.
    if (std::sscanf(rest.c_str() + 3, "%d,%d = %d,%d", &k, &ch, &a, &b) < 3 || k < 0 || k > 127 || ch < 1 || ch > 2)
      return std::string("error") + kEnd;
    // With b given, the entry stores a*1000+b: mbs map do 5,2 = 3,7 sets the second number of do
    // entry 5 to 3007, while mbs map do 5,1 = 42 stores 42.
    tables_[key][static_cast<std::size_t>(direction)][static_cast<std::size_t>(k)][static_cast<std::size_t>(ch - 1)] =
        b >= 0 ? a * 1000 + b : a;
    return std::string("ok") + kEnd;
  }
  // The setups' writes.
  if (StartsWith(line, "mbs ") || StartsWith(line, "ivc ") || StartsWith(line, "w2s Id = ") ||
      StartsWith(line, "host Id = "))
    return std::string("ok") + kEnd;
  return "?" + std::string(kEnd);
}

RuleTable SimFieldbusHost::Rules() {
  RuleTable t;
  // The w2s ps lines reach Answer through their own prefix; other w2s lines are not routed here.
  for (const char* prefix : {"show cfg", "mbs ", "ivc ", "w2s ps ", "w2s Id", "host Id"})
    t.AddFunction(prefix, SimRule::Match::Prefix, [this](SimUnit&, const std::string& line) { return Answer(line); });
  return t;
}

}  // namespace testsupport
