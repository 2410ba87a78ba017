// New Platform, Delete Platform and Change Platform on the selected unit or
// platform item.
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/commands/platform_edits.h"
#include "ioconfig/editor/commands/structure_commands.h"
#include "ioconfig/editor/commands/unit_rules.h"
#include "ui/interaction.h"

namespace ioconfig {
namespace {

// Base of this file's trace codes; each query adds its own offset (kTrace + 1, kTrace + 2) so its
// reports can be told apart.
constexpr unsigned kTrace = 41160;
// Yes/No with a question icon; every caller compares the answer with ui::IDYES, so closing the box
// counts as No.
constexpr unsigned kQuestion = platform::kMbYesNo | platform::kMbIconQuestion;
// Asked by AskPlatform only when the chosen type's newest version is a base platform.
constexpr const char* kBaseQuestion =
    "The selected platform is used for Base unit, change the unit name to \"Base\"?";

}  // namespace

// Fills `spec` from one choice: the type and description come from the chosen label, and the
// version is looked up as that type's newest. The version shown in the list is not used, because
// the labels built by PlatformChoices carry only "type (description)". A No to the base question
// cancels the whole command; the platform is not added as a non-base one instead.
bool TreeStructureCommands::AskPlatform(int unitId, bool oncePerType, const char* caption, PlatformSpec& spec) {
  const CString choice = Choose("Please select the platform:", "Select platform",
                                PlatformChoices(User(), Catalogue(), unitId, oncePerType));
  // Choose answers "" when the prompt was not closed with OK, or when the text is blank after
  // trimming.
  if (choice.IsEmpty()) return false;
  spec.unitId = unitId;
  spec.type = ParseCardLabel(choice).type;
  spec.description = LabelDescription(choice);
  spec.version = NewestPlatformVersion(Catalogue(), spec.type);
  if (IsBasePlatform(Catalogue(), spec.type, spec.version)) {
    // Only a Yes sets makeBase; a No returns false, so the caller stops before changing anything.
    if (Ask(kBaseQuestion, caption, kQuestion) != ui::IDYES) return false;
    spec.makeBase = true;
  }
  return true;
}

// Adds card 1 to a unit that has no platform, offering one choice per catalogue row (oncePerType
// false).
void TreeStructureCommands::NewPlatform() {
  const ui::TreeItem item = Selected();
  const int unitId = dialog_.ItemUnitId(item);
  // A selection that is not a unit or platform item has no unit id, so nothing is asked.
  if (unitId <= 0) return;
  const CString systemName = dialog_.ItemSystemName(item);
  PlatformSpec spec;
  if (!AskPlatform(unitId, false, "Add platform", spec)) return;
  // Finish rebuilds the system item even when AddPlatformRows fails; only an error count of 0
  // marks the window edited.
  Finish(systemName, AddPlatformRows(User(), Catalogue(), spec) == 0);
}

// Removes every card of the unit except card 0. The Base unit is refused before the confirmation
// is shown.
void TreeStructureCommands::DeletePlatform() {
  const ui::TreeItem item = Selected();
  const int unitId = dialog_.ItemUnitId(item);
  if (IsBaseUnit(User(), unitId)) {
    Ask("Cannot modify platform on Base unit.", "Delete platform", platform::kMbOk | platform::kMbIconError);
    return;
  }
  // A No returns before anything is rebuilt, because nothing has changed.
  if (Ask("Delete this platform and all cards on the platform?", "Delete platform", kQuestion) != ui::IDYES) return;
  const CString systemName = dialog_.ItemSystemName(item);
  Finish(systemName, DeletePlatformRows(User(), Catalogue(), unitId) == 0);
}

// Steps run in order: refuse the Base unit, warn only when card 1 already has a type, choose one
// platform per type, check that card 1 still exists, handle route children that would lose SAF,
// then apply.
void TreeStructureCommands::ChangePlatform() {
  const ui::TreeItem item = Selected();
  const int unitId = dialog_.ItemUnitId(item);
  if (unitId <= 0) return;
  if (IsBaseUnit(User(), unitId)) {
    Ask("Cannot modify platform on Base unit.", "Change platform", platform::kMbOk | platform::kMbIconError);
    return;
  }
  // The unit id as text, joined into the two card-1 queries below.
  const CString unit = configdb::IntToStr(unitId);
  // A partly defined unit's card 1 is a blank row: no platform to lose, but
  // the row the chosen one goes into, which completes the unit.
  const bool hasPlatform =
      !configdb::SqlQueryText(User(), "SELECT CardType FROM TempCards WHERE CardNumber = 1 AND UnitID = " + unit,
                              kTrace + 1)
           .IsEmpty();
  if (hasPlatform &&
      Ask("If you change this unit's platform, all of its IO settings and mapping will be cleared, any extra cards "
          "will be deleted, and the unit's firmware will be changed to suit the new platform. Continue?",
          "Change platform", kQuestion) != ui::IDYES) {
    return;
  }
  const CString systemName = dialog_.ItemSystemName(item);
  // Read before the change, for the base lookup when route children have to move.
  const int systemId = configdb::GetUnitSystemId(User(), unitId);
  PlatformSpec spec;
  if (!AskPlatform(unitId, true, "Change platform", spec)) return;
  // A unit without a card-1 row has no platform item to change.
  if (configdb::SqlQueryInt(User(), "SELECT COUNT(*) FROM TempCards WHERE CardNumber = 1 AND UnitID = " + unit,
                            kTrace + 2) == 0) {
    return;
  }
  // A platform with no firmware row in the catalogue also has saf 0 (the PlatformFirmware
  // default), so it counts as not supporting SAF.
  const PlatformFirmware firmware = NewestPlatformFirmware(Catalogue(), spec.type, spec.version);
  int newParent = 0;
  if (dialog_.routeUnits_->HasChildUnits(unitId) && firmware.saf == 0) {
    // kMbDefButton2 makes No the default answer to this warning.
    if (Ask("This unit is a parent (SAF) in the route table, but the firmware " + firmware.name + " v" +
                firmware.version +
                " for selected platform does not support SAF functionality. Continuing will cause all its children "
                "to be moved to become children of the Base unit. Are you sure?",
            "Change Platform", kQuestion | platform::kMbDefButton2) != ui::IDYES) {
      return;
    }
    // The children move under the system's base. If BaseUnitId answers -1 or 0, newParent is not
    // above 0 and ChangePlatformRows leaves ParentID unchanged.
    newParent = dialog_.routeUnits_->BaseUnitId(systemId);
    // The route tree still shows the children under this unit, so its items are cleared before the
    // rows change.
    dialog_.Tree(kRouteTree).DeleteAllItems();
  }
  // With newParent 0, which is the case whenever the SAF question was not asked, the route parents
  // stay as they are.
  Finish(systemName, ChangePlatformRows(User(), Catalogue(), spec, newParent) == 0);
}

}  // namespace ioconfig
