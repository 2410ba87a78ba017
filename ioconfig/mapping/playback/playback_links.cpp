// Playback links (playback_links.h).
#include "ioconfig/mapping/playback/playback_links.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/mapping/working_copy_change.h"

namespace ioconfig {
namespace {

// Base of this file's trace ids; each function adds its own offset.
constexpr unsigned kTrace = 71300;

using configdb::IntToStr;

}  // namespace

// Any nonzero Playback value reads as enabled.
bool IsPlaybackEnabled(sqlite3* user, int systemId) {
  return configdb::SqlQueryInt(user, "SELECT Playback FROM TempSystems WHERE SystemID = " + IntToStr(systemId),
                               kTrace) != 0;
}

// Links are only counted when the parameter row exists, its IOID is not 0, its name is 'value' in
// any letter case, and its system has playback on.
bool IsParamPlaybackLinked(sqlite3* user, int ioParamId) {
  configdb::SqlRows rows(user,
                         "SELECT IOID, ParamName, SystemID FROM IOParams_View WHERE IOParamID = " + IntToStr(ioParamId),
                         kTrace + 1);
  if (!rows.Next()) return false;
  const int ioId = rows.Int(0);
  if (ioId == 0 || !rows.Text(1).EqualsNoCase("VALUE") || !IsPlaybackEnabled(user, rows.Int(2))) return false;
  // Any number of link rows above zero reads as linked.
  return configdb::SqlQueryInt(user, "SELECT COUNT(*) FROM TempPlayback WHERE IOID = " + IntToStr(ioId), kTrace + 2) > 0;
}

// Deletes every TempPlayback row of the I/O, so it also clears an old link before a new one is
// written.
void DropPlaybackLink(WorkingCopyChange& change, int ioId) {
  change.Exec("DELETE FROM TempPlayback WHERE IOID = " + IntToStr(ioId));
}

bool LinkPlayback(sqlite3* user, int systemId, int ioId, int output) {
  WorkingCopyChange change(user, kTrace + 10);
  // The old link goes first, so a stored link leaves the input with the single row inserted next.
  DropPlaybackLink(change, ioId);
  change.Exec("INSERT INTO TempPlayback (IOID, Addr) VALUES (" + IntToStr(ioId) + ", " + IntToStr(output) + ")");
  change.TouchSystem(systemId);
  return change.Finish();
}

bool UnlinkPlayback(sqlite3* user, int systemId, int ioId) {
  WorkingCopyChange change(user, kTrace + 20);
  DropPlaybackLink(change, ioId);
  change.TouchSystem(systemId);
  return change.Finish();
}

bool ClearSystemPlayback(sqlite3* user, int systemId) {
  WorkingCopyChange change(user, kTrace + 30);
  // The system's I/Os are found through IOParams_View, so all their links go in one statement.
  change.Exec("DELETE FROM TempPlayback WHERE IOID IN (SELECT IOID FROM IOParams_View WHERE SystemID = " +
              IntToStr(systemId) + ")");
  change.TouchSystem(systemId);
  return change.Finish();
}

int TogglePlaybackSupport(sqlite3* user, int systemId) {
  if (configdb::SqlQueryInt(user, "SELECT COUNT(*) FROM TempSystems WHERE SystemID = " + IntToStr(systemId),
                            kTrace + 40) == 0) {
    return -1;
  }
  // Reads the current state and writes its opposite: 0 becomes 1, and any nonzero value becomes 0.
  const int next = IsPlaybackEnabled(user, systemId) ? 0 : 1;
  WorkingCopyChange change(user, kTrace + 41);
  change.Exec("UPDATE TempSystems SET Playback = " + IntToStr(next) + " WHERE SystemID = " + IntToStr(systemId));
  change.TouchSystem(systemId);
  // A failed Finish gives -1, even though the system exists.
  return change.Finish() ? next : -1;
}

}  // namespace ioconfig
