#pragma once
// What the mapping benchmarks share: the page state of a MODBUS system with
// every range offered, the large MODBUS system's user database with its
// list indexes and scratch tables, and a console reporter that prints the
// ratios of the runs to their reference once they are done.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ioconfig/addressing/connections.h"
#include "ioconfig/addressing/mapping_indexes.h"
#include "ioconfig/addressing/modbus_alias_modes.h"
#include "ioconfig/addressing/page_state.h"
#include "tests/support/silent_message_boxes.h"
#include "tests/support/userdb/large_system.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace benchmapping {

// The Mapping Edit page's state on a MODBUS system whose range combo offers
// the six bus ranges and "Direct IO", `kind` chosen.
inline ioconfig::MappingPageState ModbusPage(testsupport::UserDbFixture& db, int systemId,
                                             ioconfig::RangeKind kind = ioconfig::RangeKind::kBitW) {
  using ioconfig::RangeKind;
  ioconfig::MappingPageState state;
  state.systemId = systemId;
  state.busType = "MODBUS";
  state.v1CompatMode = ioconfig::FindV1CompatMode(db.Catalogue());
  int position = 0;
  for (RangeKind k : {RangeKind::kBitW, RangeKind::kBitR, RangeKind::kByteW, RangeKind::kByteR, RangeKind::kWordW,
                      RangeKind::kWordR, RangeKind::kDirectIo}) {
    state.SetPosition(k, position++);
  }
  state.rangeSelection = state.PositionOf(kind);
  state.ioFilterTypeWord.fill(0x17F);
  ioconfig::LoadRangeAliasStarts(db.Catalogue(), db.User(), state);
  return state;
}

// The standard user database with the large MODBUS system (254 units x 6
// cards x 8 I/Os, 10,000 mappings) added, as the page finds it.
struct LargeModbusDb {
  testsupport::UserDbFixture db{testsupport::UserDbFixture::WithAddressLists{}};

  LargeModbusDb() {
    testsupport::userdb::AddLargeModbusSystem(db.User(), db.Catalogue());
    ioconfig::EnsureMappingListIndexes(db.User());
    db.FillScratchLists();
  }
  ioconfig::Connections Db() { return {db.Catalogue(), db.User(), db.Scratch()}; }
};

// Keeps each run's time by its name ("BM_Build/iterations:10") and prints
// ratios after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio(const std::string& label, const std::string& measured, const std::string& reference,
                  double target) const {
    const auto m = times_.find(measured);
    const auto f = times_.find(reference);
    if (m == times_.end() || f == times_.end() || f->second <= 0) return;
    std::printf("%s = %.2f (target %.2f or less)\n", label.c_str(), m->second / f->second, target);
  }

private:
  std::map<std::string, double> times_;
};

// The program's benchmarks, message boxes answered silently, then the
// ratios `print` asks for.
inline int RunBenchmarks(int argc, char** argv, const std::function<void(const RatioReporter&)>& print) {
  testsupport::SilentMessageBoxes boxes;
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print(reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace benchmapping
