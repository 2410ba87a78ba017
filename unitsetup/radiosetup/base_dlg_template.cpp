// The radio setup dialog's controls and the groups its layout shows, hides
// and moves together (base_dlg_template.h).
#include "unitsetup/radiosetup/base_dlg_template.h"

#include "unitsetup/radiosetup/base_dlg.h"

namespace unitsetup {

using ui::ControlKind;
using ui::Ctl;

namespace {

// An edit with its up-down control and a label before it.
void Field(ui::DialogTemplate& t, int labelId, const char* label, int editId, int x, int y, int labelWidth,
           int editWidth) {
  // Handlers reach the spin as editId + 1, which the enum's order keeps; it sits flush against the
  // edit's right edge, 2 units past the label.
  ui::AddLabelledEdit(t, labelId, label, editId, x, y, labelWidth, editWidth);
  t.controls.push_back(Ctl(editId + 1, ControlKind::Spin, "", x + labelWidth + 2 + editWidth, y, 11, 13));
}

}  // namespace

// Each Ctl takes an id, kind and text, then x, y, width and height, and optionally a style.
ui::DialogTemplate BaseDlgTemplate() {
  ui::DialogTemplate t{kBaseDlgId, "Setup Radio", 8, 372, 330, {}};
  auto& c = t.controls;
  // Frequency, network and power.
  c.push_back(Ctl(4700, ControlKind::Static, "Operating Frequency:", 7, 10, 78, 10));
  c.push_back(Ctl(kBaseFrequencyId, ControlKind::Edit, "", 88, 8, 58, 13));
  c.push_back(Ctl(kBaseChannelSpinId, ControlKind::Spin, "", 146, 8, 11, 13));
  c.push_back(Ctl(kBaseBandId, ControlKind::Static, "402.000 - 470.000 MHz", 88, 24, 112, 10));
  c.push_back(Ctl(kBaseNarrowId, ControlKind::Radio, "&12.5 kHz Channels", 7, 37, 84, 11, ui::kGroup));
  c.push_back(Ctl(kBaseWideId, ControlKind::Radio, "&25 kHz Channels", 7, 49, 84, 11));
  c.push_back(Ctl(kBaseOffsetId, ControlKind::CheckBox, "6.25 kHz offset", 100, 37, 84, 11));
  c.push_back(Ctl(4701, ControlKind::Static, "Network  Identifier:", 7, 68, 78, 10));
  c.push_back(Ctl(kBaseNetIdId, ControlKind::Combo, "", 88, 66, 40, 13));
  c.push_back(Ctl(4702, ControlKind::Static, "Output Power:", 7, 84, 78, 10));
  c.push_back(Ctl(kBasePowerId, ControlKind::Combo, "", 88, 82, 50, 13));
  c.push_back(Ctl(4703, ControlKind::Static, "mW", 142, 84, 16, 10));
  // Held but never shown: their values stay as read.
  c.push_back(Ctl(4704, ControlKind::Static, "Store && Forward Level:", 7, 100, 80, 10, ui::kHidden));
  c.push_back(Ctl(kBaseSafLevelId, ControlKind::Edit, "", 88, 98, 20, 13, ui::kHidden));
  c.push_back(Ctl(kBaseCommissioningId, ControlKind::CheckBox, "Commissioning", 120, 98, 70, 11, ui::kHidden));
  c.push_back(Ctl(kBasePowerMwId, ControlKind::Edit, "", 160, 82, 30, 13, ui::kHidden));

  // The box's top, 100, is the thresholds group's top, since the box is the group's first id.
  c.push_back(Ctl(kBaseThresholdsGroupId, ControlKind::GroupBox, "Battery Thresholds", 7, 100, 196, 48));
  // The four fields keep the enum's Good, Warn, Low, Fail order, two ids apart, which BaseGroups'
  // kBaseGoodId + 2 * i relies on.
  Field(t, 4705, "Good:", kBaseGoodId, 14, 112, 30, 30);
  Field(t, 4706, "Warn:", kBaseWarnId, 104, 112, 30, 30);
  Field(t, 4707, "Low:", kBaseLowId, 14, 129, 30, 30);
  Field(t, 4708, "Failed:", kBaseFailId, 104, 129, 30, 30);
  // Fire sits below the box and forms its own group, kFire.
  Field(t, 4709, "Output Fire Voltage:", kBaseFireId, 7, 152, 80, 30);

  c.push_back(Ctl(kBaseCommGroupId, ControlKind::GroupBox, "Comm check (h:mm)", 7, 170, 196, 48));
  Field(t, 4710, "When Idle:", kBaseIdleId, 14, 182, 50, 40);
  Field(t, 4711, "Output On:", kBaseOutOnId, 14, 199, 50, 40);

  c.push_back(Ctl(kBaseDinGroupId, ControlKind::GroupBox, "Din Reporting", 7, 222, 196, 82));
  const char* const kRates[4][2] = {
      {"Rate Increases", "%"}, {"Rate Decreases", "%"}, {"After Timeout", "mins"}, {"Rate Window", "secs"}};
  // Rows fall 17 units apart from y 234; the unit text lands at x 130, just past the spin, which
  // ends at 14 + 70 + 2 + 30 + 11 = 127.
  for (int i = 0; i < 4; ++i) {
    const int y = 234 + i * 17;
    // kBaseRepOverId + 2 * i walks RepOver, RepUnder, RepAfter and DiOver, each followed by its
    // spin.
    Field(t, 4712 + i, kRates[i][0], kBaseRepOverId + 2 * i, 14, y, 70, 30);
    c.push_back(Ctl(4716 + i, ControlKind::Static, kRates[i][1], 130, y + 2, 24, 10));
  }

  // The check-box columns and, in their place in factory mode, the tests.
  c.push_back(Ctl(kBaseOcGroupId, ControlKind::GroupBox, "Open Circuit Test", 210, 4, 155, 122));
  // Each Dout row is a position number then its box, 12 units below the one before.
  for (int i = 0; i < radio::kDoutPositions; ++i) {
    const int y = 16 + i * 12;
    c.push_back(Ctl(kBaseFirstDoutNumberId + i, ControlKind::Static, std::to_string(i + 1), 216, y + 1, 10, 10));
    c.push_back(Ctl(kBaseFirstDoutId + i, ControlKind::CheckBox, "", 228, y, 130, 11));
  }
  c.push_back(Ctl(kBaseAsapGroupId, ControlKind::GroupBox, "Report ASAP", 210, 130, 155, 134));
  for (int i = 0; i < radio::kDinPositions; ++i) {
    const int y = 142 + i * 12;
    c.push_back(Ctl(kBaseFirstDinNumberId + i, ControlKind::Static, std::to_string(i + 1), 216, y + 1, 12, 10));
    c.push_back(Ctl(kBaseFirstDinId + i, ControlKind::CheckBox, "", 230, y, 128, 11));
  }
  // The factory box shares the open-circuit box's corner at 210, 4 and starts hidden, as do its
  // buttons and readouts.
  c.push_back(Ctl(kBaseFactoryGroupId, ControlKind::GroupBox, "Factory Tests", 210, 4, 155, 76, ui::kHidden));
  c.push_back(Ctl(kBaseRadioUpId, ControlKind::PushButton, "Radio Up", 218, 17, 64, 14, ui::kHidden));
  c.push_back(Ctl(kBaseRadioTxId, ControlKind::PushButton, "RadioTX", 218, 35, 64, 14, ui::kHidden));
  c.push_back(Ctl(kBaseRadioRxId, ControlKind::PushButton, "Radio RX 2880", 218, 53, 64, 14, ui::kHidden));
  c.push_back(Ctl(4720, ControlKind::Static, "Errors:", 290, 19, 60, 10, ui::kHidden));
  c.push_back(Ctl(kBaseRxAverageId, ControlKind::Static, "", 290, 33, 70, 10, ui::kHidden));
  c.push_back(Ctl(kBaseRxPeakId, ControlKind::Static, "", 290, 47, 70, 10, ui::kHidden));

  // OK's caption reads ReProgram; the factory panel hides it and renames Cancel to Close.
  c.push_back(Ctl(ui::IDOK, ControlKind::DefPushButton, "&ReProgram", 258, 310, 52, 14));
  c.push_back(Ctl(ui::IDCANCEL, ControlKind::PushButton, "&Cancel", 313, 310, 52, 14));
  return t;
}

// Column 0 is the left side and 1 the right; each list starts with the control whose top counts as
// the group's top, a group box where there is one.
std::vector<BaseGroup> BaseGroups() {
  std::vector<BaseGroup> g;
  // Frequency has no box, so label 4700 at y 10 gives its top; the hidden store-and-forward,
  // commissioning and mW controls belong to no group.
  std::vector<int> frequency = {4700, kBaseFrequencyId, kBaseChannelSpinId, kBaseBandId, kBaseNarrowId, kBaseWideId,
                                kBaseOffsetId, 4701, kBaseNetIdId, 4702, kBasePowerId, 4703};
  g.push_back({BaseGroup::kFrequency, 0, frequency});
  std::vector<int> thresholds = {kBaseThresholdsGroupId};
  // Labels 4705 to 4708 with their edits and spins; 4709 and the fire pair go to kFire instead.
  for (int i = 0; i < 4; ++i)
    thresholds.insert(thresholds.end(), {4705 + i, kBaseGoodId + 2 * i, kBaseGoodSpinId + 2 * i});
  g.push_back({BaseGroup::kThresholds, 0, thresholds});
  g.push_back({BaseGroup::kFire, 0, {4709, kBaseFireId, kBaseFireSpinId}});
  g.push_back({BaseGroup::kCommCheck, 0,
               {kBaseCommGroupId, 4710, kBaseIdleId, kBaseIdleSpinId, 4711, kBaseOutOnId, kBaseOutOnSpinId}});
  std::vector<int> din = {kBaseDinGroupId};
  // Each rate row adds label, edit, spin and unit text, as the template laid them out.
  for (int i = 0; i < 4; ++i) din.insert(din.end(), {4712 + i, kBaseRepOverId + 2 * i, kBaseRepOverSpinId + 2 * i, 4716 + i});
  g.push_back({BaseGroup::kDinReporting, 0, din});
  std::vector<int> oc = {kBaseOcGroupId};
  for (int i = 0; i < radio::kDoutPositions; ++i) oc.insert(oc.end(), {kBaseFirstDoutNumberId + i, kBaseFirstDoutId + i});
  g.push_back({BaseGroup::kOpenCircuit, 1, oc});
  std::vector<int> asap = {kBaseAsapGroupId};
  for (int i = 0; i < radio::kDinPositions; ++i) asap.insert(asap.end(), {kBaseFirstDinNumberId + i, kBaseFirstDinId + i});
  g.push_back({BaseGroup::kReportAsap, 1, asap});
  // The factory group shares column 1 with the open-circuit and ASAP groups it stands in place of.
  g.push_back({BaseGroup::kFactory, 1,
               {kBaseFactoryGroupId, kBaseRadioUpId, kBaseRadioTxId, kBaseRadioRxId, 4720, kBaseRxAverageId,
                kBaseRxPeakId}});
  return g;
}

}  // namespace unitsetup
