#pragma once
// The radio setup dialog's controls and the groups its layout shows, hides
// and moves together.
#include <vector>

#include "ui/dialog_template.h"

namespace unitsetup {

ui::DialogTemplate BaseDlgTemplate();

struct BaseGroup {
  enum Kind { kFrequency, kThresholds, kFire, kCommCheck, kDinReporting, kOpenCircuit, kReportAsap, kFactory };
  Kind kind;
  int column;  // 0 left, 1 right
  std::vector<int> ids;  // the first one's top is the group's top
};
std::vector<BaseGroup> BaseGroups();

}  // namespace unitsetup
