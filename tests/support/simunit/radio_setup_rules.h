#pragma once
// A radio and a surveyor as the setup dialogs talk to them: each keeps its
// settings, answers the reading commands from them and takes the
// programming commands, confirming what it took. Shared state, so a test
// reads what the unit holds after the exchange.
//
//   auto radio = std::make_shared<testsupport::SimRadioState>();
//   radio->frequency = 450000000;
//   testsupport::SimUnit unit(testsupport::SimDialect::Radio().With(testsupport::RadioSetupRules(radio)));
#include <cstdint>
#include <memory>
#include <string>

#include "tests/support/simunit/sim_unit.h"

namespace testsupport {

struct SimRadioState {
  enum class Kind { Base, Remote, TwoByTwo, Dcp, FirstGeneration };
  Kind kind = Kind::Remote;
  bool factoryFirmware = false;  // "!Unknown" to "batt"; TAB lines after "radio rx 2880"
  bool knowsFrequency = true;    // "!Unknown" to "set freq"
  uint32_t rangeMin = 400025000, rangeMax = 499975000;
  uint32_t frequency = 434750000;
  int power = 10, maxPower = 27;
  int netId = 1;
  int good = 115, warn = 100, low = 80, fail = 70;  // tenths of a volt
  int fire = 120, ocTest = 0, diAsap = 0;
  int outputOn = 30, whenIdle = 300;  // seconds
  int repAfter = 15, repOver = 20, repUnder = 20, diOver = 5;
  int busyAnswers = 0;  // "system busy, try again later" to the next programming commands
  std::string rxByte = "00";  // the hexadecimal byte of each receive-test line
};

RuleTable RadioSetupRules(std::shared_ptr<SimRadioState> radio);

struct SimSurveyorState {
  bool knowsFrequency = true;
  uint32_t rangeMin = 400025000, rangeMax = 499975000;
  uint32_t frequency = 434750000;
  int power = 10, maxPower = 27;
};
RuleTable SurveyorSetupRules(std::shared_ptr<SimSurveyorState> surveyor);

}  // namespace testsupport
