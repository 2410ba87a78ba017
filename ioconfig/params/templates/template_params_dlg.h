/*
 * The caller fills the fields before the dialog opens. Name and description are always shown;
 * templateId, templateType and version are read only when haveTemplate is set.
 */
#pragma once
// "Template Params" (174): one catalogue template's parameters, read only.
#include "platform/cstring.h"
#include "ui/dialog.h"

struct sqlite3;

namespace ioconfig {

enum TemplateParamsIds : int {
  kTemplateParamsDlgId = 174,
  kParamsList = 1606,
  kParamsName = 1604,
  kParamsDescription = 1605,
};

class TemplateParamsDlg : public ui::Dialog {
public:
  explicit TemplateParamsDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  // Connection with the catalogue attached as SysDB.
  sqlite3* user = nullptr;
  bool haveTemplate = false;
  int templateId = 0;  // the catalogue's TemplateID
  CString name;
  CString description;
  CString templateType;
  CString version;

protected:
  bool OnInitDialog() override;
};

}  // namespace ioconfig
