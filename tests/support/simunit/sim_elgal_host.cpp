/*
 * Simulates an Elgal controller's card slots and point settings behind one of three host flavours.
 * Rules registers Answer as a prefix rule per command family; Answer decodes each line under the
 * mutex and either lists state or writes it into kinds_, points_, ctrl_, mux_ or apps_, so a later
 * listing shows it. Listings are built from kLayouts through PointNames. Once the RefuseFrom
 * command has arrived, card and point writes stop being stored and answer an error line.
 */
#include "tests/support/simunit/sim_elgal_host.h"

#include "tests/support/simunit/identification_rules.h"

#include <cstdlib>

namespace testsupport {

namespace {

constexpr const char* kEnd = "\r\n";

// One card kind: for each of the three groups, how many points a unit has and the group's listing
// name, plus how many units the card carries; a null group name goes with a zero count.
struct KindLayout {
  const char* name;
  int counts[3];
  const char* groups[3];
  int units;
};

const KindLayout kLayouts[] = {
    {"empty", {0, 0, 0}, {nullptr, nullptr, nullptr}, 0},
    {"digital", {16, 8, 0}, {"relay", "din", nullptr}, 1},
    {"digital24", {24, 0, 0}, {"relay24", nullptr, nullptr}, 1},
    {"analog", {0, 0, 16}, {nullptr, nullptr, "ain"}, 1},
    {"crtu", {2, 4, 2}, {"rtudo", "rtudi", "rtuai"}, 64},
};

// Unknown kinds give nullptr, which makes PointNames return no names, so such a card lists only
// its closing lines.
const KindLayout* Layout(const std::string& kind) {
  for (const KindLayout& l : kLayouts)
    if (kind == l.name) return &l;
  return nullptr;
}

// The rest of the line after prefix, or nothing when the line does not start with it; a line
// shorter than the prefix never matches.
std::optional<std::string> After(const std::string& line, const std::string& prefix) {
  if (line.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  return line.substr(prefix.size());
}

}  // namespace

SimElgalHost::SimElgalHost(Flavour flavour) : flavour_(flavour) {
  kinds_.fill("empty");
  banner_ = flavour == Flavour::Kestrum   ? "Version K2.04"
            : flavour == Flavour::Radio ? "769 Tavix Radio Host v1.90"
                                        : "Corvane 2-Wire Host v1.50";
}

void SimElgalHost::SetCard(int slot, const std::string& kind) {
  std::lock_guard l(mutex_);
  kinds_.at(static_cast<std::size_t>(slot)) = kind;
}

std::string SimElgalHost::Card(int slot) const {
  std::lock_guard l(mutex_);
  return kinds_.at(static_cast<std::size_t>(slot));
}

void SimElgalHost::SetPoint(const std::string& name, const std::string& setting) {
  std::lock_guard l(mutex_);
  points_[name] = setting;
}

std::optional<std::string> SimElgalHost::Point(const std::string& name) const {
  std::lock_guard l(mutex_);
  auto it = points_.find(name);
  if (it == points_.end()) return std::nullopt;
  return it->second;
}

void SimElgalHost::SetRawCardList(const std::string& reply) {
  std::lock_guard l(mutex_);
  rawList_ = reply;
}

void SimElgalHost::SetRawSlot(int slot, const std::string& reply) {
  std::lock_guard l(mutex_);
  rawSlots_[slot] = reply;
}

void SimElgalHost::SilenceSlot(int slot) {
  std::lock_guard l(mutex_);
  silent_[slot] = true;
}

std::vector<std::string> SimElgalHost::PointNames(int slot, const std::string& kind) const {
  std::vector<std::string> names;
  const KindLayout* l = Layout(kind);
  if (!l) return names;
  // Radio and two-wire hosts keep no analog points.
  const bool analog = flavour_ == Flavour::Kestrum;
  // Names run unit by unit, then group, then index: a crtu card in slot 1 of a two-wire host lists
  // rtudo 1-0-0, rtudo 1-0-1, rtudi 1-0-0 to 1-0-3, then unit 1, 384 names in all.
  for (int u = 0; u < l->units; ++u)
    for (int g = 0; g < 3; ++g) {
      if (g == 2 && !analog) continue;
      for (int i = 0; i < l->counts[g]; ++i) {
        std::string name = std::string(l->groups[g]) + " " + std::to_string(slot) + "-";
        if (l->units > 1) name += std::to_string(u) + "-";
        names.push_back(name + std::to_string(i));
      }
    }
  return names;
}

// Reads points_ without taking the lock; it is reached only through Answer, which holds it. Points
// never written read 0:0:0.
std::string SimElgalHost::Setting(const std::string& name) const {
  auto it = points_.find(name);
  return it == points_.end() ? "0:0:0" : it->second;
}

std::string SimElgalHost::SlotListing(int slot, int unit) const {
  std::string t;
  const std::string kind = kinds_[static_cast<std::size_t>(slot)];
  if (flavour_ == Flavour::Kestrum) t += "card " + std::to_string(slot) + " is " + kind + kEnd;
  // The leading space in the filter keeps unit 5 of slot 1 (1-5-) from also matching 1-15-.
  const std::string unitPart = unit >= 0 ? std::to_string(slot) + "-" + std::to_string(unit) + "-" : "";
  for (const std::string& name : PointNames(slot, kind))
    if (unit < 0 || name.find(" " + unitPart) != std::string::npos) t += name + " = " + Setting(name) + kEnd;
  return t + "ok" + kEnd;
}

std::string SimElgalHost::Answer(const std::string& line) {
  std::lock_guard l(mutex_);
  const bool kestrum = flavour_ == Flavour::Kestrum;
  // The refusing state is set before the line is handled, so a refused write already answers an
  // error itself, and nothing clears the state again.
  if (!refuse_.empty() && line == refuse_) refusing_ = true;
  if (line == "show cfg") {
    if (kestrum) return banner_ + kEnd + KestrumClockLines() + "apps = " + apps_ + kEnd + "ok" + kEnd;
    return banner_ + kEnd + "Id=1 ctrl=" + ctrl_ + kEnd + "cycle=40" + kEnd + "ok" + kEnd;
  }
  if (line == "ivc show") return std::string("ivc cfg") + kEnd + "mux=" + (mux_ ? "on" : "off") + kEnd + "ok" + kEnd;
  if (!kestrum && line == "elgal card list") {
    if (rawList_) return *rawList_;
    std::string t;
    for (int s = 0; s < 8; ++s) t += "card " + std::to_string(s) + " " + kinds_[static_cast<std::size_t>(s)] + kEnd;
    return t + "ok" + kEnd;
  }
  auto slotListing = [&](int slot, int unit) -> std::string {
    // Slots outside 0 to 7 and silenced slots get no reply at all; silencing wins over a raw
    // reply.
    if (slot < 0 || slot > 7 || silent_[slot]) return "";
    if (rawSlots_.count(slot)) return rawSlots_[slot];
    return SlotListing(slot, unit);
  };
  if (auto n = After(line, kestrum ? "show card " : "elgal show card ")) return slotListing(std::atoi(n->c_str()), -1);
  if (auto n = After(line, "elgal show crtu ")) {
    const std::size_t dash = n->find('-');
    if (dash == std::string::npos) return std::string("error") + kEnd;
    return slotListing(std::atoi(n->c_str()), std::atoi(n->c_str() + dash + 1));
  }
  if (line == "elgal dbg = 0") return std::string("ok") + kEnd;
  const std::string reply = refusing_ ? std::string("error") + kEnd : std::string("ok") + kEnd;
  // Enable states: the host takes them silently; a Kestrum unit restarts.
  if (auto v = After(line, "host ctrl = ")) { ctrl_ = *v; return ""; }
  if (auto v = After(line, "w2s ctrl = ")) { ctrl_ = *v; return ""; }
  if (line == "ivc mux = 0") { mux_ = false; return ""; }
  if (kestrum && (line == "set elgal 1" || line == "set elgal 0" || line == "set sentek 0")) {
    if (line == "set sentek 0") apps_ = "irrigate elgal";
    else ctrl_ = line == "set elgal 1" ? "elgal" : "ps";
    return std::string("restarting") + kEnd + "Kestrum" + kEnd + "lcd_init" + kEnd;
  }
  if (kestrum && line == "elgal write") {
    ++elgalWrites_;
    return reply;
  }
  // Card kinds: "elgal card N kind" or "set kind N".
  if (auto v = After(line, "elgal card "); v && !kestrum) {
    const int slot = std::atoi(v->c_str());
    const std::size_t blank = v->find(' ');
    // The kind is the text after the first blank following the slot, so elgal card 1 crtu stores
    // crtu; an out-of-range slot or refusing still answers reply but stores nothing.
    if (slot >= 0 && slot < 8 && blank != std::string::npos && !refusing_) kinds_[static_cast<std::size_t>(slot)] = v->substr(blank + 1);
    return reply;
  }
  if (kestrum) {
    for (const KindLayout& k : kLayouts)
      if (auto v = After(line, std::string("set ") + k.name + " ")) {
        const int slot = std::atoi(v->c_str());
        if (slot >= 0 && slot < 8 && !refusing_) kinds_[static_cast<std::size_t>(slot)] = k.name;
        return reply;
      }
  }
  // Point writes: "<prefix> <group> <slot>-[<unit>-]<index> = k:u:p".
  if (auto v = After(line, kestrum ? "set " : "elgal ")) {
    const std::size_t eq = v->find(" = ");
    if (eq != std::string::npos) {
      // The key is everything between the prefix and " = ", so elgal relay 3-5 = 1:0:2 stores
      // 1:0:2 under relay 3-5, the name a listing uses.
      if (!refusing_) points_[v->substr(0, eq)] = v->substr(eq + 3);
      return reply;
    }
  }
  return std::string("unknown command") + kEnd + "ok" + kEnd;
}

RuleTable SimElgalHost::Rules() {
  RuleTable t;
  auto answer = [this](SimUnit&, const std::string& line) { return Answer(line); };
  // The elgal prefix also carries the card list, the show card requests and the card writes of the
  // two host flavours, and set carries every Kestrum write.
  for (const char* prefix : {"show cfg", "ivc show", "elgal ", "show card ", "host ctrl", "w2s ctrl", "ivc mux", "set "}) {
    // A radio host's "show cfg" is its identification's, "ctrl=" and all.
    if (flavour_ == Flavour::Radio && std::string(prefix) == "show cfg") continue;
    t.AddFunction(prefix, SimRule::Match::Prefix, answer);
  }
  return t;
}

}  // namespace testsupport
