// Template 102: the configuration tool's window, in pixels at its normal
// size of 800 x 600. The view controls are placed by LayoutControls; the
// rectangles here are where they stand at that size. The controls' fixed
// widths were drawn for a narrow 8-point face; 7 points of ours fit them.
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"

namespace ioconfig {

using ui::ControlKind;
using ui::Ctl;

// Builds the template with a 7-point face at 800 x 600. `use` decides only whether the systems
// list allows one selection or several.
ui::DialogTemplate IoConfigDlg::MakeTemplate(IoConfigUse use) {
  ui::DialogTemplate t{kIoConfigDlgId, "TavixIOConfig", 7, 800, 600, {}, true};
  // Each call appends one control, so the order of the calls below is the order of the controls in
  // the template.
  auto add = [&t](int id, ControlKind kind, const char* caption, int x, int y, int w, int h, unsigned style = 0) {
    t.controls.push_back(Ctl(id, kind, caption, x, y, w, h, style));
  };
  const unsigned hidden = ui::kHidden;
  // The views.
  add(kTabPageFrame, ControlKind::GroupBox, "", 4, 42, 792, 494, hidden);
  add(kViewTabs, ControlKind::Tab, "", 4, 20, 792, 24, hidden);
  // The system tree and the systems list share the view rectangle, 8,44 by 784x488. The visibility
  // table shows only one of them for each view.
  add(kSystemTree, ControlKind::Tree, "", 8, 44, 784, 488, hidden | ui::kHasButtons | ui::kShowSelAlways);
  // Several systems may be selected, except in the picker.
  const unsigned selection = use == IoConfigUse::kPicker ? ui::kSingleSelect : 0u;
  // The only view control not hidden at the start, but disabled. Being owner data, its rows come
  // from the row source that RefreshSystemsList sets.
  add(kSystemsList, ControlKind::ReportList, "", 8, 44, 784, 488,
      ui::kOwnerData | ui::kShowSelAlways | ui::kDisabled | selection);
  // The mapping lists span 8-158, 163-433 and 463-792. The 30-pixel gap from 433 to 463 holds the
  // map buttons.
  add(kMapListLeft, ControlKind::ReportList, "", 8, 44, 150, 488, hidden | ui::kOwnerData | ui::kShowSelAlways);
  add(kMapListMiddle, ControlKind::ReportList, "", 163, 44, 270, 488, hidden | ui::kOwnerData | ui::kShowSelAlways);
  add(kMapListRight, ControlKind::ReportList, "", 463, 44, 329, 488, hidden | ui::kOwnerData | ui::kShowSelAlways);
  // The route tree (8-321), the 5-pixel splitter and the route list (326-792) divide the same
  // area.
  add(kRouteTree, ControlKind::Tree, "", 8, 44, 313, 488, hidden | ui::kHasButtons | ui::kShowSelAlways);
  add(kSplitter, ControlKind::Splitter, "", 321, 44, 5, 488, hidden);
  add(kRouteList, ControlKind::ReportList, "", 326, 44, 466, 488, hidden | ui::kShowSelAlways);
  // The statics.
  add(kBanner, ControlKind::Static, "Label_Welcome", 200, 220, 400, 80, hidden | ui::kCenter);
  add(kStatusText, ControlKind::Static, "", 500, 1, 292, 38, hidden);
  add(kHostSystemName, ControlKind::Static, "HostSys", 8, 2, 200, 16, hidden);
  add(kHostSystemVersion, ControlKind::Static, "", 210, 2, 200, 16, hidden);
  // In the picker, RefreshSystemsList moves this heading over the list and gives it its own text.
  add(kHostSystemHeading, ControlKind::Static, "-- System In Host --", 420, 2, 300, 20, hidden);
  add(kSummary, ControlKind::Static, "SUMMARY", 4, 539, 60, 58, hidden);
  add(kSummary2, ControlKind::Static, "SUMMARY2", 64, 539, 64, 58, hidden);
  add(kRouteStatus, ControlKind::Picture, "Status", 383, 540, 20, 20, hidden);
  // The button row.
  add(kLoadButton, ControlKind::PushButton, "Load", 338, 566, 50, 22, hidden);
  add(kMergeButton, ControlKind::PushButton, "Merge", 413, 566, 50, 22, hidden | ui::kDisabled);
  // Save and the Edit button (captioned "Manifest") are shown from the start. The buttons stand 75
  // pixels apart.
  add(kSaveButton, ControlKind::PushButton, "Save", 488, 566, 50, 22);
  add(kEditButton, ControlKind::PushButton, "Manifest", 563, 566, 50, 22);
  // Exit starts disabled and is shown by RefreshSystemsList.
  add(kExitButton, ControlKind::PushButton, "Exit", 638, 566, 50, 22, ui::kDisabled);
  // The three map buttons stand in the gap between the middle and right lists, 50 pixels apart.
  add(kMapButton, ControlKind::PushButton, "<<", 433, 94, 20, 20, hidden);
  add(kUnmapButton, ControlKind::PushButton, ">>", 433, 144, 20, 20, hidden);
  add(kIoButton, ControlKind::PushButton, "IO", 433, 194, 20, 20, hidden);
  // The bottom row of options.
  add(kSystemsCombo, ControlKind::Combo, "", 8, 539, 120, 22, hidden);
  add(kDisplayEsn, ControlKind::CheckBox, "Display ESN", 8, 563, 120, 20, hidden);
  add(kSupportedParams, ControlKind::CheckBox, "Supported Params", 8, 582, 120, 20, hidden);
  add(kMapModeGroup, ControlKind::GroupBox, "", 128, 533, 127, 66, hidden);
  // kGroup starts each radio group, so the three map modes, and below them the start-address and
  // size pairs, each form their own group.
  add(kNormalMapMode, ControlKind::Radio, "Normal Map/Unmap", 133, 542, 120, 15, hidden | ui::kGroup);
  add(kRangeMapMode, ControlKind::Radio, "Range Map", 133, 562, 120, 15, hidden);
  add(kRangeUnmapMode, ControlKind::Radio, "Range Unmap", 133, 582, 120, 15, hidden);
  add(kRouteOption1, ControlKind::Combo, "", 133, 539, 120, 22, hidden);
  add(kRouteOption2, ControlKind::Combo, "", 133, 560, 120, 22, hidden);
  add(kRouteOption3, ControlKind::Combo, "", 133, 581, 120, 22, hidden);
  // The bus and range combos share one rectangle, and so do the check boxes at 258,563 and at
  // 258,582. Each view shows only one of each set, and the layout moves them.
  add(kBusCombo, ControlKind::Combo, "", 258, 539, 120, 22, hidden);
  add(kRangeCombo, ControlKind::Combo, "", 258, 539, 120, 22, hidden);
  add(kReverseView, ControlKind::CheckBox, "Reverse view", 258, 563, 120, 20, hidden);
  add(kUsedAddressOnly, ControlKind::CheckBox, "Used address only", 258, 563, 120, 20, hidden);
  add(kShowAllInputs, ControlKind::CheckBox, "Show All Inputs", 258, 582, 120, 20, hidden);
  add(kSortBy, ControlKind::CheckBox, "Sort by ", 258, 582, 120, 20, hidden);
  add(kIoFilter, ControlKind::CheckBox, "IO Filter", 258, 582, 70, 20, hidden);
  add(kListAllUnits, ControlKind::CheckBox, "&List All Units", 262, 566, 112, 22, hidden | ui::kPushLike);
  add(kFilterCombo, ControlKind::Combo, "", 8, 539, 120, 22, hidden);
  add(kAutoMapRangeKindCombo, ControlKind::Combo, "", 557, 539, 120, 22, hidden);
  add(kAddressKindCombo, ControlKind::Combo, "", 677, 539, 120, 22, hidden);
  // Placed at the origin and never shown by any view rule here.
  for (int id : kHiddenAutoMapCombos) add(id, ControlKind::Combo, "", 0, 0, 60, 22, hidden);
  // The AutoMap panel, at the right of the view area.
  add(kAutoMapThisParameter, ControlKind::CheckBox, "AutoMap this Parameter", 620, 50, 172, 20, hidden);
  add(kChangeOrderText, ControlKind::Static, "Change Order    of this Parameter", 620, 76, 110, 34, hidden);
  add(kAutoMapUp, ControlKind::PushButton, "Up", 736, 74, 44, 22, hidden);
  add(kAutoMapDown, ControlKind::PushButton, "Dn", 736, 98, 44, 22, hidden);
  add(kStartAddressGroup, ControlKind::GroupBox, " Start Address: ", 620, 128, 160, 96, hidden);
  add(kFollowOn, ControlKind::Radio, "Follow on", 630, 148, 140, 20, hidden | ui::kGroup);
  add(kSpecifyAddress, ControlKind::Radio, "Specify Address:", 630, 170, 140, 20, hidden);
  add(kStartAddressEdit, ControlKind::Edit, "", 630, 194, 140, 22, hidden);
  add(kSizeGroup, ControlKind::GroupBox, " Size to Allocate: ", 620, 232, 160, 96, hidden);
  add(kMinimumSize, ControlKind::Radio, "Minimum", 630, 252, 140, 20, hidden | ui::kGroup);
  add(kSpecifySize, ControlKind::Radio, "Specify Size:", 630, 274, 140, 20, hidden);
  add(kSizeEdit, ControlKind::Edit, "", 630, 298, 140, 22, hidden);
  add(kAutoMapRangeLabel, ControlKind::Static, "Address Range:", 620, 336, 160, 16, hidden | ui::kDisabled);
  add(kAutoMapRangeCombo, ControlKind::Combo, "", 620, 354, 160, 22, hidden | ui::kDisabled);
  add(kPerformAutoMap, ControlKind::PushButton, "Perform  AutoMap", 620, 390, 160, 26, hidden);
  add(kAutoMapImport, ControlKind::PushButton, "Import", 620, 426, 76, 24, hidden);
  add(kAutoMapExport, ControlKind::PushButton, "Export", 704, 426, 76, 24, hidden);
  return t;
}

}  // namespace ioconfig
