/*
 * The caller fills oldName, oldDescription, systemId and user before opening. OK writes through
 * RenameTemplate at once, and renamed tells the caller afterwards whether anything changed.
 */
#pragma once
// "Rename" (172): a template's new name and description, written at once.
#include "platform/cstring.h"
#include "ui/dialog.h"

struct sqlite3;

namespace ioconfig {

enum TemplateRenameIds : int {
  kRenameDlgId = 172,
  kRenameName = 1582,
  kRenameDescription = 1583,
};

class TemplateRenameDlg : public ui::Dialog {
public:
  explicit TemplateRenameDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  CString oldName;
  CString oldDescription;
  int systemId = 0;
  sqlite3* user = nullptr;
  // False after cancel or a failed write.
  bool renamed = false;

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  void Refuse(const char* text, const char* caption);
  void FocusWholeName();
};

}  // namespace ioconfig
