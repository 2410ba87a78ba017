#pragma once
// Dialog 134 "IO Parameter": one parameter of one I/O of the working copy,
// its value (free, from a value list, or an analog raw calibration value
// beside its real equivalent), its description and, for a pointer, its
// target; its identity and current map address are shown. It writes
// nothing: the caller fills the inputs, runs it modally and, when it was
// accepted, reads the outputs. Every close by OK or Enter validates the value
// first and counts as accepted.
#include <vector>

#include "ioconfig/params/io/param_info.h"
#include "ioconfig/params/io/param_rows.h"
#include "platform/cstring.h"
#include "ui/dialog.h"

struct sqlite3;

namespace ioconfig {

enum IoParameterIds : int {
  kParamUnitLabel = 1463,
  kParamRealCaption = 1462,
  kParamRawCaption = 1461,
  kParamReal = 1460,
  kParamOk = 1300,
  kParamFullRange = 1083,
  kParamTargetCaption = 1081,
  kParamTarget = 1082,
  kParamValueChoice = 1080,
  kParamMapAddress = 1068,
  kParamValueCaption = 1065,
  kParamDescriptionCaption = 1066,
  kParamMapCaption = 1067,
  kParamSystem = 1048,
  kParamUnit = 1049,
  kParamCardNumber = 1060,
  kParamCardType = 1061,
  kParamIoNumber = 1062,
  kParamIoType = 1063,
  kParamName = 1064,
  kParamValue = 1047,
  kParamDescription = 1045,
};

class IoParameterDlg : public ui::Dialog {
public:
  explicit IoParameterDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  // --- Inputs ---
  sqlite3* user = nullptr;  // working copy, catalogue attached as SysDB
  sqlite3* catalogue = nullptr;
  int ioId = 0;
  CString busType;
  CString currentAddress;                        // "" when not mapped
  CString currentTarget;                         // in the target combo's form
  const std::vector<ParamRow>* paramRows = nullptr;  // the IO Configuration list, for the port configuration
  std::vector<CString> valueTexts;               // empty: free entry
  CString systemText, unitText, cardNumberText, cardTypeText, ioNumberText, ioTypeText, paramText;

  // --- Inputs and outputs ---
  CString description;
  CString value;
  CString valueChoice;

  // --- Outputs ---
  CString target;
  CString mapAddress;  // the current address; "" when another parameter targets this one
  bool accepted = false;
  bool modified = false;

  // The parameter's name: the parameter label after its first blank.
  CString ParamName() const;
  bool RawRealMode() const;

protected:
  bool OnInitDialog() override;
  void OnOK() override;  // Enter
  void OnCancel() override;

private:
  void OnValueChange();
  void OnRealChange();
  void OnOkButton();
  bool ValidateValue();
  void Accept();
  void Layout(bool rawReal, bool valueList);
  CString PortConfig() const;
  void SetEditQuietly(int id, const CString& text);

  bool updating_ = true;
};

}  // namespace ioconfig
