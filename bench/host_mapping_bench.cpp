// The host mapping designer on a captured system of 254 units with four
// cards each (4,064 I/Os) and a 2,560-point MODBUS table: the list rebuild
// after one attach, the edit dialog's choices for a DI and a map-file load
// (compare and apply passes), against a bare walk of the same tree. An
// attach must stay well under 50 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/support/run_times.h"
#include "hostcfg/logic/designer/map_file.h"

namespace {

constexpr int kUnits = 254;

std::unique_ptr<sysdef::SystemTree> MakeSystem() {
  auto tree = std::make_unique<sysdef::SystemTree>();
  sysdef::NetNode* net = sysdef::AddNetwork(*tree, 1);
  for (int u = 1; u <= kUnits; ++u) {
    sysdef::UnitNode* unit = sysdef::AddUnit(*net, u);
    char esn[20];
    std::snprintf(esn, sizeof esn, "7580000000%06d", u);
    unit->esnText = esn;
    const uint32_t codes[4] = {758, 848, 758, 848};  // four I/Os each, DIs and DOs
    for (int c = 0; c < 4; ++c) sysdef::AddCard(*unit, c, codes[c], true);
  }
  // Half the DIs and DOs mapped, each DI on its own point.
  int point = 0;
  hostcfg::ForEachIo(*tree, [&](auto&, auto&, auto&, sysdef::TreeIoEntry& io) {
    if (++point % 2 == 0) hostcfg::SetPointValue(io, point % 2560 + 1);
  });
  return tree;
}

hostcfg::MapMode Modbus() { return hostcfg::MakeMapMode(4, false, 0, false); }

void BM_BareWalk(benchmark::State& state) {
  auto tree = MakeSystem();
  for (auto _ : state) {
    int mapped = 0;
    hostcfg::ForEachIo(*tree, [&](auto&, auto&, auto&, sysdef::TreeIoEntry& io) { mapped += hostcfg::PointValue(io) != 0; });
    benchmark::DoNotOptimize(mapped);
  }
}

void BM_AttachAndDetach(benchmark::State& state) {
  auto tree = MakeSystem();
  hostcfg::MappingDesigner d(Modbus());
  d.SetSystem(tree.get());
  d.SetPoint(2000);
  for (auto _ : state) {
    d.Attach({0});
    d.Detach({0});
  }
}

void BM_EditChoices(benchmark::State& state) {
  auto tree = MakeSystem();
  hostcfg::MappingDesigner d(Modbus());
  d.SetSystem(tree.get());
  const sysdef::TreeIoEntry& di = tree->NetworkAt(0)->UnitAt(0)->CardAt(0)->Io(0);
  for (auto _ : state) benchmark::DoNotOptimize(d.EditChoices(di).size());
}

void BM_MapFileLoad(benchmark::State& state) {
  auto tree = MakeSystem();
  hostcfg::MappingDesigner d(Modbus());
  d.SetSystem(tree.get());
  hostcfg::PointNames names;
  names.FillDefaults(d.Mode());
  const std::string text = hostcfg::WriteMapFile(d.Mode(), names, tree.get());
  for (auto _ : state) {
    hostcfg::MapFileLoader loader(d, hostcfg::SplitFileLines(text));
    loader.Compare(names, true);
    loader.Apply(names, false);
  }
}

BENCHMARK(BM_BareWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AttachAndDetach)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditChoices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapFileLoad)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchsupport::RunTimes times;
  benchmark::RunSpecifiedBenchmarks(&times);
  const double walk = times.Real("BM_BareWalk");
  if (walk > 0)
    std::printf("per bare walk (information): attach and detach %.1f, edit choices %.1f, map file load %.1f\n",
                times.Real("BM_AttachAndDetach") / walk, times.Real("BM_EditChoices") / walk,
                times.Real("BM_MapFileLoad") / walk);
  const double attach = times.Real("BM_AttachAndDetach") / 2;
  if (attach > 0) std::printf("one attach: %.2f ms (target: under 50 ms)\n", attach / 1000);
  benchmark::Shutdown();
  return 0;
}
