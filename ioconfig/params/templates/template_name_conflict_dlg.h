#pragma once
// "Name Conflict" (175): a catalogue template's name the system has already;
// the user types a new name or skips the template, and with "Repeat" skips
// every further conflict of the import.
#include "platform/cstring.h"
#include "ui/dialog.h"

namespace ioconfig {

enum NameConflictIds : int {
  kNameConflictDlgId = 175,
  kConflictSkip = 1525,
  kConflictNewNameRadio = 1607,
  kConflictNameEdit = 1609,
  kConflictRepeat = 1608,
};

enum NameConflictChoice : int { kConflictNewName = 1, kConflictSkipTemplate = 2 };

class NameConflictDlg : public ui::Dialog {
public:
  explicit NameConflictDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  CString name;  // in: the conflicting name; out: the new name, trimmed
  int choice = kConflictNewName;
  bool repeat = false;

protected:
  bool OnInitDialog() override;
  void OnOK() override;
  // The box has no close button: the user answers with OK.
  void OnClose() override {}

private:
  void FocusWholeName();
  void OnNewName();
  void OnSkip();
};

}  // namespace ioconfig
