// The DCP monitor's refresh on a system of 2,400 units with 30,000 I/Os, on
// the Units and the Dig Ins tab: with nothing changed (no cell written) and
// with one value changed between refreshes (one cell written, no re-sort),
// against a bare walk of the same model in the same run that reads what the
// refresh reads (the unit's facts, status record and compiled record, each
// I/O's reading and its first image parameter) without making a text.
// Target: within 3x.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "bench/support/bench_program.h"
#include "monitor/dcp/dcp_view_refresh.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "sysdef/model/esn_text.h"
#include "sysdef/model/system_compiler.h"
#include "tests/monitor/dcp_view_memory_list.h"
#include "tests/monitor/engine/memory_tree_view.h"

namespace {

using namespace monitor;

constexpr int kUnits = 2400;
constexpr int kUnitsPerNetwork = 150;
constexpr int kDigIns = 8;  // of each unit's 12 or 13 I/Os; the rest are Dig Outs

struct Model {
  sysdef::SystemCompiler compiler;
  sysdef::SystemTree* tree = new sysdef::SystemTree;
  MemoryTreeView captured, live;
  std::unique_ptr<DcpMonitorEngine> engine;
  DcpModelRefs refs;
  int ios = 0;
};
Model* g_model = nullptr;

// A compiled record of a unit with one card of `ios` I/Os in slot 1, each with
// a value bit, a 2-byte count and a 4-byte period in its image.
void AddRecord(sysdef::SystemCompiler& model, const sysdef::EsnBytes& esn, int ios) {
  sysdef::UnitRecord r;
  r.esn = esn;
  r.cards[1].cardKind = 6;
  r.cards[1].ioCount = static_cast<uint8_t>(ios);
  r.cards[1].firstIo = 0;
  for (int i = 0; i < ios; ++i) {
    sysdef::IoEntry io;
    io.ioClass = i < kDigIns ? 0 : 1;
    io.parameterCount = 3;
    io.firstParameter = static_cast<uint8_t>(r.parameterEntries.size());
    r.ioEntries.push_back(io);
    const int base = 16 + i * 6;
    r.parameterEntries.push_back({1, 0, static_cast<uint8_t>(i), 0});            // a bit of the bit area
    r.parameterEntries.push_back({2, 2, static_cast<uint8_t>(base), 0});         // two bytes
    r.parameterEntries.push_back({6, 4, static_cast<uint8_t>(base + 2), 0});     // four bytes
  }
  r.valueImage.assign(16 + 6 * static_cast<std::size_t>(ios), 0);
  r.valueImageSize = static_cast<uint16_t>(r.valueImage.size());
  r.imageLength = r.valueImageSize;
  model.units.push_back(std::move(r));
}

void Build() {
  static Model m;
  g_model = &m;
  m.engine = std::make_unique<DcpMonitorEngine>(m.tree);
  m.engine->SetViews(&m.captured, &m.live);
  m.engine->SetVersion("v3.05", 0x0305);
  m.engine->SetModel(&m.compiler);
  m.engine->statusRecords = 1;
  m.compiler.units.reserve(kUnits);
  sysdef::AddNetwork(*m.tree, 1);
  for (int u = 0; u < kUnits; ++u) {
    const int netId = 2 + u / kUnitsPerNetwork;
    sysdef::NetNode* net = m.tree->FindNetwork(netId);
    if (!net) net = sysdef::AddNetwork(*m.tree, netId);
    net->flags |= sysdef::kNodeCaptured | sysdef::kNodeLive;
    sysdef::UnitNode* unit = sysdef::AddUnit(*net, 1 + u % kUnitsPerNetwork);
    char esn[17];
    std::snprintf(esn, sizeof esn, "7420%012d", u + 1);
    unit->esnText = esn;
    unit->name = std::string("Unit ") + esn;
    sysdef::EsnTextToBcd(unit->esnText, unit->esn);
    unit->flags |= sysdef::kNodeCaptured | sysdef::kNodeLive;
    const int ios = u % 2 == 0 ? 13 : 12;
    sysdef::CardNode* card = sysdef::AddCard(*unit, 1, 758, false);
    card->flags |= sysdef::kNodeCaptured | sysdef::kNodeLive;
    for (int i = 0; i < ios; ++i) {
      bool add = true;
      const int at = card->FindOrAddIo(i, i < kDigIns ? 0 : 1, add);
      card->Io(at).flags |= sysdef::kNodeCaptured | sysdef::kNodeLive;
    }
    m.ios += ios;
    AddRecord(m.compiler, unit->esn, ios);
    DcpUnitFacts& f = m.engine->Facts(*unit);
    f.firmware = 0x0223;
    f.platform = kPlatformOther;
    f.state = 128;
    f.routeKind = 1;
  }
  m.engine->RebuildTrees();
  for (int n = 0; n < m.tree->NetworkCount(); ++n) {
    sysdef::NetNode& net = *m.tree->NetworkAt(n);
    for (int u = 0; u < net.UnitCount(); ++u) {
      sysdef::UnitNode& unit = *net.UnitAt(u);
      if (UnitStatus* s = m.engine->StatusOf(unit)) {
        s->rssi1 = -60;
        s->rssi2 = -70;
        s->voltage = 12345;
        s->batteryState = 4;
        s->temperature = static_cast<uint8_t>(100 + u % 50);
        s->transmitLevel = 255;
        s->receiveLevel = 255;
        s->readingTime = 1700000000;
      }
      sysdef::CardNode& card = *unit.FindCard(1);
      for (int i = 0; i < card.IoCount(); ++i) m.engine->IoStatusOf(card.Io(i)).count = 2 * i + (u & 1);
    }
  }
  m.refs = {m.engine.get(), m.tree, &m.compiler};
}

// What a refresh reads, without a text made or a cell compared.
long BareWalk(Model& m, const std::map<sysdef::EsnBytes, const sysdef::UnitRecord*>& records) {
  long sum = 0;
  sysdef::SystemTree& tree = *m.tree;
  for (int n = 0; n < tree.NetworkCount() && n < 256; ++n) {
    sysdef::NetNode& net = *tree.NetworkAt(n);
    sum += net.flags + m.engine->NetFacts(net.id).power;
    for (int u = 0; u < net.UnitCount() && u < 600; ++u) {
      sysdef::UnitNode& unit = *net.UnitAt(u);
      if (const DcpUnitFacts* f = m.engine->FindFacts(unit)) sum += f->firmware + f->state;
      if (const UnitStatus* s = m.engine->StatusOf(unit)) sum += s->temperature + s->voltage + s->rssi1;
      const auto at = records.find(unit.esn);
      const sysdef::UnitRecord* record = at == records.end() ? nullptr : at->second;
      for (int c = 0; c < unit.CardCount(); ++c) {
        sysdef::CardNode& card = *unit.CardAt(c);
        for (int i = 0; i < card.IoCount(); ++i) {
          sysdef::TreeIoEntry& entry = card.Io(i);
          sum += entry.flags + m.engine->IoStatusOf(entry).count;
          if (record && i < static_cast<int>(record->ioEntries.size())) {
            const sysdef::ParameterEntry& p = record->parameterEntries[record->ioEntries[static_cast<std::size_t>(i)].firstParameter];
            sum += record->valueImage[p.valueOffset / 8u];
          }
        }
      }
    }
  }
  return sum;
}

void BM_BareWalk(benchmark::State& state) {
  std::map<sysdef::EsnBytes, const sysdef::UnitRecord*> records;
  for (const sysdef::UnitRecord& r : g_model->compiler.units) records.emplace(r.esn, &r);
  for (auto _ : state) benchmark::DoNotOptimize(BareWalk(*g_model, records));
  state.counters["ios"] = g_model->ios;
}

// The value one refresh in two changes: a unit's temperature on Units, a
// DI's count on Dig Ins, both outside the sorted column.
void ChangeOne(Model& m, int kind, bool odd) {
  sysdef::UnitNode& unit = *m.tree->FindNetwork(9)->FindUnitById(75);
  if (kind == kDcpKindUnits)
    m.engine->StatusOf(unit)->temperature = odd ? 141 : 140;
  else
    m.engine->IoStatusOf(unit.FindCard(1)->Io(3)).count = odd ? 41 : 40;
}

void Refresh(benchmark::State& state, int kind, bool change) {
  MemoryMonitorList list;
  MemoryMonitorSurface surface;
  DcpMonitorViews views(list, surface);
  views.Open(false, false);
  views.ShowKind(kind, g_model->refs, true);
  views.RefreshViews(g_model->refs, true);
  const int writes = list.cellWrites, sorts = list.sorts;
  long n = 0;
  for (auto _ : state) {
    if (change) ChangeOne(*g_model, kind, (n & 1) == 0);
    views.RefreshViews(g_model->refs, true);
    ++n;
  }
  state.counters["rows"] = list.RowCount();
  state.counters["cells_per_refresh"] = n ? static_cast<double>(list.cellWrites - writes) / static_cast<double>(n) : 0;
  state.counters["sorts"] = list.sorts - sorts;
}

void BM_UnitsQuiet(benchmark::State& state) { Refresh(state, kDcpKindUnits, false); }
void BM_UnitsOneChange(benchmark::State& state) { Refresh(state, kDcpKindUnits, true); }
void BM_DigInsQuiet(benchmark::State& state) { Refresh(state, kDcpKindDigIns, false); }
void BM_DigInsOneChange(benchmark::State& state) { Refresh(state, kDcpKindDigIns, true); }

}  // namespace

int main(int argc, char** argv) {
  Build();
  benchmark::RegisterBenchmark("BM_BareWalk", BM_BareWalk)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_UnitsQuiet", BM_UnitsQuiet)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_UnitsOneChange", BM_UnitsOneChange)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_DigInsQuiet", BM_DigInsQuiet)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_DigInsOneChange", BM_DigInsOneChange)->Unit(benchmark::kMillisecond);
  return benchsupport::RunBenchmarks(argc, argv, [](const benchsupport::RunTimes& times) {
    times.PrintRatio("Units refresh, nothing changed / bare walk", "BM_UnitsQuiet", "BM_BareWalk", 3);
    times.PrintRatio("Units refresh, one value changed / bare walk", "BM_UnitsOneChange", "BM_BareWalk", 3);
    times.PrintRatio("Dig Ins refresh, nothing changed / bare walk", "BM_DigInsQuiet", "BM_BareWalk", 3);
    times.PrintRatio("Dig Ins refresh, one value changed / bare walk", "BM_DigInsOneChange", "BM_BareWalk", 3);
  });
}
