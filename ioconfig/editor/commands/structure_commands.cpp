// What the structure commands share: the dialog's connections and selected
// item, questions and choices owned by the dialog, and the rebuild of the
// system's item once a command has ended.
#include "ioconfig/editor/commands/structure_commands.h"

#include "configdb/lookups/record_lookups.h"
#include "dialogs/prompt_dlg.h"
#include "ioconfig/editor/commands/card_edits.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/tree/tree_labels.h"
#include "ui/interaction.h"

namespace ioconfig {

// Keeps only a reference, so the dialog must outlive these commands.
TreeStructureCommands::TreeStructureCommands(IoConfigDlg& dialog) : dialog_(dialog) {}

// Asked of the dialog on each call, so a command uses the connection that is current at that
// moment.
sqlite3* TreeStructureCommands::User() { return dialog_.Connections().CurrentUser(); }
sqlite3* TreeStructureCommands::Catalogue() { return dialog_.Connections().Catalogue(); }
ui::TreeItem TreeStructureCommands::Selected() { return dialog_.Tree(kSystemTree).GetSelected(); }

// Answers the message box's button id (for example ui::IDYES), shown modally over the dialog.
int TreeStructureCommands::Ask(const CString& text, const CString& caption, unsigned style) {
  return ui::MessageBox(text.str(), caption.str(), style, &dialog_);
}

// `index` is -1 on cancel or on an empty choice; otherwise it is the prompt's result index. The
// returned text is trimmed, so a choice of "  " reads as cancelled.
CString TreeStructureCommands::Choose(const CString& prompt, const CString& title, const std::vector<CString>& choices,
                                      int* index) {
  if (index != nullptr) *index = -1;
  dialogs::PromptDlg dlg(&dialog_);
  dlg.caption = title.str();
  dlg.prompt = prompt.str();
  for (const CString& choice : choices) dlg.choices.push_back(choice.str());
  if (dlg.DoModal() != ui::IDOK) return CString();
  CString chosen = dlg.choiceText;
  chosen.Trim();
  if (index != nullptr && !chosen.IsEmpty()) *index = dlg.resultIndex;
  return chosen;
}

// The rebuild always runs, so the tree matches the working copy even after a rollback. The edited
// mark and the counts follow only when `edited` is true.
void TreeStructureCommands::Finish(const CString& systemName, bool edited) {
  dialog_.RebuildSystemItem(systemName);
  if (!edited) return;
  dialog_.MarkEdited();
  // Platforms and units decide the System tab's unit-type counts.
  dialog_.ShowUnitTypeCounts(configdb::GetSystemId(User(), systemName));
}

// Walks the tree level by level, matching system name, then unit id, then the card number parsed
// from the item label. Only the first match is revealed; with no match nothing scrolls.
void TreeStructureCommands::Reveal(const CString& systemName, int unitId, int cardNumber, bool lastIo) {
  ui::TreeCtrl tree = dialog_.Tree(kSystemTree);
  for (ui::TreeItem system = tree.GetChild(tree.GetRoot()); system != ui::kNoItem; system = tree.GetNextSibling(system)) {
    if (dialog_.ItemSystemName(system) != systemName) continue;
    for (ui::TreeItem unit = tree.GetChild(system); unit != ui::kNoItem; unit = tree.GetNextSibling(unit)) {
      if (dialog_.ItemUnitId(unit) != unitId) continue;
      for (ui::TreeItem card = tree.GetChild(unit); card != ui::kNoItem; card = tree.GetNextSibling(card)) {
        if (CardNumberOfLabel(tree.GetItemText(card)) != cardNumber) continue;
        ui::TreeItem shown = card;
        // The loop ends on the card's last child. With `lastIo` false, or a card with no I/O
        // items, the card itself is shown.
        for (ui::TreeItem io = tree.GetChild(card); lastIo && io != ui::kNoItem; io = tree.GetNextSibling(io)) shown = io;
        tree.EnsureVisible(shown);
        return;
      }
    }
  }
}

std::unique_ptr<StructureCommands> MakeTreeStructureCommands(IoConfigDlg& dialog) {
  return std::make_unique<TreeStructureCommands>(dialog);
}

// Collects the scripts that target the card's I/Os. With none, it answers 0 without asking.
// Otherwise No is the default button, and any answer other than Yes gives 2.
int ConfirmDeleteCardTargets(IoConfigDlg& dialog, int unitId, int cardId) {
  const CString lines = CardTargetLines(dialog.Connections().CurrentUser(), unitId, cardId);
  if (lines.IsEmpty()) return 0;
  const int answer = ui::MessageBox(
      "Some IOs in this card are targets of scripts, deleting this card will stop the following scripts:\n" +
          lines.str() + "Do you still want to delete this card?",
      "Delete target IO", platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2, &dialog);
  return answer == ui::IDYES ? 1 : 2;
}

}  // namespace ioconfig
