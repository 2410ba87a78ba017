#pragma once
// A two-wire host under its monitors: the RTUs of its cycle with their
// presence, output flags and input counters ("w2s list" ten 7-character
// entries a line, "w2s di list" 8-character entries on one line, each ending
// "Total=" and "ok"), "show cfg" with "cycle=", "show capture" and
// "w2s capture", "ivc show", "w2s ctrl = test" and "w2s do u,o = s", and the
// cable measurements ("show adc", "show adcstats", "show trip",
// "show errors") with "man hold = n" changing the current it reports.
//
//   testsupport::SimTwoWireHost host;
//   host.SetOnline(5, true);
//   testsupport::SimUnit unit(SimDialect::TwoWireHost().With(host.Rules()));
//
// The unit's thread calls the host: the host must outlive the unit.
#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/simunit/sim_unit.h"

namespace testsupport {

class SimTwoWireHost {
public:
  struct Rtu {
    bool online = false;
    char out1 = ' ', out2 = ' ';  // '*', '_', '-' or ' '
    int di1 = 0, di2 = 0;         // 4-bit change counters
    bool captured = false;
  };

  void SetVersion(const std::string& version);  // "v1.50"
  void SetCycle(int units);                     // the "cycle=" of "show cfg"
  void SetControlWord(const std::string& ctrl); // "ivc", "ps", "mbs" ...
  void SetOnline(int id, bool online);
  void SetRtu(int id, const Rtu& rtu);
  Rtu GetRtu(int id) const;
  void SetCaptured(int id, bool captured);
  // "w2s list" (0) or "w2s di list" (1) answers this text instead.
  void SetRawList(int list, const std::string& reply);
  // After `n` more list replies the host falls silent for lists.
  void SilenceListsAfter(int n);
  void SetIvcLines(std::vector<std::string> lines);
  // "w2s capture" answers nothing (the PC's wait times out).
  void SetCaptureSilent(bool silent);

  // Measurements. The filtered current is the current of the held output
  // state ("man hold = n"; 0 normal).
  void SetAdc(int vOut, int vSnsAvg, int vinSns);
  void SetHoldCurrents(std::array<int, 4> currents);
  void SetPeak(int peak);
  void SetTrip(int average, int state, bool tripped, int trip, int period);
  void SetTripLine(const std::string& line);  // used as it is
  void SetErrors(int bits);
  int Hold() const;

  RuleTable Rules();

private:
  std::string ListReply(int list);
  std::string Capture() const;

  mutable std::mutex mutex_;
  std::string version_ = "v1.50";
  std::string ctrl_ = "ivc";
  int cycle_ = 128;
  std::array<Rtu, 128> rtus_{};
  std::array<std::string, 2> rawList_;
  int listsLeft_ = -1;
  std::vector<std::string> ivcLines_ = {"ivc speed=19.2", "ivc mapping=on"};
  bool captureSilent_ = false;
  int vOut_ = 24500, vSnsAvg_ = 120, vinSns_ = 26100;
  std::array<int, 4> holdCurrents_ = {120, 3, 118, 121};
  int peak_ = 140;
  int tripAverage_ = 120, tripState_ = 0, trip_ = 500, period_ = 20;
  bool tripped_ = false;
  std::string tripLine_;
  int errors_ = 0;
  int hold_ = 0;
};

}  // namespace testsupport
