#pragma once
// "Save As" (168): the IO Configuration dialog's Save of its parameter list
// as a template, either over an existing template of the I/O's kind or as a
// new one. It only checks and reports the choice; the caller writes.
#include "ioconfig/params/templates/template_kinds.h"
#include "platform/cstring.h"
#include "ui/dialog.h"

struct sqlite3;

namespace ioconfig {

enum TemplateSaveAsIds : int {
  kSaveAsDlgId = 168,
  kSaveAsUpdate = 1562,
  kSaveAsCreate = 1563,
  kSaveAsList = 1561,
  kSaveAsDescription = 1020,
  kSaveAsName = 1548,
};

enum TemplateSaveResult : int {
  kTemplateSaveNone = 0,
  kTemplateSaveCreate = 255,
  kTemplateSaveUpdate = 65280,
};

class TemplateSaveAsDlg : public ui::Dialog {
public:
  explicit TemplateSaveAsDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  // --- Filled by the caller ---
  sqlite3* user = nullptr;
  int systemId = 0;
  int ioId = 0;
  TemplateKind kind;
  // --- Read back after IDOK ---
  int result = kTemplateSaveNone;
  CString name;
  CString description;
  int mode = -1;  // 0 update existing, 1 create new

protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

private:
  void SetMode(int newMode);
  void OnCreateOk();
  void OnUpdateOk();
};

}  // namespace ioconfig
