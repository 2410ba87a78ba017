#pragma once
// The card, platform, script, serial-array, I/O and Replace ESN commands of
// the system tree, on the item the tree has selected. Each asks what it
// needs, changes the working copy in one transaction, and then rebuilds the
// system's item from the working copy, so that after a refusal, a No or a
// rollback the tree shows exactly what is stored.
#include <memory>
#include <string>
#include <vector>

#include "ioconfig/editor/commands/command_seams.h"
#include "ioconfig/editor/commands/platform_edits.h"
#include "ui/tree_ctrl.h"

namespace ioconfig {

class TreeStructureCommands final : public StructureCommands {
public:
  explicit TreeStructureCommands(IoConfigDlg& dialog);
  void NewPlatform() override;
  void NewCard() override;
  void MoveCard() override;
  void ChangeCard() override;
  void DeleteCard() override;
  void DeletePlatform() override;
  void ChangePlatform() override;
  void ChangeFirmware() override;
  void ReplaceEsn() override;
  void NewScript() override;
  void NewSerialArray() override;
  void DeleteIO(int ioId) override;

private:
  sqlite3* User();
  sqlite3* Catalogue();
  ui::TreeItem Selected();
  int Ask(const CString& text, const CString& caption, unsigned style);
  // The chosen text, trimmed ("" when cancelled); its index in `index`.
  CString Choose(const CString& prompt, const CString& title, const std::vector<CString>& choices, int* index = nullptr);
  // The system's item from the working copy; after a change that held, Save
  // on and Edit off.
  void Finish(const CString& systemName, bool edited);
  void AddIo(bool serialArray);
  // Brings the unit's card item into view, or its last I/O item.
  void Reveal(const CString& systemName, int unitId, int cardNumber, bool lastIo);
  // The platform chosen for the unit, its newest version, and whether it
  // makes the unit the base (asked with `caption`); false when cancelled.
  bool AskPlatform(int unitId, bool oncePerType, const char* caption, PlatformSpec& spec);

  IoConfigDlg& dialog_;
};

std::unique_ptr<StructureCommands> MakeTreeStructureCommands(IoConfigDlg& dialog);

// Before a card goes: 0 when no script parameter targets an I/O of the card;
// otherwise the scripts are listed and the answer is 1 (Yes) or 2 (No).
int ConfirmDeleteCardTargets(IoConfigDlg& dialog, int unitId, int cardId);

}  // namespace ioconfig
