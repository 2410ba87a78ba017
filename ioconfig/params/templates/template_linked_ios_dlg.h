#pragma once
// "Linked IOs" (171): the I/Os linked to one template, by unit (ESN or the
// unit's description), card, I/O and I/O name. It only reads.
#include "platform/cstring.h"
#include "ui/dialog.h"

struct sqlite3;

namespace ioconfig {

enum LinkedIosIds : int {
  kLinkedIosDlgId = 171,
  kLinkedDisplayEsn = 1569,
  kLinkedList = 1567,
  kLinkedTemplateName = 1565,
};

class LinkedIosDlg : public ui::Dialog {
public:
  explicit LinkedIosDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  int templateId = 0;
  CString templateName;
  sqlite3* user = nullptr;

protected:
  bool OnInitDialog() override;

private:
  void FillLinkedIos(bool byEsn);
};

}  // namespace ioconfig
