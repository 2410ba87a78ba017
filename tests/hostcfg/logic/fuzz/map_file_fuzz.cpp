// Fuzz target: the map-file loader. The first byte picks the control mode
// and playback; the rest is the file, and also one "show units" reply line.
// Whatever the bytes, every pass ends, every point value left in the held or
// built system names a point of the mode, no name outgrows its slot and no
// live base ESN outgrows its 16 characters.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hostcfg/logic/designer/live_base.h"
#include "hostcfg/logic/designer/map_file.h"

namespace {

std::unique_ptr<sysdef::SystemTree> Held() {
  auto tree = std::make_unique<sysdef::SystemTree>();
  sysdef::NetNode* net = sysdef::AddNetwork(*tree, 1);
  sysdef::UnitNode* unit = sysdef::AddUnit(*net, 1);
  unit->esnText = "0000000000000A01";
  sysdef::AddCard(*unit, 0, 826, true);
  sysdef::AddCard(*unit, 1, 758, true);
  return tree;
}

void CheckValues(hostcfg::MappingDesigner& d, sysdef::SystemTree& tree) {
  hostcfg::ForEachIo(tree, [&](auto&, auto&, auto&, sysdef::TreeIoEntry& io) {
    const int v = hostcfg::PointValue(io);
    if (v != 0 && !d.ValidValue(v)) std::abort();
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int control = data[0] % 7;
  const bool playback = (data[0] & 0x80) != 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  auto held = Held();
  hostcfg::MappingDesigner d(hostcfg::MakeMapMode(control, playback, hostcfg::kIvcPro, false));
  d.Elgal().relay = {17163};
  d.Elgal().din = {768};
  d.SetSystem(held.get());
  hostcfg::PointNames names;
  names.FillDefaults(d.Mode());
  hostcfg::MapFileLoader loader(d, hostcfg::SplitFileLines(text));
  // The same bytes as a "show units" reply line.
  if (hostcfg::IsLiveBaseLine(text) && hostcfg::ParseLiveBase(text).esn.size() > 16) std::abort();
  if (playback) {
    hostcfg::PlaybackTable slots{};
    loader.LoadPlayback(slots);
    return 0;
  }
  if (loader.Compare(names, true) == hostcfg::LoadOutcome::Done) {
    loader.AlertText();
    loader.FixUpLiveBase("00000000000F0F06");
    loader.Apply(names, false);
  }
  CheckValues(d, *held);
  hostcfg::LoadOutcome outcome;
  std::unique_ptr<sysdef::SystemTree> built = loader.Build(names, false, "00000000000F0F06", outcome);
  if (built) CheckValues(d, *built);
  for (int page = 0; page < 2; ++page)
    for (int p = 1; p <= hostcfg::kMaxPoints; ++p)
      if (names.Name(page, p).size() >= hostcfg::kNameSlot) std::abort();
  return 0;
}
