#pragma once
// A two-wire RTU as its monitors see it: "qqq" answers "??", "status 0" the
// plain RTU's "St=" line, "status" the RTUx8's "StO:" and "StI:" lines.
// While busy it answers those with "error" and then a single byte 'q' with
// "error" again; "q00" brings it back to text commands. Output commands
// ("\rout ...") arrive as a CR, then the command.
#include <memory>
#include <mutex>
#include <string>

#include "tests/support/simunit/sim_unit.h"

namespace testsupport {

class SimRtuMonitor {
public:
  // `identity`: rules it answers besides, such as its id line.
  explicit SimRtuMonitor(const RuleTable& identity = {});
  SimUnit& Unit() { return *unit_; }

  void SetStatusLine(const std::string& line);  // the plain RTU's, "St=..."
  void SetX8Lines(const std::string& outputs, const std::string& inputs);
  // Answers the next text poll (or the opening "qqq") with "error".
  void SetBusy();
  bool Busy() const;
  // The single bytes it answered.
  int BytePollsAnswered() const;

private:
  std::string Answer(const std::string& reply);

  mutable std::recursive_mutex lock_;
  std::string status_ = "St=0,0,0,0000,00";
  std::string outputs_ = "StO:0,0,0,0,0 0,0,0,0";
  std::string inputs_ = "StI:0,0,0,0,0,0,0,0";
  bool busy_ = false;
  bool answerByte_ = false;  // the unit said "error"; its next 'q' is a byte poll
  int bytePolls_ = 0;
  // Last, so it goes first: its thread answers from the state above.
  std::unique_ptr<SimUnit> unit_;
};

}  // namespace testsupport
