/*
 * Simulates a two-wire host with 128 RTU slots, list and capture state and cable readings. The
 * lambdas from Rules lock the mutex and format replies from that state; ListReply and Capture rely
 * on the caller holding it, and the test's setters take the same lock. "w2s do" and "w2s capture"
 * change RTU slots, and "man hold = n" picks which of four hold currents "show adcstats" and "show
 * trip" report.
 */
#include "tests/support/simunit/sim_two_wire_host.h"

#include <cstdio>
#include <cstdlib>

namespace testsupport {

void SimTwoWireHost::SetVersion(const std::string& version) {
  std::lock_guard<std::mutex> hold(mutex_);
  version_ = version;
}
void SimTwoWireHost::SetCycle(int units) {
  std::lock_guard<std::mutex> hold(mutex_);
  cycle_ = units;
}
void SimTwoWireHost::SetControlWord(const std::string& ctrl) {
  std::lock_guard<std::mutex> hold(mutex_);
  ctrl_ = ctrl;
}
// at() throws std::out_of_range for an id outside 0..127.
void SimTwoWireHost::SetOnline(int id, bool online) {
  std::lock_guard<std::mutex> hold(mutex_);
  rtus_.at(static_cast<std::size_t>(id)).online = online;
}
void SimTwoWireHost::SetRtu(int id, const Rtu& rtu) {
  std::lock_guard<std::mutex> hold(mutex_);
  rtus_.at(static_cast<std::size_t>(id)) = rtu;
}
SimTwoWireHost::Rtu SimTwoWireHost::GetRtu(int id) const {
  std::lock_guard<std::mutex> hold(mutex_);
  return rtus_.at(static_cast<std::size_t>(id));
}
void SimTwoWireHost::SetCaptured(int id, bool captured) {
  std::lock_guard<std::mutex> hold(mutex_);
  rtus_.at(static_cast<std::size_t>(id)).captured = captured;
}
// list must be 0 or 1; an empty string goes back to the generated list.
void SimTwoWireHost::SetRawList(int list, const std::string& reply) {
  std::lock_guard<std::mutex> hold(mutex_);
  rawList_.at(static_cast<std::size_t>(list)) = reply;
}
// -1 never silences, 0 silences at once; both lists share the count, so n=2 allows two replies of
// either kind.
void SimTwoWireHost::SilenceListsAfter(int n) {
  std::lock_guard<std::mutex> hold(mutex_);
  listsLeft_ = n;
}
void SimTwoWireHost::SetIvcLines(std::vector<std::string> lines) {
  std::lock_guard<std::mutex> hold(mutex_);
  ivcLines_ = std::move(lines);
}
void SimTwoWireHost::SetCaptureSilent(bool silent) {
  std::lock_guard<std::mutex> hold(mutex_);
  captureSilent_ = silent;
}
void SimTwoWireHost::SetAdc(int vOut, int vSnsAvg, int vinSns) {
  std::lock_guard<std::mutex> hold(mutex_);
  vOut_ = vOut;
  vSnsAvg_ = vSnsAvg;
  vinSns_ = vinSns;
}
void SimTwoWireHost::SetHoldCurrents(std::array<int, 4> currents) {
  std::lock_guard<std::mutex> hold(mutex_);
  holdCurrents_ = currents;
}
void SimTwoWireHost::SetPeak(int peak) {
  std::lock_guard<std::mutex> hold(mutex_);
  peak_ = peak;
}
void SimTwoWireHost::SetTrip(int average, int state, bool tripped, int trip, int period) {
  std::lock_guard<std::mutex> hold(mutex_);
  tripAverage_ = average;
  tripState_ = state;
  tripped_ = tripped;
  trip_ = trip;
  period_ = period;
}
void SimTwoWireHost::SetTripLine(const std::string& line) {
  std::lock_guard<std::mutex> hold(mutex_);
  tripLine_ = line;
}
void SimTwoWireHost::SetErrors(int bits) {
  std::lock_guard<std::mutex> hold(mutex_);
  errors_ = bits;
}
int SimTwoWireHost::Hold() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return hold_;
}

// Runs under the caller's lock.
std::string SimTwoWireHost::ListReply(int list) {
  if (listsLeft_ == 0) return "";
  if (listsLeft_ > 0) --listsLeft_;
  // The count is taken before this, so raw replies use up list replies too.
  if (!rawList_[static_cast<std::size_t>(list)].empty()) return rawList_[static_cast<std::size_t>(list)];
  std::string out, line;
  int present = 0;
  // Capped at the 128 slots; cycle 40 lists ids 0..39.
  const int count = cycle_ < 128 ? cycle_ : 128;
  for (int id = 0; id < count; ++id) {
    const Rtu& r = rtus_[static_cast<std::size_t>(id)];
    char entry[16];
    if (list == 0) {
      // Seven characters: id 5 online with out1 '*' and out2 ' ' gives "[  5*  ".
      if (r.online) std::snprintf(entry, sizeof entry, "[%3d%c%c ", id, r.out1, r.out2);
      else std::snprintf(entry, sizeof entry, "[      ");
    } else {
      // Eight characters, one hex digit per counter: di1 3 and di2 10 give "[  5 3A ".
      if (r.online) std::snprintf(entry, sizeof entry, "[%3d %X%X ", id, r.di1 & 0xF, r.di2 & 0xF);
      else std::snprintf(entry, sizeof entry, "[       ");
    }
    // Counts online RTUs within the cycle only.
    present += r.online ? 1 : 0;
    line += entry;
    // A line break after every tenth id and after the last, so cycle 25 gives lines of 10, 10 and
    // 5 entries.
    if (list == 0 && (id % 10 == 9 || id + 1 == count)) {
      out += line + "\r\n";
      line.clear();
    }
  }
  // The input list puts every entry on one line.
  if (list == 1) out += line + "\r\n";
  return out + "Total=" + std::to_string(present) + "\r\nok\r\n";
}

