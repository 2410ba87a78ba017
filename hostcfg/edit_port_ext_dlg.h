#pragma once
// "Edit Port Setting" (dialog 437): the network, unit and port that serve
// one Elgal point. The rules are ElgalPortEditor's; the dialog keeps the
// group's link list up to date itself on OK.
#include <array>
#include <memory>
#include <string>

#include "dialogs/edit_dialogs.h"
#include "hostcfg/logic/elgal/elgal_port_rules.h"

namespace hostcfg {

enum EditPortExtIds : int {
  kPortNetworkGroup = 3360,
  kPortUnitList = 3440,
  kPortUnitLabel = 3443,
  kPortIoGroup = 3366,
};
// The 32 port buttons, "1" to "32".
extern const std::array<int, 32> kPortButtonIds;

class EditPortExtDlg : public dialogs::EditBaseDlg {
public:
  explicit EditPortExtDlg(ui::Dialog* parent = nullptr);
  ~EditPortExtDlg() override;
  static ui::DialogTemplate MakeTemplate();

  // Set by the caller before DoModal.
  std::string title;
  int hiddenMask = 0;
  int slot = 0, subUnit = 0, index = 0, group = 0;
  sysdef::ElgalPortLinkList* linkList = nullptr;
  // In and out: the setting, port from 1; `changed` says OK changed it.
  int kind = 0, unit = 0, port = 1;

  const ElgalPortEditor* Editor() const { return editor_.get(); }

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  void ShowNetwork();
  void ShowPorts();
  void OnUnitChosen();

  std::unique_ptr<ElgalPortEditor> editor_;
};

}  // namespace hostcfg
