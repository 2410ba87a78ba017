#pragma once
// "Allowed ESNs": a list of unit ESNs the user collects for a radio
// network. The list lives only while the dialog is open: nothing is read
// from or sent to a unit and nothing is stored.
// No menu reaches it yet.
#include "dialogs/list_ctrl_ex.h"
#include "ui/dialog.h"
#include "ui/menu.h"

namespace unitsetup {

enum AllowedEsnsIds : int {
  kAllowedEsnsDlgId = 464,
  kAllowedList = 4460,
  kAllowedEntry = 4461,
  kAllowedAdd = 4462,
  kAllowedClearAll = 4463,
  kAllowedDeleteCmd = 34003,
};
inline constexpr std::intptr_t kAllowedRowData = 5349;

class CAllowedESNsDlg : public ui::Dialog {
public:
  // network: the network the opener's menu was on, -1 for none.
  CAllowedESNsDlg(ui::Dialog* parent, int network);
  bool OnInitDialog() override;
  bool OnCommand(int id, int code) override;

  int Network() const { return network_; }
  const ui::Menu& LastMenu() const { return lastMenu_; }

private:
  void OnAdd();
  void OnClearAll();
  void OnRightClick(ui::Notify& notify);

  int network_;
  dialogs::CListCtrlEx list_;
  ui::Menu lastMenu_;
  int clickedRow_ = -1;
};

}  // namespace unitsetup
