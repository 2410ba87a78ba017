// The left list of the Mapping Edit page (LIST2) (left_list.h).
#include "ioconfig/addressing/lists/left_list.h"

#include "configdb/sql_helpers.h"

namespace ioconfig {
namespace {

// Trace ids of the two DROP statements on the Playback path: kTrace for LIST3, kTrace + 1 for
// LIST4.
constexpr unsigned kTrace = 61370;

}  // namespace

// The wait cursor stays on until return. `left` starts as an empty, successful LIST2 and is
// replaced only when this function builds the list itself; when a link builder filled LIST2,
// `built` stays false and the count is read from the table.
BuiltList RebuildMappingLists(const MappingListContext& ctx, LinkListBuilders& links) {
  MappingPageState& state = ctx.state;
  BusyScope busy(ctx.view);
  BuiltList left{"LIST2", 0, true};
  bool built = false;
  if (state.mappingEditTab) {
    const int direct = state.IsSelected(RangeKind::kDirectIo) ? 1 : 0;
    // lastDirectRebuild holds the Direct IO flag (0 or 1) of the last Mapping Edit rebuild, so the
    // columns are relaid only when the range switches between Direct IO and a bus range. Other
    // tabs set it to -1, which matches neither flag, so the next Mapping Edit rebuild always
    // relays out.
    if (direct != state.lastDirectRebuild) {
      ctx.view.RelayoutLists();
      state.lastDirectRebuild = direct;
    }
    if (state.reverseView) {
      if (direct) {
        links.BuildDirectOutputList();
      } else {
        left = BuildMappableParamList(ctx);
        built = true;
      }
    } else if (direct) {
      links.BuildDirectInputList();
    } else {
      left = BuildAddressList(ctx);
      built = true;
    }
  } else {
    state.lastDirectRebuild = -1;
    if (state.reverseView) {
      links.BuildPlaybackInputList();
    } else {
      links.BuildPlaybackOutputList();
    }
  }
  if (!built) left.rows = configdb::CountRows(ctx.db.scratch, "LIST2");
  // The middle and right lists are emptied with deleteItems, which drops their old rows and
  // selection, because they depend on a selection in the left list that the rebuild has just
  // replaced.
  ctx.view.SetItemCount(MappingList::kMiddle, 0, true);
  ctx.view.SetItemCount(MappingList::kRight, 0, true);
  if (state.mappingEditTab) {
    ctx.view.UpdateMapButtons();
  } else {
    // Away from Mapping Edit, the middle and right tables are dropped and the three stale flags
    // are set instead of updating the map buttons.
    configdb::SqlExec(ctx.db.scratch, "DROP TABLE IF EXISTS main.LIST3", kTrace);
    configdb::SqlExec(ctx.db.scratch, "DROP TABLE IF EXISTS main.LIST4", kTrace + 1);
    state.paramsAtAddressStale = true;
    state.unmappedParamsStale = true;
    state.directLinksStale = true;
  }
  ctx.view.SetStatusText("");
  return left;
}

}  // namespace ioconfig
