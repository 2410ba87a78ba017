#pragma once
// The "IO Filter" box of the Mapping Edit page: checking it opens the
// Filter options dialog for the chosen range and keeps what the user chose
// in the page's filter words; unchecking it switches the filter off and
// keeps the choices for the next time. The caller rebuilds what the answer
// names.
#include "ioconfig/addressing/connections.h"
#include "ioconfig/addressing/page_state.h"

namespace ui {
class Dialog;
}

namespace ioconfig {

enum class IoFilterRebuild {
  kNothing,                  // cancelled, or no system chosen
  kLeftList,                 // parameter-first: the left list (RebuildMappingLists)
  kMappableParamsAtAddress,  // address-first: RefreshMappableParamsAtAddress
};

// `checked` is the box's new state.
IoFilterRebuild OnIoFilter(const Connections& db, MappingPageState& state, bool checked, ui::Dialog* parent);

}  // namespace ioconfig
