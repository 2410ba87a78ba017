#pragma once
// The narrow edit dialog of the mapping designer's tree view (dialog 452):
// the controller point of one I/O, chosen from the designer's choices
// ("Unused" first), with the chosen point's name beside it.
#include <string>
#include <vector>

#include "hostcfg/logic/designer/mapping_designer.h"
#include "ui/dialog.h"

namespace hostcfg {

enum EditListNameIds : int {
  kEditListDlgId = 452,
  kEditListChoice = 4005,
  kEditListName = 3104,
  kEditListLabel = 3445,
  kEditListNameLabel = 3446,
};

class EditListNameDlg : public ui::Dialog {
public:
  explicit EditListNameDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  // Filled by the designer.
  std::string caption;
  std::vector<EditChoice> choices;
  std::vector<std::string> names;  // per choice; empty in Elgal mode
  int current = 0;                 // the position of the I/O's point among the choices
  bool elgal = false;
  bool relay = false;
  // After OK: the point value of the chosen entry.
  int chosenValue = 0;

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  void ShowName();
};

}  // namespace hostcfg
