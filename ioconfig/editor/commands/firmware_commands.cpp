// Change Firmware on the selected unit item: the firmware chosen from what
// the unit's platform (or unit type) runs, the questions, and the change of
// the unit and its cards in one transaction.
#include "configdb/lookups/catalogue_lookups.h"
#include "configdb/lookups/record_lookups.h"
#include "ioconfig/editor/commands/firmware_change.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/commands/structure_commands.h"
#include "ioconfig/editor/commands/unit_rules.h"
#include "ui/interaction.h"

namespace ioconfig {
namespace {

constexpr const char* kCaption = "Change firmware";
constexpr unsigned kQuestionNoDefault = platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2;

}  // namespace

void TreeStructureCommands::ChangeFirmware() {
  const ui::TreeItem item = Selected();
  const int unitId = dialog_.ItemUnitId(item);
  if (unitId <= 0) return;
  const FirmwareOffer offer = FirmwareChangeChoices(User(), Catalogue(), unitId);
  if (offer.invalidPlatform) {
    Ask("Invalid platform card, please add or change platform card first.", "Invalid platform",
        platform::kMbOk | platform::kMbIconWarning);
    return;
  }
  const CString choice = Choose("Please select the firmware:", "Select firmware", offer.choices);
  if (choice.IsEmpty()) return;
  const FirmwareChoice chosen = SplitFirmwareChoice(choice);
  CString oldName;
  CString oldVersion;
  configdb::GetUnitFirmware(User(), unitId, oldName, oldVersion);
  if (chosen.name.EqualsNoCase(oldName) && chosen.version.EqualsNoCase(oldVersion)) return;
  if (Ask("Change firmware of this unit from:\n" + oldName + " v" + oldVersion + "\nto:\n" + chosen.name + " v" +
              chosen.version + "\nAre you sure?",
          kCaption, kQuestionNoDefault) != ui::IDYES) {
    return;
  }
  FirmwareChange change;
  change.unitId = unitId;
  change.name = chosen.name;
  change.version = chosen.version;
  // A parent that can no longer forward hands its children to the base; the
  // base itself is the root of the route and keeps them.
  const bool movesChildren = !FirmwareCanForward(Catalogue(), chosen.name, chosen.version) &&
                             !IsBaseUnit(User(), unitId) && dialog_.Routing().HasChildUnits(unitId);
  if (movesChildren) {
    if (Ask("This unit is a parent (SAF) in the route table, but the selected firmware " + chosen.name + " v" +
                chosen.version +
                " does not support SAF functionality. Continuing will cause all its children to be moved to become "
                "children of the Base unit. Are you sure?",
            kCaption, kQuestionNoDefault) != ui::IDYES) {
      return;
    }
    change.newParentOfChildren = dialog_.Routing().BaseUnitId(configdb::GetUnitSystemId(User(), unitId));
  }
  const CString systemName = dialog_.ItemSystemName(item);
  const bool changed = ChangeFirmwareRows(User(), Catalogue(), change) == 0;
  if (changed && movesChildren) dialog_.Tree(kRouteTree).DeleteAllItems();
  Finish(systemName, changed);
}

}  // namespace ioconfig
