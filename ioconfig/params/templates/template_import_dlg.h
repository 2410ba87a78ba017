#pragma once
// "Import Templates" (173): the catalogue's templates by kind, several of
// which are copied into the system at once, asking for a new name where the
// system has the name already ("Name Conflict", 175); "View" shows one
// template's parameters ("Template Params", 174).
#include "ioconfig/params/templates/template_kinds.h"
#include "ui/dialog.h"

struct sqlite3;

namespace ioconfig {

enum TemplateImportIds : int {
  kImportDlgId = 173,
  kImportList = 1601,
  kImportKindCombo = 1603,
  kImportView = 1602,
};

class TemplateImportDlg : public ui::Dialog {
public:
  explicit TemplateImportDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  sqlite3* user = nullptr;  // the editing user database, the catalogue attached as SysDB
  int systemId = 0;
  // Templates stayed copied (also after a failure with some of them).
  bool imported = false;

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  void FillList();
  void OnListClick();
  void OnView();

  TemplateKindTable kinds_;
};

}  // namespace ioconfig
