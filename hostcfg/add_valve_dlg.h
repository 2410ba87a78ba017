#pragma once
// "Add Valve" (dialog 405), or "Edit Valve": one valve of the sequence
// editor's list, carried in the valve block the editor shares with it. The
// dialog opens showing the block (the output counted from 1) and OK writes
// it back.
#include "hostcfg/logic/irrigation/sequence_record.h"
#include "ui/dialog.h"

namespace hostcfg {

enum AddValveDlgIds : int {
  kValveName = 3104,
  kValveNet = 3088,
  kValveUnit = 3101,
  kValveOutput = 3265,
  kValveWater = 3266,
  kValveFertiliser = 3268,
};

inline constexpr const char* kEnterValveName = "Please enter a valve name";
inline constexpr const char* kNoSpacesInName = "Valve names can't have spaces";

class AddValveDlg : public ui::Dialog {
public:
  AddValveDlg(ui::Dialog* parent, bool edit, ValveBlock& shared);
  static ui::DialogTemplate MakeTemplate();

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  bool edit_;
  ValveBlock& shared_;
};

}  // namespace hostcfg
