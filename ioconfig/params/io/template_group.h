#pragma once
// The "Templates" group of the IO Configuration dialog (the loaded template's
// name, "Link", "Apply and Manage" / "Load and Manage", "Save") behind an
// interface, so that the dialog's shell stays apart from the template
// feature (MakeTemplateGroup, template_link_group.h).
#include <functional>
#include <memory>
#include <vector>

#include "ioconfig/params/io/param_rows.h"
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
  sqlite3* catalogue = nullptr;
  int unitId = 0;
  int ioId = 0;  // the I/O shown
  CString ioType, ioVersion, cardType;
  CString ioTypeDescription;  // "Analog Input" gets the real value beside raw values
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

}  // namespace ioconfig
