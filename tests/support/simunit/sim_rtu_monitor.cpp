/*
 * Wraps a SimUnit that answers two-wire RTU rules, the caller's identity rules and its own status
 * rules. "qqq", "status 0" and "status" go through Answer, which while busy replies "error" and
 * arms a byte poll; the echo filter then answers one lone 'q' with "error" and counts it, and
 * "q00" clears both flags. The status lambdas lock and then call Answer, which locks again, so the
 * mutex is recursive.
 */
#include "tests/support/simunit/sim_rtu_monitor.h"

#include <algorithm>

#include "tests/support/simunit/sim_dialect.h"

namespace testsupport {

SimRtuMonitor::SimRtuMonitor(const RuleTable& identity) {
  RuleTable t = TwoWireRtuRules();
  t.Merge(identity);
  t.AddFunction("qqq", SimRule::Match::Exact, [this](SimUnit&, const std::string&) { return Answer("??\r\n"); });
  t.AddFunction("status 0", SimRule::Match::Exact, [this](SimUnit&, const std::string&) {
    std::lock_guard lock(lock_);
    return Answer(status_ + "\r\n");
  });
  t.AddFunction("status", SimRule::Match::Exact, [this](SimUnit&, const std::string&) {
    std::lock_guard lock(lock_);
    return Answer(outputs_ + "\r\n" + inputs_ + "\r\n??\r\n");
  });
  // The byte polls stay in the unit's line, so "q00" arrives behind them.
  t.AddFunction("q00", SimRule::Match::Contains, [this](SimUnit&, const std::string&) {
    std::lock_guard lock(lock_);
    busy_ = false;
    answerByte_ = false;
    return std::string("ok\r\n");
  });
  // Output commands get an empty reply.
  t.AddPrefix("out ", "");
  unit_ = std::make_unique<SimUnit>(SimDialect::TwoWireRtu().With(t));
  // Runs for each echoed character; returning the character echoes it as usual.
  unit_->SetEchoFilter([this](char c, const std::string& lineSoFar) {
    std::lock_guard lock(lock_);
    // True for an empty line, so a 'q' arriving first qualifies.
    const bool onlyQs = std::all_of(lineSoFar.begin(), lineSoFar.end(), [](char q) { return q == 'q'; });
    // answerByte_ is cleared, so one "error" arms only one byte poll.
    if (c == 'q' && answerByte_ && onlyQs) {
      answerByte_ = false;
      ++bytePolls_;
      return std::string("error\r\n");
    }
    return std::string(1, c);
  });
}

std::string SimRtuMonitor::Answer(const std::string& reply) {
  std::lock_guard lock(lock_);
  // Busy stays set until "q00", so every text poll meanwhile answers "error".
  if (!busy_) return reply;
  answerByte_ = true;
  return "error\r\n";
}

void SimRtuMonitor::SetStatusLine(const std::string& line) {
  std::lock_guard lock(lock_);
  status_ = line;
}

void SimRtuMonitor::SetX8Lines(const std::string& outputs, const std::string& inputs) {
  std::lock_guard lock(lock_);
  outputs_ = outputs;
  inputs_ = inputs;
}

void SimRtuMonitor::SetBusy() {
  std::lock_guard lock(lock_);
  busy_ = true;
}

bool SimRtuMonitor::Busy() const {
  std::lock_guard lock(lock_);
  return busy_;
}

int SimRtuMonitor::BytePollsAnswered() const {
  std::lock_guard lock(lock_);
  return bytePolls_;
}

}  // namespace testsupport
