// The "IO Filter" box of the Mapping Edit page (io_filter_command.h).
#include "ioconfig/mapping/page/io_filter_command.h"

#include "ioconfig/addressing/lists/io_type_filter.h"
#include "ioconfig/addressing/buses/native_address.h"
#include "ioconfig/params/filter/filter_options_dlg.h"

namespace ioconfig {
namespace {

// The reversed view rebuilds the left list, and the normal view rebuilds the mappable parameters
// at the address.
IoFilterRebuild RebuildOf(const MappingPageState& state) {
  return state.reverseView ? IoFilterRebuild::kLeftList : IoFilterRebuild::kMappableParamsAtAddress;
}

// The filter is on only while it leaves something out.
int WithOnMark(int word, int all, int onMark) { return (word & all) == all ? word & ~onMark : word | onMark; }

}  // namespace

// The box's checked state is stored first, so it holds even when the function returns kNothing.
IoFilterRebuild OnIoFilter(const Connections& db, MappingPageState& state, bool checked, ui::Dialog* parent) {
  state.ioFilterChecked = checked;
  const int position = state.FilterPosition();
  // Without a filter slot for the range, nothing is changed or rebuilt.
  if (position < 0) return IoFilterRebuild::kNothing;
  const std::size_t at = static_cast<std::size_t>(position);
  int& typeWord = state.ioFilterTypeWord[at];
  int& statusWord = state.ioFilterStatusWord[at];
  // Unchecking clears only the two on-marks and keeps the chosen types and states for the next
  // time.
  if (!checked) {
    typeWord &= ~kIoTypeFilterOn;
    statusWord &= ~kMapStateFilterOn;
    return RebuildOf(state);
  }
  // Without a chosen system the dialog is not opened.
  if (state.systemId == 0) return IoFilterRebuild::kNothing;

  const WidthAccess range = GetRangeWidthAccess(state);
  FilterOptionsDlg dialog(parent);
  dialog.mappingEnabled = state.reverseView;
  dialog.selectedTypes = typeWord;
  dialog.availableTypes = PresentIoTypes(db.user, state.systemId, state.busType, range.width, range.access);
  // The map-state filter is offered only in the reversed view and starts at 0 otherwise.
  dialog.mappingFilter = state.reverseView ? statusWord : 0;
  dialog.systemId = state.systemId;
  dialog.paramChoices = &state.ioFilterParamChoice[at];
  dialog.catalogue = db.catalogue;
  dialog.user = db.user;
  dialog.width = range.width;
  dialog.access = range.access;
  dialog.busType = state.busType;
  // Cancelling leaves both words unchanged and asks for no rebuild.
  if (dialog.DoModal() != ui::IDOK) return IoFilterRebuild::kNothing;

  // When every type is chosen, the on-mark is cleared; when a single type is left out, it is set.
  typeWord = WithOnMark(dialog.selectedTypes, kAllIoTypes, kIoTypeFilterOn);
  // The map-state word changes only in the reversed view.
  if (state.reverseView) statusWord = WithOnMark(dialog.mappingFilter, kAllMapStates, kMapStateFilterOn);
  return RebuildOf(state);
}

}  // namespace ioconfig
