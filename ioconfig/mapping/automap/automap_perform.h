#pragma once
// Perform AutoMap: after the user agreed to the warning, the edited
// system's MODBUS mappings and playback links are replaced by the planned
// layout, every parameter of every enabled group at its own address, as
// one change of the working copy: a failure leaves everything as it was and
// is reported instead of the completion message.
#include <functional>

#include "ioconfig/addressing/connections.h"
#include "ioconfig/mapping/automap/automap_planner.h"

namespace ioconfig {

inline constexpr const char* kNothingToAutoMapText =
    "There are no blocks of IOs enabled to be AutoMapped.\n\nIf you continue, any previous mapping will be "
    "cleared.\n\nDo you wish to continue anyway?";
inline constexpr const char* kNothingToAutoMapCaption = "Nothing to AutoMap";
inline constexpr const char* kAutoMapWarningCaption = "AutoMap Warning";
inline constexpr const char* kAutoMapCompletedText = "AutoMap completed.";
inline constexpr const char* kAutoMapCaption = "AutoMap";
inline constexpr const char* kAutoMapFailedText = "AutoMap failed, no changes commited to database. ";

// The warning asked before the run; "" when there is nothing to warn of.
CString ComposeAutoMapWarning(const AutoMapGroupTable& table, const AutoMapRanges& ranges);

enum class AutoMapRun { kDone, kDeclined, kFailed };

// Asks the questions (nothing to map, the warning), then tells `started`,
// stores the settings, places and writes the mapping and shows the
// completion message or the failure. The table must be planned and the
// scratch tables prepared.
AutoMapRun PerformAutoMap(const Connections& db, int systemId, AutoMapGroupTable& table, const AutoMapRanges& ranges,
                          const std::function<void()>& started = {});

// The writing alone, without questions or messages: the settings stored,
// the parameters placed, the system's map and playback rows replaced, the
// system stamped modified, all as one change; true when kept.
bool WriteAutoMapLayout(const Connections& db, int systemId, const AutoMapGroupTable& table);

}  // namespace ioconfig
