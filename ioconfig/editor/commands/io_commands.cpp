// New Script, New Serial Array and Delete IO on the selected card or I/O
// item.
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/commands/io_edits.h"
#include "ioconfig/editor/commands/structure_commands.h"
#include "ioconfig/editor/commands/unit_rules.h"
#include "ui/interaction.h"

namespace ioconfig {

void TreeStructureCommands::NewScript() { AddIo(false); }
void TreeStructureCommands::NewSerialArray() { AddIo(true); }

// AddIo does nothing when the selection is not under a unit, since ItemUnitId gives a negative id
// there. It also does nothing when the owner's type or version comes back empty. ReadIoOwner reads
// the card's type and version when the item has a card id above zero, and the unit's otherwise, so
// an empty field means no matching row was found.
void TreeStructureCommands::AddIo(bool serialArray) {
  const ui::TreeItem item = Selected();
  const int unitId = dialog_.ItemUnitId(item);
  if (unitId < 0) return;
  const IoOwner owner = ReadIoOwner(User(), unitId, dialog_.ItemCardId(item));
  if (owner.type.IsEmpty() || owner.version.IsEmpty()) return;
  // The same flag that picks the list here also makes AddIoRow enforce the unit memory limit, so
  // only serial arrays can come back as kOverMemory.
  const std::vector<IoChoice> choices =
      serialArray ? SerialArrayChoices(User(), Catalogue(), owner) : ScriptChoices(Catalogue(), owner);
  std::vector<CString> shown;
  for (const IoChoice& choice : choices) shown.push_back(choice.shown);
  int index = -1;
  // Both an empty answer from Choose and an index outside choices end the command, which keeps
  // choices[index] below in range.
  if (Choose(serialArray ? "Please select the serial array:" : "Please select the script:",
             serialArray ? "Add serial array" : "Add script", shown, &index)
          .IsEmpty() ||
      index < 0 || index >= static_cast<int>(choices.size())) {
    return;
  }
  const CString name =
      dialog_.InputBox(serialArray ? "Please enter the serial array name:" : "Please enter the script name:", "");
  // A script may go without a name; a serial array may not.
  if (serialArray && name.IsEmpty()) return;
  // The system name is read from the item before AddIoRow, so Finish and Reveal use the name the
  // command started from.
  const CString systemName = dialog_.ItemSystemName(item);
  const IoAddResult result = AddIoRow(User(), owner, choices[static_cast<std::size_t>(index)], name, serialArray);
  // Finish is told of a change only for kAdded; a memory overrun was already rolled back by
  // AddIoRow, so it counts as no change.
  Finish(systemName, result.kind == IoAddResult::kAdded);
  if (result.kind == IoAddResult::kAdded) {
    Reveal(systemName, unitId, CardNumberOfId(User(), owner.cardId), true);
  }
  if (result.kind == IoAddResult::kOverMemory) {
    Ask("Maximum memory usage has been exceeded for this Unit!", "Memory",
        platform::kMbOk | platform::kMbIconInformation);
  }
}

// DeleteIoRow returns the number of rows it changed, and 0 both on failure and when no I/O
// matched, so Finish sees a change only when something was really removed.
void TreeStructureCommands::DeleteIO(int ioId) {
  const ui::TreeItem item = Selected();
  const CString label = dialog_.Tree(kSystemTree).GetItemText(item);
  if (Ask("Delete this IO (" + label + ")?", "Delete IO", platform::kMbYesNo | platform::kMbIconQuestion) !=
      ui::IDYES) {
    return;
  }
  const CString systemName = dialog_.ItemSystemName(item);
  Finish(systemName, DeleteIoRow(User(), ioId) > 0);
}

}  // namespace ioconfig
