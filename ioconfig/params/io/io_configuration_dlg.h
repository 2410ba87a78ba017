#pragma once
// Dialog 133 "IO Configuration": the I/Os of one card of one unit (card 0:
// the unit's own) in the working copy. The left column names the card and
// offers its I/O numbers; the list shows the chosen I/O's parameters; a
// double-click, the space bar or Enter edits one in the IO Parameter dialog;
// OK writes the I/O back in one transaction. The caller fills the inputs,
// runs it modally and reads the results; what it wrote is already in the
// working copy.
#include <memory>
#include <vector>

#include "ioconfig/params/io/param_rows.h"
#include "ioconfig/params/io/template_group.h"
#include "platform/cstring.h"
#include "ui/dialog.h"

struct sqlite3;

namespace ioconfig {

enum IoConfigurationIds : int {
  kIoConfigOk = 1069,
  kIoConfigIoGroup = 1044,
  kIoConfigParamsGroup = 1043,
  kIoConfigCardInfo = 1042,
  kIoConfigIoNumberCaption = 1040,
  kIoConfigIoNumber = 1041,
  kIoConfigVersionCaption = 1027,
  kIoConfigVersion = 1029,
  kIoConfigTypeCaption = 1026,
  kIoConfigNameCaption = 1025,
  kIoConfigDescriptionCaption = 1028,
  kIoConfigList = 1004,
  kIoConfigName = 1023,
  kIoConfigDescription = 1022,
  kIoConfigType = 1024,
};

class IoConfigurationDlg : public ui::Dialog {
public:
  explicit IoConfigurationDlg(ui::Dialog* parent = nullptr);
  ~IoConfigurationDlg() override;
  static ui::DialogTemplate MakeTemplate();

  // --- Inputs ---
  sqlite3* catalogue = nullptr;
  sqlite3* user = nullptr;  // working copy, catalogue attached as SysDB
  int unitId = 0;
  int cardId = 0;
  int ioId = 0;      // 0: the card's I/Os are offered for a choice
  int headIoId = 0;  // the head of the I/O's serial array, 0 none
  void SetTemplateGroup(std::unique_ptr<TemplateGroup> group) { templates_ = std::move(group); }

  // --- Results ---
  bool ioChanged = false;         // the working copy of the I/O (or its link) changed
  bool templatesChanged = false;  // templates of the system were written
  CString ioName;                 // the shown I/O's name

  const std::vector<ParamRow>& Rows() const { return rows_; }
  void EditParameter(int row);

protected:
  bool OnInitDialog() override;
  void OnOK() override;  // Enter: never closes
  void OnCancel() override;

private:
  void SetupColumns();
  void LoadCardIOs();
  void OnSelectIO();
  void FillParameterList(int forIoId);
  void ShowRows();
  void SaveIO();
  void OnOkButton();
  void OnNameOrDescriptionChange();
  // The keep-changes question when OK is offered: its answer (Yes has
  // saved), 0 when there was nothing to ask.
  int AskKeepChanges();
  TemplateGroupContext TemplateContext();

  std::vector<ParamRow> rows_;
  CString cardType_, cardVersion_, ioType_, ioVersion_, ioTypeDescription_, ioNumber_, description_;
  int ioIndex_ = -1;
  bool loading_ = false;
  bool committedOnce_ = false;
  bool lastSaveCommitted_ = false;
  std::unique_ptr<TemplateGroup> templates_;
};

}  // namespace ioconfig
