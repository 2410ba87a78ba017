#pragma once
// "Copy system" (template 153): the copy's name and whether its route and
// map settings go with it. OK refuses a name any system has in any letter
// case; otherwise `resultName` holds the trimmed name. Cancel and a blank
// name leave it empty: nothing is to be copied.
#include <string>

#include "ui/dialog.h"

struct sqlite3;

namespace ioconfig {

enum CopySystemDlgIds : int {
  kCopySystemDlgId = 153,
  kCopySystemName = 1008,
  kCopySystemMap = 1182,
  kCopySystemRoute = 1183,
};

class CopySystemDlg : public ui::Dialog {
public:
  explicit CopySystemDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  int systemTypeId = 1;  // 2: a two-wire system, always copied with its route
  std::string proposedName;
  sqlite3* user = nullptr;
  // Read back after DoModal.
  bool copyMap = true;
  bool copyRoute = true;
  std::string resultName;

protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

}  // namespace ioconfig
