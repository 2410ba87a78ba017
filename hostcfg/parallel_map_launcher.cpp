/*
 * Builds the parallel interface and its two mapping directions for the launcher's mode, gives each
 * direction default point names and points it at this launcher's own table and name list, then
 * runs the mapping dialog modally.
 */
#include "hostcfg/parallel_map_launcher.h"

#include "hostcfg/parallel_2wire_dlg.h"

namespace hostcfg {

int ParallelMapLauncher::Configure(ui::Dialog* parent, const FieldbusContext& context) {
  InterfaceDescriptor iface = ParallelInterface(mode_);
  MappingDirections directions = ParallelDirections();
  for (std::size_t d = 0; d < 2; ++d) {
    names_[d] = DefaultPointNames(directions[d].itemName, directions[d].count);
    directions[d].table = &tables_[d];
    directions[d].names = &names_[d];
  }
  Parallel2WireDlg dlg(parent, iface, directions, context);
  // The two-wire outputs drive the controller's inputs.
  dlg.firstDirectionIsInput = true;
  return dlg.DoModal();
}

}  // namespace hostcfg
