#pragma once
// "Con&figure Controller" in Parallel Controller mode and "&Playback" on a
// two-wire host: the parallel interface's tables and point names, handed to
// the interface mapping dialog.
#include <array>
#include <string>
#include <vector>

#include "hostcfg/fieldbus_context.h"
#include "hostcfg/logic/fieldbus/interface_mapping.h"

namespace ui {
class Dialog;
}

namespace hostcfg {

class ParallelMapLauncher {
public:
  // 1 configure the controller, 2 playback.
  explicit ParallelMapLauncher(int mode) : mode_(mode) {}
  // Runs the mapping dialog modally; its result.
  int Configure(ui::Dialog* parent, const FieldbusContext& context);

  const MappingTable& Table(int direction) const { return tables_[static_cast<std::size_t>(direction)]; }

private:
  int mode_;
  std::array<MappingTable, 2> tables_{};
  std::array<std::vector<std::string>, 2> names_;
};

}  // namespace hostcfg