// Covers all 128 slots regardless of cycle: bit b of group g is id 8g+b, so ids 0 and 3 captured
// start the line "C09 ".
std::string SimTwoWireHost::Capture() const {
  std::string line = "C";
  for (int g = 0; g < 16; ++g) {
    int bits = 0;
    for (int b = 0; b < 8; ++b)
      if (rtus_[static_cast<std::size_t>(8 * g + b)].captured) bits |= 1 << b;
    char group[8];
    std::snprintf(group, sizeof group, "%02X ", bits);
    line += group;
  }
  return "Capture:\r\n" + line + "\r\nok\r\n";
}

RuleTable SimTwoWireHost::Rules() {
  RuleTable t;
  t.AddFunction("w2s list", SimRule::Match::Exact, [this](SimUnit&, const std::string&) {
    std::lock_guard<std::mutex> hold(mutex_);
    return ListReply(0);
  });
  t.AddFunction("w2s di list", SimRule::Match::Exact, [this](SimUnit&, const std::string&) {
    std::lock_guard<std::mutex> hold(mutex_);
    return ListReply(1);
  });
  t.AddFunction("show cfg", SimRule::Match::Exact, [this](SimUnit&, const std::string&) {
    std::lock_guard<std::mutex> hold(mutex_);
    return "Corvane 2-Wire Host " + version_ + "\r\nId=1 ctrl=" + ctrl_ + "\r\ncycle=" + std::to_string(cycle_) +
           "\r\nok\r\n";
  });
  t.AddFunction("show capture", SimRule::Match::Exact, [this](SimUnit&, const std::string&) {
    std::lock_guard<std::mutex> hold(mutex_);
    return Capture();
  });
  t.AddFunction("w2s capture", SimRule::Match::Exact, [this](SimUnit&, const std::string&) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Answers nothing and leaves the captured flags unchanged.
    if (captureSilent_) return std::string();
    // Every slot, including those beyond the cycle, becomes captured exactly when online.
    for (Rtu& r : rtus_) r.captured = r.online;
    return std::string("Capturing\r\nok\r\n");
  });
  t.AddFunction("ivc show", SimRule::Match::Exact, [this](SimUnit&, const std::string&) {
    std::lock_guard<std::mutex> hold(mutex_);
    std::string out;
    for (const std::string& l : ivcLines_) out += l + "\r\n";
    return out + "ok\r\n";
  });
  t.Add("w2s ctrl = test", "ok\r\n");
  t.AddFunction("w2s do ", SimRule::Match::Prefix, [this](SimUnit&, const std::string& line) {
    int unit = 0, output = 0, state = 0;
    // All three numbers must parse and the unit must be in 0..127 before the slot is indexed; "w2s
    // do 5,1 = 1" sets out1 of id 5 to '*'.
    if (std::sscanf(line.c_str(), "w2s do %d,%d = %d", &unit, &output, &state) != 3 || unit < 0 || unit > 127)
      return std::string("error\r\n");
    std::lock_guard<std::mutex> hold(mutex_);
    Rtu& r = rtus_[static_cast<std::size_t>(unit)];
    (output == 1 ? r.out1 : r.out2) = state ? '*' : ' ';
    return std::string("ok\r\n");
  });
  t.AddFunction("man hold = ", SimRule::Match::Prefix, [this](SimUnit&, const std::string& line) {
    std::lock_guard<std::mutex> hold(mutex_);
    // 11 is the length of "man hold = "; "& 3" keeps the value in 0..3, the index range of
    // holdCurrents_, so 6 becomes 2.
    hold_ = std::atoi(line.c_str() + 11) & 3;
    return std::string("ok\r\n");
  });
  t.AddFunction("show adc", SimRule::Match::Exact, [this](SimUnit&, const std::string&) {
    std::lock_guard<std::mutex> hold(mutex_);
    return "v_out=" + std::to_string(vOut_) + " v_sns:Avg=" + std::to_string(vSnsAvg_) +
           " vin_sns=" + std::to_string(vinSns_) + "\r\nok\r\n";
  });
  t.AddFunction("show adcstats", SimRule::Match::Exact, [this](SimUnit&, const std::string&) {
    std::lock_guard<std::mutex> hold(mutex_);
    return "v_sns:filtered=" + std::to_string(holdCurrents_[static_cast<std::size_t>(hold_)]) +
           " v_sns:peak=" + std::to_string(peak_) + "\r\nok\r\n";
  });
  t.AddFunction("show trip", SimRule::Match::Exact, [this](SimUnit&, const std::string&) {
    std::lock_guard<std::mutex> hold(mutex_);
    // A trip line that is set replaces the whole generated reply.
    if (!tripLine_.empty()) return tripLine_ + "\r\nok\r\n";
    // A nonzero hold replaces the state field: with defaults and hold 2 the reply is "ave
    // current=120 (118,2) trip=500 period=20".
    const int state = hold_ != 0 ? hold_ : tripState_;
    return std::string(tripped_ ? "Tripped " : "") + "ave current=" + std::to_string(tripAverage_) + " (" +
           std::to_string(holdCurrents_[static_cast<std::size_t>(hold_)]) + "," + std::to_string(state) +
           ") trip=" + std::to_string(trip_) + " period=" + std::to_string(period_) + "\r\nok\r\n";
  });
  t.AddFunction("show errors", SimRule::Match::Exact, [this](SimUnit&, const std::string&) {
    std::lock_guard<std::mutex> hold(mutex_);
    return "ShortCct=" + std::to_string(errors_) + "\r\nok\r\n";
  });
  return t;
}

}  // namespace testsupport
