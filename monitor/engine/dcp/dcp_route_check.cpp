// The base's route table as "check route" lists it: blocks of eight parents
// per line, the group data beside them, and at the end of the table the
// comparison with the route of the system stored in the host. Every field
// sits at a fixed place in its line, so a line too short for the place is
// no block.
// At the end of the table an empty table, or a route that differs from the
// stored system's (sysdef::SystemCompiler::CompareWithHost; the group
// second bytes stand in its wake-up mask argument), is warned of; a stored
// system with no route yet has its route layout compiled first
// (route::CompileRouteFile).
#include "devicelink/shared/network_cycle.h"
#include "devicelink/shared/problem_table.h"
#include "monitor/engine/dcp/dcp_globals.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "monitor/engine/common/line_fields.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "route/route_compile_file.h"
#include "sysdef/model/system_compiler.h"

namespace monitor {

namespace {

constexpr int kStepRouteCheck = 5;
constexpr int kStepConfig = 6;

const char* const kEmptyRouteText = "Base has an empty route table!\nNo units can log on until the route table is programmed";
const char* const kRouteDiffersText = "Route settings in the base do not\nmatch the system stored in the host:\n\n";

}  // namespace

const char* const kRouteDifferenceTexts[7] = {
    "- Cycle duration is different \n",        "- Different units, routing or optimisation \n",
    "- Units have different parents \n",       "- Different DoubleUpstream settings \n",
    "- Different hibernation wakeup settings \n", "- Base does not support DoubleUpstream \n",
    "- Base cannot wakeup hibernating units \n"};

std::string RouteDifferenceMessage(int differences, int baseFirmwareWord) {
  std::string text = kRouteDiffersText;
  for (int i = 1; i <= 4; ++i) {
    if (!(differences & (1 << (i - 1)))) continue;
    // An old base cannot hold the newer settings: say so instead.
    const int index = baseFirmwareWord < 0x400 && i >= 3 ? i + 1 : i - 1;
    text += kRouteDifferenceTexts[index];
  }
  return text;
}

bool DcpMonitorEngine::ReadRouteLine(const std::string& line) {
  if (Has(line, "has no rout")) {
    baseRoute.empty = true;
    return true;
  }
  if (line.size() < 27 || line[2] != ':') return false;
  const std::optional<unsigned> first = HexAt(line, 0, 2);
  if (!first) return false;
  const unsigned s = *first;
  // Blocks past the last unit id, or not on a block boundary, are skipped.
  if (s % 8 != 0 || s + 8 > sysdef::kRouteSlots) return false;
  std::array<uint8_t, 8> parents{};
  for (std::size_t k = 0; k < 8; ++k) {
    const std::optional<unsigned> p = HexAt(line, 4 + 3 * k, 2);
    if (!p) return false;
    parents[k] = static_cast<uint8_t>(*p);
  }
  if (s == 0) {
    baseRoute.groupSecond.fill(255);
    baseRoute.differenceMask = 0;
    baseRoute.empty = true;
  }
  for (std::size_t k = 0; k < 8; ++k) {
    baseRoute.parents[s + k] = parents[k];
    if (parents[k] != 0 && parents[k] != 255) baseRoute.empty = false;
  }
  if (line.size() > 28 && line[28] == '<') {
    const unsigned g = s / 8;
    const std::optional<unsigned> kind = HexAt(line, 30, 2);
    std::optional<unsigned> byte;
    if (kind && *kind == 0) byte = 254;
    else if (kind && *kind == 1) byte = 255;
    else if (kind) byte = HexAt(line, 33, 2);
    const std::size_t dot = Find(line, ".", 33);
    if (byte && dot != kNoPos && dot >= 2) {
      std::array<std::optional<unsigned>, 5> values = {HexAt(line, dot - 2, 2), HexAt(line, dot + 1, 2),
                                                       HexAt(line, dot + 4, 2), HexAt(line, dot + 7, 2),
                                                       HexAt(line, dot + 10, 2)};
      bool all = true;
      for (const auto& v : values) all = all && v.has_value();
      if (all) {
        baseRoute.groups[g] = static_cast<uint8_t>(*byte);
        for (std::size_t k = 0; k < 5; ++k) baseRoute.groupRecords[g][k] = static_cast<uint8_t>(*values[k]);
        baseRoute.groupSecond[g] = static_cast<uint8_t>(*values[3]);
        if (*byte < 254 && (*values[0] & 4)) baseRoute.differenceMask |= 1u << g;
      }
    }
  }
  return s + 8 == sysdef::kRouteSlots;
}

void DcpMonitorEngine::EndRouteTable() {
  if (BaseStartupStep() == kStepRouteCheck && model_ && model_->route.entryCount == 0 && !model_->systemFolder.empty()) {
    // The stored system has no route yet: compile its layout and read the
    // route file the compile writes.
    const std::string name = platform::MakeFileNameSafe(model_->systemName);
    const std::string layout = platform::JoinInside(model_->systemFolder, name + "_route.txt");
    if (!layout.empty() && platform::FileExists(layout) && route::CompileRouteFile(layout, BaseFirmwareWord()))
      (void)model_->ReadRouteFile(platform::JoinInside(model_->systemFolder, name + "_route.rte"));
  }
  if (baseRoute.empty) {
    platform::ShowMessageBox(kEmptyRouteText, "Warning", platform::kMbOk | platform::kMbIconWarning);
    SetBaseStartupStep(0);
  } else {
    SetBaseStartupStep(kStepConfig);
    if (model_ && model_->route.entryCount > 0) {
      const int differences =
          model_->CompareWithHost(baseRoute.parents, baseRoute.groups, baseRoute.groupSecond, baseRoute.differenceMask,
                                  static_cast<int>(devicelink::NetworkCycle().load()));
      if (differences > 0)
        platform::ShowMessageBox(RouteDifferenceMessage(differences, BaseFirmwareWord()), "Warning",
                                 platform::kMbOk | platform::kMbIconWarning);
    }
  }
  devicelink::ProblemSet(1, 0, baseRoute.empty ? 1 : 0);
}

}  // namespace monitor
