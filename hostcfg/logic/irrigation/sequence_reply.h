#pragma once
// The reader of a host's answer to "irrigate seq show n", one line at a
// time: season, day method, valve lines, time method, each filled only as
// far as the line's tokens match (the rest of a block being read stays 0).
// Valve lines are merged into the editor's valve list by net, unit and
// output. A reply holds room for 16 valves and three start times: further
// lines are ignored and noted.
#include <string>
#include <vector>

#include "hostcfg/logic/irrigation/sequence_record.h"

namespace hostcfg {

class SequenceReplyReader {
public:
  SequenceReplyReader(int number, std::vector<IrrigationValve>& valves);

  // Takes the next line of the reply; false when the reply was already
  // complete (the line is not part of it). Blank lines, such as the end of
  // the echoed command, carry no tokens and are skipped.
  bool Take(const std::string& line);
  bool Complete() const { return stage_ == Stage::Done; }

  const SequenceBlock& Block() const { return block_; }
  // What was ignored ("sequence 3: valve line 17 ignored"), for the log.
  const std::vector<std::string>& Notes() const { return notes_; }
  // Valves (list indexes) this reply names differently or with other
  // durations than the list already holds.
  const std::vector<int>& Disagreements() const { return disagreements_; }

private:
  enum class Stage { StartDate, EndDate, DayMethod, Weekdays, Skip1, Skip2, Valves, TimeMethod, StartTimes, Period,
                     Repeats, Last, Done };
  void TakeValve(const std::string& line);

  int number_;
  std::vector<IrrigationValve>& valves_;
  SequenceBlock block_;
  Stage stage_ = Stage::StartDate;
  int valveLines_ = 0;
  int startLines_ = 0;
  std::vector<std::string> notes_;
  std::vector<int> disagreements_;
};

}  // namespace hostcfg
