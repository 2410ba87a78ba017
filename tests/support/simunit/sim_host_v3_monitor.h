#pragma once
// A Tavix Host v3 as its DCP monitor sees it: "poll" answers
// "Pending=0x%04X Mem=%d" (or nothing, for a host that falls silent), the
// monitor-mode commands are taken quietly, the structure listings answer
// from texts the test sets, the base's direct reads ("net 1", "unit n",
// then "cycle get" and its siblings) answer "has cycle" and the rest, and
// binary frames go both ways: unit frames from the program are
// acknowledged with 0xAC (unless told not to), tasks (host packets of type
// 153) are answered with the outcome the test chose, and the test sends
// frames of its own with SendFrame. It keeps no capture: a capture request
// (0xB4) is answered "Err042", and "show tvz" lists no archives.
//
//   testsupport::SimHostV3Monitor host;  // first: the unit's thread reads it
//   testsupport::SimUnit unit(testsupport::HostRules());
//   host.SetListing("show units", "Net 1 Unit 1 FW=3.29 state=129 ESN=...\r\n");
//   host.Attach(unit);
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/simunit/sim_unit.h"

namespace testsupport {

class SimHostV3Monitor {
public:
  SimHostV3Monitor();

  // The lines of a listing command ("show units"); "Total=" and "ok"
  // follow unless `withEnd` is false (a host that stops mid-listing).
  void SetListing(const std::string& command, const std::string& lines, bool withEnd = true);
  // The whole reply to a command, as given.
  void SetReply(const std::string& command, const std::string& reply);
  // Unit memory "peek a:b" answers from (bytes not set read 0); the count
  // of peeks answered.
  void SetMemory(uint32_t address, const std::vector<uint8_t>& bytes);
  int Peeks() const;
  // "net n" and "unit n" answer "ok" (a unit command's selection) instead
  // of nothing; "batt fail get", "batt good get" and "octest get" answer
  // "ok", and the unit commands are kept in order (selection included).
  void SetSelectOk(bool on);
  std::vector<std::string> UnitCommands() const;
  // What "poll" reports from now on; `silent` leaves polls unanswered.
  void SetPending(uint16_t mask, int mem = 1000);
  void SetSilent(bool silent);
  int Polls() const;
  // The base's answers to the direct reads.
  void SetCycle(int cycle);
  void SetFrequency(unsigned long frequency);
  // Tasks are answered with this line ("Binary_task 1" etc.; "" none).
  void SetTaskReply(const std::string& line);
  // Unit frames from the program are acknowledged (0xAC with their sequence).
  void SetAcknowledgeFrames(bool on);

  // What the host was sent.
  std::vector<SimFrame> Tasks() const;
  std::vector<SimFrame> UnitFrames() const;
  // Acknowledgements the program sent for our frames, as received.
  std::vector<SimFrame> Acknowledgements() const;

  // A frame to the program, now.
  void SendFrame(SimUnit& unit, const std::vector<uint8_t>& payload);

  void Attach(SimUnit& unit);

private:
  std::string Answer(const SimFrame& frame);

  mutable std::mutex mutex_;
  std::map<std::string, std::string> replies_;
  uint16_t pending_ = 0;
  int mem_ = 1000;
  bool silent_ = false;
  int polls_ = 0;
  int cycle_ = 8;
  unsigned long frequency_ = 915000;
  std::string taskReply_ = "Binary_task 1";
  bool acknowledge_ = true;
  std::vector<SimFrame> tasks_;
  std::vector<SimFrame> unitFrames_;
  std::vector<SimFrame> acks_;
  uint8_t sequence_ = 1;
  std::map<uint32_t, uint8_t> memory_;
  bool selectOk_ = false;
  std::vector<std::string> unitCommands_;
  int peeks_ = 0;
};

}  // namespace testsupport
