#pragma once
// The "Templates" group of the IO Configuration dialog (the loaded template's
// name, "Link", "Apply and Manage" / "Load and Manage", "Save") behind an
// interface, so that the template feature plugs in without the dialog
// changing. The stand-in made by MakeUnlinkedTemplateGroup shows every I/O as
// not linked, keeps its buttons disabled and leaves TempIOs.TemplateID as
// stored when OK is pressed.
#include <functional>
#include <memory>
#include <vector>

#include "ioconfig/params/param_rows.h"
#include "platform/cstring.h"

struct sqlite3;

namespace ui {
class Dialog;
}

namespace ioconfig {

enum TemplateGroupIds : int {
  kTemplateGroupBox = 1046,
  kTemplateName = 1547,
  kTemplateLink = 1544,
  kTemplateApplyManage = 1545,
  kTemplateSave = 1546,
};

// What the group sees of the dialog while it runs.
struct TemplateGroupContext {
  ui::Dialog* dialog = nullptr;  // its controls, the template ids above among them
  sqlite3* user = nullptr;       // working copy, catalogue attached as SysDB
  int unitId = 0;
  int ioId = 0;  // the I/O shown
  CString ioType, ioVersion, cardType;
  std::vector<ParamRow>* rows = nullptr;  // the parameter list's rows
  std::function<void()> showRows;         // shows *rows again after the group changed them
  std::function<void()> markChanged;      // enables OK and reports the I/O changed
  bool* templatesChanged = nullptr;
};

class TemplateGroup {
public:
  virtual ~TemplateGroup() = default;
  // An I/O was loaded: show whether it is linked.
  virtual void ShowTemplateLink(const TemplateGroupContext& context) = 0;
  // The user edited a parameter: the I/O no longer matches its template.
  virtual void ParametersEdited(const TemplateGroupContext& context) = 0;
  virtual void OnLinkClicked(const TemplateGroupContext& context) = 0;
  virtual void OnApplyAndManage(const TemplateGroupContext& context) = 0;
  virtual void OnSaveTemplate(const TemplateGroupContext& context) = 0;
  // OK, after the I/O was committed: writes the I/O's link.
  virtual void SaveTemplateLink(const TemplateGroupContext& context) = 0;
};

std::unique_ptr<TemplateGroup> MakeUnlinkedTemplateGroup();

}  // namespace ioconfig
