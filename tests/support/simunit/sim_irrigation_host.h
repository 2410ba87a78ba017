#pragma once
// An irrigation host (the Kestrum unit) that keeps up to 16 sequences and
// answers the "irrigate" commands in the token shapes the sequence editor
// reads: "irrigate seq list", "irrigate seq show n" (weekday and every-n-days
// forms, cyclic and start-time forms, named and unnamed valve lines), the
// write commands with one line each, "irrigate seq del n" and
// "irrigate seq abort". What is written is kept, so a second reading shows
// it.
//
//   testsupport::SimIrrigationHost host;
//   host.Store(3, testsupport::SimSequence{...});
//   testsupport::SimUnit unit(testsupport::IrrigationHostDialect(host));
//
// The unit's thread calls the host: the host must outlive the unit.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/simunit/sim_dialect.h"

namespace testsupport {

struct SimValveLine {
  std::string name;  // "" shows the line without a name (",,")
  int net = 0, unit = 0, output = 0, water = 0, fertiliser = 0;
};

struct SimSequence {
  std::string startDate = "01/01", endDate = "31/12";  // as the host prints them
  std::vector<std::string> weekdays;                    // "Mon" ...; used when interval is 0
  int interval = 0;                                     // every n days when not 0
  // Cyclic when startTimes is empty: start, period, repeats.
  std::string cycleStart = "00:00", period = "01:00";
  int repeats = 5;
  std::vector<std::string> startTimes;  // "06:00" ...
  std::vector<SimValveLine> valves;
};

class SimIrrigationHost {
public:
  void Store(int number, const SimSequence& sequence);
  std::optional<SimSequence> Stored(int number) const;
  std::vector<int> Numbers() const;
  // The reply to "irrigate seq show n" is this text instead (lines CR LF).
  void SetRawShow(int number, const std::string& reply);
  // "irrigate seq write" answers an error line and keeps nothing.
  void RefuseWrites(bool refuse);
  // The next "irrigate seq write n" of this number goes unanswered and is
  // not kept, as when the host stops talking in the middle of an update.
  void SilenceNextWrite(int number);
  int Aborts() const;
  // The "irrigate" commands answered by this host.
  RuleTable Rules();

  // "irrigate seq show n" as this host prints a sequence.
  static std::string ShowText(const SimSequence& sequence);

private:
  std::string Answer(const std::string& line);

  mutable std::mutex mutex_;
  std::map<int, SimSequence> sequences_;
  std::map<int, std::string> rawShow_;
  SimSequence pending_;
  bool refuseWrites_ = false;
  int silentWrite_ = -1;
  int aborts_ = 0;
};

// The Kestrum unit ("show cfg" answers its version) with this host's
// irrigation commands.
SimDialect IrrigationHostDialect(SimIrrigationHost& host, const std::string& version = "K2.04");

}  // namespace testsupport
