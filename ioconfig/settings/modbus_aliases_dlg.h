#pragma once
// "MODBUS Aliases" (template 159): the choice of a MODBUS system's alias
// mode, with the address each native block begins at under the mode in
// the list. It reads the catalogue and writes nothing; the caller sets
// `mode` and the connection and takes `mode` back (only OK changes it).
#include <array>
#include <vector>

#include "ioconfig/settings/alias_modes_view.h"
#include "ui/dialog.h"

struct sqlite3;

namespace ioconfig {

enum ModbusAliasIds : int {
  kModbusAliasesDlgId = 159,
  kAliasModeLabel = 1465,
  kAliasModeList = 1482,
};
// The blocks' fixed labels ("Osr 00001" ...) and the addresses shown beside them.
constexpr std::array<int, 6> kAliasBlockLabels = {1466, 1467, 1468, 1469, 1480, 1481};
constexpr std::array<int, 6> kAliasBlockTexts = {1489, 1500, 1501, 1502, 1503, 1504};

class ModbusAliasesDlg : public ui::Dialog {
public:
  explicit ModbusAliasesDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  int mode = -1;  // in: the current mode (below 1: none); out after OK: the chosen one, 0 none
  sqlite3* catalogue = nullptr;

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  void ShowAliasesOfSelection();

  std::vector<AliasModeRow> modes_;
};

// Runs the dialog; the mode afterwards (the one given when cancelled).
int ChooseAliasMode(sqlite3* catalogue, int currentMode, ui::Dialog* parent = nullptr);

}  // namespace ioconfig
