#pragma once
// A host's field-bus interfaces as the setups and the mapping dialog see
// them: the mapping tables of the parallel interface, MODBUS and IVC with
// their "list" replies in the narrow, wide and mux layouts, the clear and
// map writes (kept, so a second reading shows them), "show cfg" with its
// " Id=" line, "mbs show" / "ivc show" from settings lines the test gives,
// "mbs max offsets", "ivc max offset", and "ok" for every write of the two
// setups' command tables.
//
//   testsupport::SimFieldbusHost host;
//   host.SetLayout(testsupport::SimFieldbusHost::Layout::Wide);
//   testsupport::SimUnit unit(SimDialect::TwoWireHost().With(host.Rules()));
//
// The unit's thread calls the host: the host must outlive the unit.
#include <array>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/simunit/sim_unit.h"

namespace testsupport {

class SimFieldbusHost {
public:
  enum class Layout { Narrow, Wide, Mux };
  using Table = std::array<std::array<int, 2>, 128>;

  void SetVersion(const std::string& version);  // "v1.60"; below v1.18 the settings come with "show cfg"
  void SetCycle(int rtus);
  void SetLayout(Layout layout);
  void SetId(int id);
  // What "show cfg" adds for identification: text after the id on its line
  // (" ctrl=mbs") and lines after it ("cycle=40").
  void SetCfgText(const std::string& afterId, std::vector<std::string> lines);
  // Lines of "mbs show" and "ivc show", e.g. "mbs speed=19.2".
  void SetModbusLines(std::vector<std::string> lines);
  void SetIvcLines(std::vector<std::string> lines);
  void SetMaxOffsets(int coil, int input);  // "max coil=%d inp=%d"
  void SetIvcMaxOffset(int maximum);
  // The "list" reply of an interface ("w2s ps", "mbs map", "ivc map") is
  // this text instead (lines CR LF).
  void SetRawList(const std::string& prefix, const std::string& reply);
  // A write that answers "error" instead of "ok".
  void Refuse(const std::string& command);

  // "w2s ps", "mbs map", "ivc map"; direction 0 "do", 1 "di".
  Table Stored(const std::string& prefix, int direction) const;
  void Store(const std::string& prefix, int direction, const Table& table);
  int Clears(const std::string& command) const;

  RuleTable Rules();
  std::string ListText(const std::string& prefix) const;

private:
  std::string Answer(const std::string& line);
  std::string Section(const Table& table) const;

  mutable std::mutex mutex_;
  std::string version_ = "v1.60";
  int cycle_ = 128;
  Layout layout_ = Layout::Wide;
  int id_ = 5;
  std::string cfgAfterId_;
  std::vector<std::string> cfgLines_;
  std::vector<std::string> modbus_ = {"mbs speed=19.2", "mbs parity=none", "mbs mode=RS485"};
  std::vector<std::string> ivc_ = {"ivc speed=19.2", "ivc parity=none", "ivc mode=RS485"};
  int maxCoil_ = 1000, maxInput_ = 1000, ivcMax_ = 64;
  std::map<std::string, std::array<Table, 2>> tables_;
  std::map<std::string, std::string> rawList_;
  std::set<std::string> refused_;
  std::map<std::string, int> clears_;
};

}  // namespace testsupport
