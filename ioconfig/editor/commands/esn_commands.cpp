// Replace ESN on the selected unit item: the unit takes another physical
// unit's ESN and keeps its name, cards, I/Os and mapping. While the main
// program replaces a unit by the connected one, the connected unit's card
// table is compared with the unit's cards first.
#include <cstdlib>
#include <string>

#include "configdb/lookups/catalogue_lookups.h"
#include "configdb/lookups/esn.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/editor/commands/esn_replace.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/commands/structure_commands.h"
#include "ioconfig/editor/commands/unit_rules.h"
#include "sysdef/state/automation.h"
#include "ui/interaction.h"

namespace ioconfig {
namespace {

// This is the base for the trace ids of this file's queries.
constexpr unsigned kTrace = 41180;
constexpr unsigned kQuestion = platform::kMbYesNo | platform::kMbIconQuestion;
constexpr unsigned kWarning = platform::kMbOk | platform::kMbIconWarning;

// The card table a connected unit reported: one 17-character entry a slot.
using CardTable = std::array<std::string, 8>;

}  // namespace

void TreeStructureCommands::ReplaceEsn() {
  const ui::TreeItem item = Selected();
  const int unitId = dialog_.ItemUnitId(item);
  if (unitId <= 0) return;
  sqlite3* user = User();
  const CString systemName = dialog_.ItemSystemName(item);
  const int systemId = configdb::GetSystemId(user, systemName);
  const int systemType = configdb::GetSystemTypeId(user, systemId);
  // The base unit type is looked up in the catalogue by the system's type id, then trimmed.
  CString newType = configdb::SqlQueryText(Catalogue(), "SELECT UnitType, Version FROM BaseUnit WHERE "
                                                        "SupportSystemTypeID = " + configdb::IntToStr(systemType),
                                           kTrace + 1);
  newType.Trim();
  // If the system's type has no base unit type, the command ends.
  if (newType.IsEmpty()) return;
  const CString newVersion = configdb::GetLatestCatalogueVersion(Catalogue(), newType);
  CString name;
  CString oldEsn;
  {
    // The unit must exist in TempBaseUnit; its description and current ESN are kept for the checks
    // and for renaming.
    configdb::SqlRows unit(user, "SELECT Description, ESN FROM TempBaseUnit WHERE UnitID = " +
                                     configdb::IntToStr(unitId),
                           kTrace + 2);
    if (!unit.Next()) return;
    name = unit.Text(0);
    oldEsn = unit.Text(1);
  }

  sysdef::AutomationRecord& automation = sysdef::Automation();
  // The automation record is shared state. Only its replace-unit mode turns on the card comparison
  // and the step handling below.
  const bool replacing = automation.mode == sysdef::kAutoReplaceUnit;
  const CString connectedEsn = automation.text;
  CString note;
  CString oldPlatform;  // the old unit's platform model, once compared
  CString proposal = oldEsn;
  // The comparison runs only at step 2 or 3, and only while no unit of the system already has the
  // connected ESN.
  if (replacing && (automation.step == 2 || automation.step == 3) &&
      dialog_.routeUnits_->UnitIdByEsn(systemId, connectedEsn) == 0) {
    const CardModels oldCards = ReadCardModels(user, unitId);
    // Entry 1 is kept as text, so the step check further on can compare it with
    // automation.unitNumber.
    oldPlatform = configdb::IntToStr(oldCards[1]);
    // Without unitData there is no note, and the proposed ESN stays the old one.
    if (automation.unitData != nullptr) {
      const CardTable& table = *static_cast<const CardTable*>(automation.unitData);
      CardModels newCards{};
      for (std::size_t i = 0; i < newCards.size(); ++i) newCards[i] = CardModel(CString(table[i]));
      note = CardComparisonNote(oldCards, newCards, connectedEsn, oldEsn);
      proposal = connectedEsn;
    }
  }

  CString esn = dialog_.InputBox("Please enter the ESN of new unit:", proposal);
  esn.Trim();
  if (!esn.IsEmpty()) {
    CString message;
    // An invalid ESN is shown to the user, then cleared, so the next check ends the command.
    if (configdb::ValidateEsn(esn, message, Catalogue(), 0) != configdb::kEsnValid) {
      Ask(message + "\n\nPlease try again.", "Invalid ESN", kWarning);
      esn.Empty();
    }
  }
  if (esn.IsEmpty()) return;
  // Another unit of this type with the ESN in the system blocks the change. Re-entering the unit's
  // own ESN does not.
  if (UnitExists(user, newType, esn, systemId) && esn != oldEsn) {
    Ask("Error: Unit already exists with ESN " + esn + "\n\nPlease try again.", "Existing unit", kWarning);
    return;
  }
  bool confirmed = false;
  // The note is shown only when the entered ESN is the connected one. Yes there replaces the
  // generic confirmation below.
  if (!note.IsEmpty() && esn == connectedEsn) {
    if (Ask("PLEASE NOTE:\n\n" + note + "\nDo you wish to change the ESN of this unit now\n and fix the plug-in cards "
                                        "later?",
            "Incompatible unit", kQuestion) != ui::IDYES) {
      return;
    }
    confirmed = true;
  }
  if (name.IsEmpty()) return;
  const CString label = dialog_.Tree(kSystemTree).GetItemText(item);
  // If the item's label already contains the entered ESN, nothing is replaced.
  if (label.Find(esn) >= 0) return;
  if (!confirmed && Ask("Replace " + label + " with an identical unit which has ESN = " + esn + " ?", "Replace ESN",
                        kQuestion) != ui::IDYES) {
    return;
  }
  // At step 2 with the connected ESN, the step moves to 3 only when no platform was compared or
  // the platform matches unitNumber. Otherwise the user gets manual-replacement instructions and
  // the step is left unchanged.
  if (replacing && automation.step == 2 && esn == connectedEsn) {
    if (oldPlatform.IsEmpty() || std::atoi(oldPlatform) == automation.unitNumber) {
      automation.step = 3;
      dialog_.MarkEdited();
    } else {
      Ask(ManualReplacementText(esn, label, dialog_.mappingCommands_->IsPlaybackEnabled(systemId)),
          "Incompatible unit", kWarning);
      return;
    }
  }
  // The rename question is asked only when ProposedUnitName returns a name.
  const CString proposedName = ProposedUnitName(name, oldEsn, esn);
  if (!proposedName.IsEmpty() &&
      Ask("Also Rename " + name + " as " + proposedName + "\nbased on replacement ESN of " + esn + "?",
          "Pattern detected in unit name", kQuestion) == ui::IDYES) {
    name = proposedName;
  }
  EsnReplacement replacement;
  replacement.unitId = unitId;
  replacement.unitType = newType;
  replacement.version = newVersion;
  replacement.esn = esn;
  replacement.name = name;
  // Finish is told of success when ReplaceEsnRows returns 0.
  Finish(systemName, ReplaceEsnRows(user, replacement) == 0);
}

}  // namespace ioconfig
