#pragma once
// Copying one whole system (its row, units, cards, I/Os, parameters,
// templates, route, mappings and settings) from one set of working-copy
// tables to another in a single transaction: every copied row gets a fresh
// id after the destination's largest, and every reference is re-pointed
// through remap tables in the connection's in-memory database (MemDB). The
// same copy makes a copy of a system inside the working copy, fills an
// export database, imports from another user database, and carries a system
// between the user database and the editing copy of one system.
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

class JobRunner;

// The kinds of copy; only the low byte selects the behaviour.
enum CopySystemMode : int {
  kCopyImport = 0x1000,  // from a database file attached as AttachDB into the connection's own
  kCopyExport = 0x1001,  // from the connection's own into a database file attached as AttachDB
  kCopyWithin = 0x1002,  // inside the connection's own working copy
};

// In place of a file: the exchange between the user database (attached to
// the editing copy's connection as ParentDB) and the editing copy.
constexpr const char* kFromParentMarker = "*ImportFromParentDB*";
constexpr const char* kFromChildMarker = "*ImportFromChildDB*";

struct CopySystemRequest {
  // A database file to attach (import, export), one of the two markers
  // (whatever the mode: the copy then runs between ParentDB and main), or "".
  CString source;
  CString name;            // the copy's SystemName; the caller has made sure it is free
  int destinationId = 0;   // the copy's SystemID
  int sourceId = 0;
  int mode = kCopyWithin;
  bool copyRoute = true;   // parents and route cycle; otherwise every unit hangs on the base
  bool copyMap = true;     // bus mappings, Elgal cards and direct links
};

// Copies the system on `db` (the user connection, with MemDB and the
// catalogue as SysDB attached). Returns the number of failed statements: 0
// when committed; otherwise everything was rolled back and "Copy failed. No
// change committed in database" shown. `runner` (may be null) shows the
// status line of a copy from or to a file.
//
// A copy inside one working copy (the Copy System command) keeps every row
// of the system except the two-wire ids of its units, the unit settings,
// the two-wire host settings and the history: it is a new system. An
// export, an import and the exchange with the editing copy carry the system
// whole (two-wire ids, unit settings and two-wire host included), so that
// neither an archive nor editing loses anything.
int CopySystem(sqlite3* db, sqlite3* catalogue, const CopySystemRequest& request, JobRunner* runner = nullptr);

// Steps of the copy that a merge runs on its own, inside its transaction:
// the system's templates (the I/Os keep their template ids), its host
// records, its radio settings. The prefixes name the schemas ("" for the
// working copy, "AttachDB." ...). Failed statements.
int CopySystemTemplates(sqlite3* db, const CString& sourcePrefix, const CString& destinationPrefix, int sourceId,
                        int destinationId);
int CopySystemHost(sqlite3* db, const CString& sourcePrefix, const CString& destinationPrefix, int sourceId,
                   int destinationId);
int CopySystemRadioSettings(sqlite3* db, const CString& sourcePrefix, const CString& destinationPrefix, int sourceId,
                            int destinationId);

}  // namespace ioconfig
