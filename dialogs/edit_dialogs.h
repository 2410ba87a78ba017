#pragma once
// Small modal edit dialogs. The caller fills the value member, runs the
// dialog, and reads the value back when the changed flag is set.
#include <string>

#include "ui/dialog.h"

namespace dialogs {

enum EditDialogIds : int {
  kEditUnitId = 3282,
  kEditAiFloat = 3284,
  kEditValueAbove = 4125,
  kEditValueAfter = 4127,
  kEditValueNumber = 4129,
};

class EditBaseDlg : public ui::Dialog {
public:
  EditBaseDlg(ui::DialogTemplate tmpl, ui::Dialog* parent, std::string className);
  int TemplateId() const { return Template().id; }
  bool changed = false;

protected:
  void OnCancel() override;
};

class EditUnitDlg : public EditBaseDlg {
public:
  explicit EditUnitDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();
  static constexpr int kMinUnit = 2;
  static constexpr int kMaxUnit = 255;
  int unitId = 0;

protected:
  void OnOK() override;
};

class EditAiDlg : public EditBaseDlg {
public:
  explicit EditAiDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();
  int floatingPoint = 0;

protected:
  void OnOK() override;
};

// "Error !\n\nValue must be between 1 and 10"
std::string ValueRangeMessage(int minimum, int maximum);

class EditValueDlg : public ui::Dialog {
public:
  explicit EditValueDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  std::string caption = "Edit Value";
  std::string labelAbove;
  std::string labelAfter;
  int number = 0;
  int minimum = 0;
  int maximum = 0;

protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

}  // namespace dialogs
