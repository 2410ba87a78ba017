#pragma once
// "Select Template" (170): a system's templates with the number of I/Os
// linked to each. Manage mode ("Manage Templates", from the system tree)
// lists every kind; load mode ("Load & Manage Templates", from the IO
// Configuration dialog) lists the I/O's own kind and hands back the chosen
// name. Both view linked I/Os, rename, delete and import.
#include "ioconfig/params/templates/template_kinds.h"
#include "platform/cstring.h"
#include "ui/dialog.h"

struct sqlite3;

namespace ioconfig {

enum TemplateManagerIds : int {
  kTemplateManagerDlgId = 170,
  kManagerViewLinked = 1564,
  kManagerKindCombo = 1581,
  kManagerRename = 1566,
  kManagerDelete = 1568,
  kManagerList = 1560,
  kManagerKindLabel = 1703,
  kManagerImport = 1580,
};

class TemplateManagerDlg : public ui::Dialog {
public:
  explicit TemplateManagerDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  // --- Filled by the caller ---
  int systemId = 0;
  TemplateKind kind{kAllTemplateTypes, "", ""};  // load mode: the I/O's kind
  sqlite3* user = nullptr;
  bool manageMode = false;
  // --- Read back ---
  CString selectedName;  // load mode: the template chosen
  bool changed = false;  // a rename, delete or import changed the templates

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  void FillKindCombo();
  void OnKindCloseUp();
  void FillList();
  // Manage mode: the list of the combo's kind; load mode: of the I/O's kind.
  void RefreshList();
  void UpdateButtons();
  // The one selected row, -1 when none or several.
  int SingleSelection() const;
  // SingleSelection, telling the user `complaint` when there is none.
  int SelectionOrComplain(const char* complaint);
  void OnViewLinked();
  void OnRename();
  void OnDelete();
  void OnImport();

  TemplateKindTable kinds_;
};

}  // namespace ioconfig
